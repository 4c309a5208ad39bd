#include "app/map_wiring_objects.h"

#include "analysis/fuel_level.h"
#include "analysis/fuel_level_source.h"
#include "analysis/windows/fuel_column.h"
#include "analysis/windows/fuel_gauge.h"
#include "analysis/windows/tank_buttons.h"
#include "app/map_wiring_monitor.h"
#include "app/object_directory_wiring.h"
#include "app/objects_dialogs_wiring.h"
#include "app/program.h"
#include "data/data_module.h"
#include "data/new_objects_queue.h"
#include "data/object_directory_store.h"
#include "data/objects.h"
#include "data/objects_reloader.h"
#include "data/objects_tree_model.h"
#include "data/selected_object.h"
#include "data/windows/objects_tree.h"
#include "data/windows/status_board_toggle.h"
#include "intake/windows/tfmselect.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/startup_sequence.h"
#include "data/windows/tfmsprgroups.h"
#include "data/windows/tfmsprobj.h"
#include "monitor/windows/tfmstatobjects.h"
#include "shell/windows/screen_keeper.h"
#include "shell/windows/tform1.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace corvane {

namespace {

double pickerMoment(const QDateEdit* date, const QTimeEdit* time)
{
    if (!date || !time)
        return 0;
    return toDayCount(QDateTime(date->date(), time->time()));
}

// The gap between the main window's map area and the status board's home.
constexpr int kBoardMargin = 8;
// Room kept right of the map's middle: half the moving car's 48 px picture
// and some air.
constexpr int kCarClearance = 40;

}  // namespace

ObjectsWiring::ObjectsWiring(App& app, TForm1& form, MonitorWiring& monitor, Sources given)
    : app_(app), form_(&form), monitor_(monitor), sources_(std::move(given)), context_(std::make_unique<QObject>())
{
    Q_ASSERT(sources_.objects);
    placeTree();
    placeButtons();
    placeFuelGauge();
    dialogs_ = std::make_unique<ObjectDialogsWiring>(app, sources_.connections);
    // What the groups directory reads are the groups as they are now: the
    // tree's next refill shows them (a rename without a full load too).
    if (TfmSprGroups* groups = app.forms.fmSprGroups.data()) {
        Objects* objects = sources_.objects;
        QObject::connect(&groups->store(), &ObjectDirectoryStore::groupsRead, context_.get(),
                         [objects](bool ok, const QVector<GroupRow>& read, const QString&) {
                             if (ok)
                                 objects->groups = read;
                         });
    }
    if (sources_.program)
        directory_ = std::make_unique<ObjectDirectoryWiring>(app, *sources_.program, tree_.data());

    Seams& seams = app.seams;
    seams.analysis.object = this;

    if (NewObjectsQueue* queue = sources_.newObjects) {
        QObject::connect(queue, &NewObjectsQueue::aboutToAdd, context_.get(), [this] { objectsAboutToChange(); });
        QObject::connect(queue, &NewObjectsQueue::added, context_.get(), [this] { objectsChanged(); });
        // An object the tracker server added joins through the queue.
        QObject::connect(&monitor_.trackerServer, &TrackerServerButton::objectCreated, context_.get(),
                         [queue](int idObj) { queue->add(idObj); });
    }
    if (sources_.program) {
        // The full load after a change in the objects directory.
        ObjectsReloader* reloader = &sources_.program->objectsReloader();
        QObject::connect(reloader, &ObjectsReloader::aboutToReplace, context_.get(),
                         [this] { objectsAboutToChange(); });
        QObject::connect(reloader, &ObjectsReloader::replaced, context_.get(), [this] { objectsChanged(); });
    }

    // After a change of object the tank buttons serve only an object with
    // two tanks.
    QObject::connect(&monitor_.monitor, &TrackMonitor::objectChanged, context_.get(), [this](int index) {
        if (tanks_ && sources_.objects->valid(index))
            tanks_->setEnabled(sources_.objects->allObjects[size_t(index)].obj.two_tanks);
    });
}

void ObjectsWiring::refresh_f_level(int position)
{
    corvane::refresh_f_level(*sources_.objects, position);
}

ObjectsWiring::~ObjectsWiring()
{
    Seams& seams = app_.seams;
    if (seams.analysis.object == this)
        seams.analysis.object = nullptr;
    if (startup_ && startup_->parts().objects == this)
        startup_->parts().objects = nullptr;
    fuelLevels_.reset();
    context_.reset();
    directory_.reset();
    dialogs_.reset();
    // The tree stays the frame's picker; what it reaches of this run goes.
    if (tree_) {
        tree_->setSettings(nullptr);
    }
    delete fuel_.data();
}

void ObjectsWiring::placeTree()
{
    TForm1* form = form_;
    auto* tree = new ObjectsTree(*sources_.objects);
    tree_ = tree;
    App& app = app_;
    tree->setSettings(&app.settings);
    // The tree's own one-shot `tmSelect`: a chosen node runs the deferred
    // selection of the track after 500 ms.
    form->setObjectPicker(tree);
    TrackMonitor* track = &monitor_.monitor;
    QObject::connect(&tree->tmSelect(), &QTimer::timeout, context_.get(), [track] { track->tmSelectTimer(); });
    QObject::connect(tree, &ObjectsTree::listsRefreshed, context_.get(),
                     [this](const ObjectLists& lists) { fillObjectLists(lists); });
}

void ObjectsWiring::placeButtons()
{
    TForm1* form = form_;
    QObject* context = context_.get();
    QObject::connect(form, &TForm1::objectsClicked, context, [this] { btObjectsClick(); });
    // A change from code (the window state's restore) shows the board where
    // it was; a click also moves it to the corner.
    QObject::connect(form, &TForm1::statObjectsToggled, context,
                     [this](bool down) { btStatObjectsClick(down, false); });
    QObject::connect(form, &TForm1::statObjectsClicked, context, [this](bool down) {
        if (down)
            btStatObjectsClick(true, true);
    });
    // However the board is shown (the start-up shows it where the settings
    // put it) and wherever the start-up puts it back, it goes to its place.
    if (QWidget* board = app_.forms.fmStatObjects.data()) {
        auto keeper = std::make_unique<StatusBoardKeeper>(*board, app_.session.busy);
        QObject::connect(keeper.get(), &StatusBoardKeeper::placeDue, context, [this] { placeStatusBoard(); });
        // The main window takes its size after the board was first put home
        // (the start-up's questions come before): the board goes along.
        keeper->followHosts({form, &form->instrumentsPanel(), &form->playerBar()});
        QObject::connect(keeper.get(), &StatusBoardKeeper::hostsMoved, context, [this] { followMainWindow(); });
        boardPlacer_ = std::move(keeper);
    }
}

void ObjectsWiring::placeFuelGauge()
{
    TForm1* form = form_;
    fuel_ = new FuelColumn(form->instrumentsPanel());
    gauge_ = fuel_->gauge;
    tanks_ = fuel_->tanks;
    tanks_->setObjectChoice(this);
    QObject::connect(tanks_, &TankButtons::tankChosen, tanks_, [this] { refresh_fuel_level(); });
    QSqlDatabase none;
    gauge_->setReading(corvane::refresh_fuel_level(none, *sources_.objects, FuelGaugeRequest()));

    fuelLevels_ = std::make_unique<FuelLevelSource>();
    TrackMonitor& monitor = monitor_.monitor;
    fuelLevels_->setConnection(&monitor.selectionConnection());
    // A new selection reads the period again (new messages may have come).
    QObject::connect(&monitor.controller, &SelectionController::selectionStarted, fuelLevels_.get(),
                     [this] { fuelLevels_->invalidate(); });
    QObject::connect(fuelLevels_.get(), &FuelLevelSource::ready, context_.get(), [this] { refresh_fuel_level(); });
    QObject::connect(fuelLevels_.get(), &FuelLevelSource::readFailed, context_.get(), [this](const QString& why) {
        app_.statusLog.Memo_Lines_Add(QStringLiteral("Уровень топлива не прочитан: ") + why);
    });
}

void ObjectsWiring::hookStartup(StartupSequence& startup)
{
    startup.parts().objects = this;
    startup_ = &startup;
}

void ObjectsWiring::refresh_objects()
{
    if (tree_)
        tree_->refresh_objects();
}

void ObjectsWiring::selection_object(int position)
{
    if (tree_)
        tree_->selection_object(position);
}

bool ObjectsWiring::objectChosen() const
{
    return tree_ && tree_->get_select_object() >= 0;
}

void ObjectsWiring::refresh_fuel_level()
{
    if (!gauge_)
        return;
    FuelGaugeRequest r;
    r.position = tree_ ? tree_->get_select_object() : -1;
    if (TForm1* f = form_) {
        const TForm1::PeriodEdits period = f->periodEdits();
        r.localBegin = pickerMoment(period.beginDate, period.beginTime);
        r.localEnd = pickerMoment(period.endDate, period.endTime);
    }
    if (tanks_)
        r.tank = tanks_->tank();
    const Selection& s = monitor_.monitor.selection;
    r.trackLengthKm = s.trackLengthKm;
    r.idleDays = s.idleDays;
    r.dataSource = app_.settings.source();
    r.tzOffset = app_.session.tzOffset;
    r.seasonalTime = app_.settings.seasonalTime;
    Objects& objects = *sources_.objects;
    // The period's messages are read off the main thread, once per object
    // and period until the next selection; the reading follows when they
    // are in (fuelLevels_ `ready`).
    const std::optional<FuelGaugeReading> reading = fuelLevels_->reading(objects, r);
    // The selected object's working values follow the gauge: the capacity
    // it shows, and no fuel norm while no object is chosen.
    if (!objects.valid(r.position)) {
        objects.sel.selChargeFuel = 0;
        objects.sel.selCapacity1 = reading ? reading->maximum : 40;
    } else {
        const obj& o = objects.allObjects[size_t(r.position)].obj;
        objects.sel.selCapacity1 = fuelGaugeReading(o, FuelSummary(), r.tank, 0, 0).maximum;
    }
    if (reading)
        gauge_->setReading(*reading);
}

void ObjectsWiring::objectsAboutToChange()
{
    const Objects& objects = *sources_.objects;
    const int selected = tree_ ? tree_->get_select_object() : -1;
    selectedId_ = objects.valid(selected) ? objects.allObjects[size_t(selected)].obj.id_obj : 0;
    const int shown = monitor_.monitor.selection.objectIndex;
    shownId_ = objects.valid(shown) ? objects.allObjects[size_t(shown)].obj.id_obj : 0;
    // What the decoders changed goes into its object before positions move.
    if (IntakeObjectsAdapter* intake = monitor_.intakeObjects())
        intake->flush();
}

void ObjectsWiring::objectsChanged()
{
    const Objects& objects = *sources_.objects;
    // The loaded track stays with its object, wherever it moved.
    if (shownId_)
        monitor_.monitor.selection.objectIndex = objects.ind_from_id_obj(shownId_);
    if (IntakeObjectsAdapter* intake = monitor_.intakeObjects())
        intake->objectsReloaded();
    if (!tree_)
        return;
    tree_->refresh_objects();
    // A selection that cannot be restored is left empty.
    if (selectedId_)
        tree_->selection_object(objects.ind_from_id_obj(selectedId_));
}

void ObjectsWiring::btObjectsClick()
{
    if (!tree_)
        return;
    App& app = app_;
    tree_->btObjectsClick([&app] {
        if (auto* directory = app.forms.fmSprObj.data())
            directory->exec();
    });
}

void ObjectsWiring::btStatObjectsClick(bool down, bool fromClick)
{
    Q_UNUSED(fromClick);  // a click no longer sends the board to the screen's corner
    QWidget* board = app_.forms.fmStatObjects.data();
    if (!board)
        return;
    corvane::btStatObjectsClick(*board, down, statusBoardHome(), availableScreenAreas());
    if (down)
        fitStatusBoardAtHome(*board);
}

QRect ObjectsWiring::mapArea() const
{
    // The ribbon's height is fixed, so this holds before the main window's
    // layout has placed its map area too.
    const int ribbon = form_->menuWidget() ? form_->menuWidget()->height() : 0;
    QRect inside(0, ribbon, form_->width(), std::max(0, form_->height() - ribbon));
    if (QWidget* client = form_->centralWidget(); client && client->height() > 0)
        inside = QRect(client->x(), std::max(client->y(), ribbon), client->width(),
                       client->y() + client->height() - std::max(client->y(), ribbon));
    // The player bar under the map is no room for the board.
    if (const QFrame& player = form_->playerBar(); player.isVisibleTo(form_) && player.height() > 0)
        inside.setBottom(std::max(inside.top(), player.mapTo(form_, QPoint(0, 0)).y()) - 1);
    return QRect(form_->mapToGlobal(inside.topLeft()), inside.size());
}

QPoint ObjectsWiring::statusBoardHome() const
{
    if (!form_)
        return QPoint(kBoardMargin, kBoardMargin);
    const QRect area = mapArea();
    QSize board(0, 0);
    int leastWidth = 0;
    if (const QWidget* w = app_.forms.fmStatObjects.data()) {
        board = w->frameGeometry().size();
        leastWidth = std::max(w->minimumWidth(), w->minimumSizeHint().width()) + board.width() - w->width();
    }
    // At the map area's top right edge: the middle of the map, where the
    // tracked car is drawn and centred, stays free (a board too wide for
    // the right half is made narrower at home, fitStatusBoardAtHome). A map
    // area whose right half cannot hold the narrowest board (the report
    // page beside it on a laptop) gets the board at its right edge.
    const int rightAligned = area.right() + 1 - kBoardMargin - board.width();
    const int clear = area.center().x() + kCarClearance;
    const bool halfHolds = area.right() + 1 - kBoardMargin - clear >= leastWidth;
    QPoint home(halfHolds ? std::max(rightAligned, clear) : std::max(rightAligned, area.left() + kBoardMargin),
                area.top() + kBoardMargin);
    // Not over the instruments panel (the speedometer, at the map area's top
    // left) either; also while it is hidden, since the start-up shows it
    // after the board. On a map area too narrow for both side by side the
    // board goes below the panel; where it is too low for that too, it
    // stays at the top, partly over the panel but wholly in the map area.
    const QFrame& instruments = form_->instrumentsPanel();
    const QRect panel(form_->mapToGlobal(instruments.mapTo(form_, QPoint(0, 0))), instruments.size());
    if (!panel.isEmpty() && QRect(home, board).intersects(panel)) {
        const int below = panel.bottom() + 1 + kBoardMargin;
        // The least the board can be, with room for its title bar.
        const int leastHeight =
            app_.forms.fmStatObjects ? app_.forms.fmStatObjects->minimumSizeHint().height() + 28 : 0;
        if (below + leastHeight <= area.bottom() + 1 - kBoardMargin)
            home.setY(below);
    }
    return home;
}

void ObjectsWiring::fitStatusBoardAtHome(QWidget& board)
{
    if (!form_ || board.pos() != statusBoardHome())
        return;
    boardHome_ = board.pos();
    // At home the whole board stays inside the map area: on a low screen it
    // is made shorter (its grid scrolls), on a narrow one narrower, never
    // larger.
    const QRect area = mapArea();
    const int room = area.bottom() + 1 - kBoardMargin - board.frameGeometry().top();
    // Until the window manager has framed it, room is kept for a title bar.
    constexpr int kUnknownFrame = 28;
    const int known = board.frameGeometry().height() - board.height();
    const int frame = known > 0 ? known : kUnknownFrame;
    if (board.height() + frame > room && room - frame >= board.minimumHeight())
        board.resize(board.width(), room - frame);
    const int sides = board.frameGeometry().width() - board.width();
    const int across = area.right() + 1 - kBoardMargin - board.frameGeometry().left() - sides;
    if (board.width() > across && across >= board.minimumWidth())
        board.resize(across, board.height());
}

void ObjectsWiring::placeStatusBoard()
{
    QWidget* board = app_.forms.fmStatObjects.data();
    if (!board || !board->isVisible())
        return;
    const QPoint place = statusBoardPlace(QRect(board->pos(), board->frameGeometry().size()), statusBoardHome(),
                                          availableScreenAreas());
    if (place != board->pos())
        board->move(place);
    fitStatusBoardAtHome(*board);
}

void ObjectsWiring::followMainWindow()
{
    QWidget* board = app_.forms.fmStatObjects.data();
    // Still at home: where it was put, give or take the window manager's
    // frame (pos() reads the client's place until the frame is known).
    constexpr int kFrameSlack = 32;
    if (!board || !board->isVisible() || (board->pos() - boardHome_).manhattanLength() > kFrameSlack)
        return;
    // Moved home, and made short enough for the map area again (the player
    // bar shown under the map takes room from it without moving the home).
    if (const QPoint home = statusBoardHome(); home != board->pos())
        board->move(home);
    fitStatusBoardAtHome(*board);
}

// The objects directory's list and default-object picker, and the object
// list of the download limits (TfmSelect.cbObjects, in the order of
// allObjects). The completed runs' filter and the service-plan dialog take
// their lists in their own wirings.
void ObjectsWiring::fillObjectLists(const ObjectLists& lists)
{
    if (TfmSprObj* directory = app_.forms.fmSprObj.data())
        directory->setLists(lists);
    if (TfmSelect* select = app_.forms.fmSelect.data()) {
        QSignalBlocker quiet(select->cbObjects);
        select->cbObjects->clear();
        select->cbObjects->addItems(lists.selectItems);
        select->cbObjects->setCurrentIndex(-1);
    }
}

std::unique_ptr<ObjectsWiring> wireObjects(App& app, TForm1& form1, MonitorWiring& monitor, Program& program)
{
    ObjectsWiring::Sources s;
    s.objects = &program.objects();
    DataModule* data = &program.data();
    s.connections = data;
    s.newObjects = &program.newObjects();
    s.program = &program;
    auto wiring = std::make_unique<ObjectsWiring>(app, form1, monitor, std::move(s));
    wiring->hookStartup(program.startup());
    return wiring;
}

}  // namespace corvane
