/*
 * Shows the objects held in memory beside the details of the selected one, and turns clicks into
 * requests to a store that answers by signals. Selecting a row works in two steps: lbObjectsClick
 * shows what memory has, showDetails adds what the store read. A change to the objects passes from
 * a click handler through the store to its answer handler, and then to reload, which reads the
 * objects again and restores the choices. epoch_ grows at each close, so an answer asked for
 * earlier is recognised and leaves the window alone.
 */
#include "data/windows/tfmsprobj.h"
#include "platform/worker_call.h"

#include "shell/windows/named_widget.h"

#include "data/calibration_filter.h"
#include "data/desc_markup.h"
#include "data/device_labels.h"
#include "data/object_blobs.h"
#include "data/object_store.h"
#include "data/objects_reload.h"
#include "data/selected_object.h"
#include "data/sql_runner.h"
#include "data/store_number_check.h"
#include "data/windows/object_directory_model.h"
#include "data/windows/object_pictures.h"
#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmdriver.h"
#include "shell/language.h"
#include "shell/language_windows.h"
#include "shell/message_balloon.h"
#include "shell/options_sources.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace corvane {
namespace {

// Without a hint of its own a button shows its caption as the tool tip.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint = QString())
{
    auto* b = named(new QPushButton(text, parent), name);
    b->setToolTip(hint.isEmpty() ? text : hint);
    return b;
}

// The list draws the selected row in the colours of the row table, not in
// the style's highlight.
class PlainRowsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the option used for painting is changed; the selection model keeps its current row,
        // and keyboard movement works as usual.
        option->state &= ~QStyle::State_Selected;
        option->state &= ~QStyle::State_HasFocus;
    }
};

const QColor kPictureBack(198, 217, 239);

}  // namespace

// Both sides are built before connectControls, which dereferences their widgets and the selection
// model that setModel creates.
TfmSprObj::TfmSprObj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSprObj"));
    setWindowTitle(QStringLiteral("Справочник объектов"));
    setMinimumSize(594, 565);
    auto* outer = new QHBoxLayout(this);
    buildListSide(outer);
    buildDetailsSide(outer);
    // The captions without a name of their own are known by their order.
    int caption = 0;
    // Numbers start at 1 and follow the order of creation, so a new caption placed before others
    // shifts the names of those after it.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().isEmpty())
            l->setObjectName(QStringLiteral("lbCaption%1").arg(++caption));
    connectControls();
}

// Left: the list, its buttons and the default object.
void TfmSprObj::buildListSide(QHBoxLayout* outer)
{
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 3);
    // Two rows, the selection and the editing, so that every caption shows
    // whole on a laptop's screen too.
    auto* tools = new QGridLayout;
    TeButton151 = button(this, "TeButton151", QStringLiteral("Все"), QStringLiteral("Выделить все объекты"));
    TeButton161 = button(this, "TeButton161", QStringLiteral("Ни одного"), QStringLiteral("Отменить выделение всех объектов"));
    TeButton171 = button(this, "TeButton171", QStringLiteral("Инверсия"), QStringLiteral("Инвертировать выделение всех объектов"));
    TeButton26 = button(this, "TeButton26", QStringLiteral("Добавить"), QStringLiteral("Добавить объект"));
    TeButton201 = button(this, "TeButton201", QStringLiteral("Редактировать"), QStringLiteral("Редактировать объект"));
    TeButton181 = button(this, "TeButton181", QStringLiteral("Удалить"), QStringLiteral("Удалить выбранные объекты"));
    TeButton2 = button(this, "TeButton2", QStringLiteral("Синхронизировать"),
                       QStringLiteral("Синхронизировать справочник с Internet-сервисом"));
    int column = 0;
    for (QPushButton* b : {TeButton151, TeButton161, TeButton171})
        tools->addWidget(b, 0, column++);
    column = 0;
    for (QPushButton* b : {TeButton26, TeButton201, TeButton181, TeButton2})
        tools->addWidget(b, 1, column++);
    left->addLayout(tools);

    model_ = new ObjectDirectoryModel(this);
    lbObjects = named(new QTableView(this), "lbObjects");
    // setModel also creates the selection model that connectControls connects to; a later change
    // of model would leave that connection on the old one.
    lbObjects->setModel(model_);
    lbObjects->setProperty(kModelHeaderProperty, true);
    lbObjects->setItemDelegate(new PlainRowsDelegate(lbObjects));
    lbObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row is selected at a time, for the details and for editing. Work on several objects goes
    // by the model's ticks, which are separate from this selection.
    lbObjects->setSelectionMode(QAbstractItemView::SingleSelection);
    lbObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbObjects->setShowGrid(true);
    lbObjects->verticalHeader()->hide();
    lbObjects->setColumnWidth(0, 100);
    lbObjects->setColumnWidth(2, 110);
    lbObjects->setColumnWidth(3, 60);
    lbObjects->setColumnWidth(4, 130);
    lbObjects->setColumnWidth(5, 85);
    left->addWidget(lbObjects, 1);

    chDefaultObject = named(new QCheckBox(QStringLiteral("Установить объект по умолчанию:"), this), "chDefaultObject");
    left->addWidget(chDefaultObject);
    cbObjects = named(new QComboBox(this), "cbObjects");
    // The placeholder shows while the current index is -1, the value used throughout for no
    // default object.
    cbObjects->setPlaceholderText(QStringLiteral("Выберите объект по умолчанию"));
    left->addWidget(cbObjects);
    auto* progRow = new QHBoxLayout;
    btProg = button(this, "btProg", QStringLiteral("Программатор прибора"));
    btSMS = button(this, "btSMS", QStringLiteral("Настройка шаблона SMS-уведомлений"));
    TeButton1 = button(this, "TeButton1", QStringLiteral("Закрыть"));
    progRow->addWidget(btProg);
    progRow->addWidget(btSMS);
    progRow->addStretch(1);
    progRow->addWidget(TeButton1);
    left->addLayout(progRow);
}

// Right: the details of the selected object.
void TfmSprObj::buildDetailsSide(QHBoxLayout* outer)
{
    auto* right = new QVBoxLayout;
    outer->addLayout(right, 2);
    right->addWidget(new QLabel(QStringLiteral("Версия прибора и его программного обеспечения:"), this));
    lb1 = named(new QLabel(QStringLiteral("---"), this), "lb1");
    lb2 = named(new QLabel(QStringLiteral("---"), this), "lb2");
    lb3 = named(new QLabel(QStringLiteral("---"), this), "lb3");
    lb4 = named(new QLabel(QStringLiteral("---"), this), "lb4");
    for (QLabel* l : {lb1, lb2, lb3, lb4})
        right->addWidget(l);
    right->addWidget(new QLabel(QStringLiteral("Водители:"), this));
    lbDrivers = named(new QListWidget(this), "lbDrivers");
    right->addWidget(lbDrivers);
    auto* drv = new QHBoxLayout;
    TeButton3 = button(this, "TeButton3", QStringLiteral("Все"), QStringLiteral("Выделить всех водителей"));
    TeButton4 = button(this, "TeButton4", QStringLiteral("Ни одного"), QStringLiteral("Отменить выделение всех водителей"));
    TeButton5 = button(this, "TeButton5", QStringLiteral("Инверсия"), QStringLiteral("Инвертировать выделение всех водителей"));
    TeButton6 = button(this, "TeButton6", QStringLiteral("Удалить"), QStringLiteral("Удалить водителей"));
    TeButton7 = button(this, "TeButton7", QStringLiteral("Править"), QStringLiteral("Редактировать данные водителя"));
    TeButton8 = button(this, "TeButton8", QStringLiteral("Добавить"), QStringLiteral("Добавить водителя"));
    for (QPushButton* b : {TeButton3, TeButton4, TeButton5, TeButton6, TeButton7, TeButton8})
        drv->addWidget(b);
    right->addLayout(drv);
    right->addWidget(new QLabel(QStringLiteral("Дополнительные сведения об объекте:"), this));
    mmDescription = named(new QTextBrowser(this), "mmDescription");
    right->addWidget(mmDescription);
    Image = named(new QLabel(this), "Image");
    // The label has the size of the picture painted in lbObjectsClick, so the pixmap fits without
    // scaling.
    Image->setFixedSize(kLargePictureSize, kLargePictureSize);
    right->addWidget(Image);
    chSync = named(new QCheckBox(QStringLiteral("Объект активен для полной синхронизации"), this), "chSync");
    right->addWidget(chSync);
    chFServer = named(new QCheckBox(QStringLiteral("Объект подключен к федеральному серверу"), this), "chFServer");
    // A display only: it is disabled and has no handler, and its state follows selServerType of
    // the selected object.
    chFServer->setEnabled(false);
    right->addWidget(chFServer);
    panel = named(new QLabel(QStringLiteral("Обработка данных. Пожалуйста, подождите..."), this), "panel");
    panel->hide();
    right->addWidget(panel);
}

void TfmSprObj::connectControls()
{
    // Serves mouse and keyboard alike. The model's selected row is set first because
    // lbObjectsClick reads it from the model.
    connect(lbObjects->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                model_->setSelectedRow(current.isValid() ? current.row() : -1);
                lbObjectsClick();
            });
    connect(TeButton151, &QPushButton::clicked, this, &TfmSprObj::TeButton151Click);
    connect(TeButton161, &QPushButton::clicked, this, &TfmSprObj::TeButton161Click);
    connect(TeButton171, &QPushButton::clicked, this, &TfmSprObj::TeButton171Click);
    connect(TeButton26, &QPushButton::clicked, this, &TfmSprObj::TeButton26Click);
    connect(TeButton201, &QPushButton::clicked, this, &TfmSprObj::TeButton201Click);
    connect(TeButton181, &QPushButton::clicked, this, &TfmSprObj::TeButton181Click);
    connect(btProg, &QPushButton::clicked, this, &TfmSprObj::btProgClick);
    connect(btSMS, &QPushButton::clicked, this, &TfmSprObj::btSMSClick);
    connect(TeButton2, &QPushButton::clicked, this, &TfmSprObj::TeButton2Click);
    // clicked and, for the combo box below, activated come from the user; setting these controls
    // from code does not write anything back.
    connect(chSync, &QCheckBox::clicked, this, &TfmSprObj::chSyncClick);
    connect(cbObjects, &QComboBox::activated, this, &TfmSprObj::cbObjectsChange);
    connect(chDefaultObject, &QCheckBox::clicked, this, &TfmSprObj::chDefaultObjectClick);
    connect(TeButton8, &QPushButton::clicked, this, &TfmSprObj::TeButton8Click);
    connect(TeButton7, &QPushButton::clicked, this, &TfmSprObj::TeButton7Click);
    connect(TeButton6, &QPushButton::clicked, this, &TfmSprObj::TeButton6Click);
    connect(TeButton3, &QPushButton::clicked, this, &TfmSprObj::TeButton3Click);
    connect(TeButton4, &QPushButton::clicked, this, &TfmSprObj::TeButton4Click);
    connect(TeButton5, &QPushButton::clicked, this, &TfmSprObj::TeButton5Click);
    // itemChanged also fires when code fills, renames or ticks an item, and this handler saves the
    // drivers. Code that does so must block the list's signals and save once afterwards.
    connect(lbDrivers, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { lbDriversClickCheck(lbDrivers->row(item)); });
    connect(TeButton1, &QPushButton::clicked, this, &TfmSprObj::TeButton1Click);
    connectStore();
}

TfmSprObj::~TfmSprObj() = default;

// Falls back to the window's own set when no shared one was given, so callers need no null test.
Objects& TfmSprObj::objects() const
{
    return objects_ ? *objects_ : ownObjects_;
}

int TfmSprObj::runModal(QDialog& dialog)
{
    return runModal_ ? runModal_(dialog) : dialog.exec();
}

// The text goes to the host's error handling and to a balloon; without a host it is dropped.
void TfmSprObj::report(const QString& text)
{
    if (!host_)
        return;
    host_->reportError(text);
    host_->balloon().ask(QString::fromUtf8(kTitleError), text, BalloonKind::Error, BalloonButtons::Ok);
}

// Takes the rows from the objects in memory and the ready-made lists. The view follows the model's
// selected row with signals blocked, so refilling does not start a new read of the details.
void TfmSprObj::setLists(const ObjectLists& lists)
{
    model_->setRows(objects().allObjects, lists.directoryRows);
    {
        const QSignalBlocker block(cbObjects);
        const int kept = cbObjects->currentIndex();
        cbObjects->clear();
        cbObjects->addItems(lists.defaultObjectItems);
        // The choice is kept by position here: with 3 items a kept position 4 becomes -1. After a
        // reload, reloaded() sets the position again from the object's id.
        cbObjects->setCurrentIndex(kept < cbObjects->count() ? kept : -1);
    }
    const int selected = model_->selectedRow();
    const QSignalBlocker block(lbObjects->selectionModel());
    if (selected >= 0)
        lbObjects->selectionModel()->setCurrentIndex(model_->index(selected, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        lbObjects->selectionModel()->clear();
}

int TfmSprObj::selectedRow() const
{
    return model_->selectedRow();
}

// Selects a row and shows its details; any row out of range, such as -1, clears the selection and
// the details.
void TfmSprObj::selectRow(int r)
{
    if (r >= 0 && r < model_->rowCount()) {
        lbObjects->selectionModel()->setCurrentIndex(model_->index(r, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Normally the currentRowChanged handler has set the model's row by now. If the view was
        // already on r, no signal came and the model is brought in line here.
        if (model_->selectedRow() != r) {
            model_->setSelectedRow(r);
            lbObjectsClick();
        }
    } else {
        // Blocked so that lbObjectsClick runs exactly once, from the call below: clear() signals
        // only if there was a current row, and the details must be emptied either way.
        const QSignalBlocker block(lbObjects->selectionModel());
        lbObjects->selectionModel()->clear();
        model_->setSelectedRow(-1);
        lbObjectsClick();
    }
}

all_obj* TfmSprObj::selectedObject() const
{
    const int r = model_->selectedRow();
    if (r < 0)
        return nullptr;
    Objects& o = objects();
    // Looked up by object id, as a row of the list need not be the same position in allObjects.
    // The pointer leads into allObjects and must not be kept across a reload.
    const int at = o.ind_from_id_obj(model_->row(r).idObj);
    return o.valid(at) ? &o.allObjects[std::size_t(at)] : nullptr;
}

void TfmSprObj::showEvent(QShowEvent* event)
{
    // The settings are applied and the details asked for again at each show; answers to an earlier
    // showing no longer count after a close.
    FormShow();
    QDialog::showEvent(event);
}

void TfmSprObj::FormShow()
{
    {
        const QSignalBlocker block(cbObjects);
        // The setting is a position in the combo box. Without a host, or with a position the list
        // does not have, nothing is chosen.
        const int wanted = host_ ? host_->settings().defaultObject : -1;
        cbObjects->setCurrentIndex(wanted >= 0 && wanted < cbObjects->count() ? wanted : -1);
    }
    const QSignalBlocker block(chDefaultObject);
    // The box means something only with an object chosen, so without one it is cleared and
    // disabled.
    if (cbObjects->currentIndex() < 0) {
        chDefaultObject->setChecked(false);
        chDefaultObject->setEnabled(false);
    } else {
        chDefaultObject->setChecked(host_ && host_->settings().useDefaultObject);
        chDefaultObject->setEnabled(true);
    }
    lbObjectsClick();
}

void TfmSprObj::clearDetails()
{
    for (QLabel* l : {lb1, lb2, lb3, lb4})
        l->setText(QStringLiteral("---"));
    Image->clear();
    picture_ = QImage();
    {
        const QSignalBlocker block(lbDrivers);
        lbDrivers->clear();
    }
    mmDescription->clear();
    const QSignalBlocker block(chSync);
    chSync->setChecked(false);
    chFServer->setChecked(false);
}

// First step of showing a row. The old details are emptied before anything else, so they cannot
// stand beside the new row while its answer is awaited.
void TfmSprObj::lbObjectsClick()
{
    clearDetails();
    lbObjects->viewport()->update();
    // 0 means that no details are awaited. A late answer for the previous row then fails the
    // comparison in showDetails.
    detailsRowId_ = 0;
    driversRead_ = false;
    updateControls();
    const int r = model_->selectedRow();
    if (r < 0) {
        panel->hide();
        return;
    }
    const qint32 idObj = model_->row(r).idObj;
    // What memory holds is shown now; the row's text, drivers and device
    // follow from the store while the wait panel shows.
    Objects& objs = objects();
    // The calibrations in sel belong to the object shown before; if the new one is not found in
    // memory, nothing below would replace them.
    objs.sel.selCalib1.clear();
    objs.sel.selCalib2.clear();
    const int at = objs.ind_from_id_obj(idObj);
    if (objs.valid(at))
        refresh_f_level(objs, at);
    chFServer->setChecked(objs.sel.selServerType > 0);

    // The icon is drawn over a filled square, so its transparent parts show kPictureBack. picture_
    // keeps the same image for later use.
    QImage img(kLargePictureSize, kLargePictureSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(kPictureBack);
    {
        QPainter p(&img);
        p.drawImage(0, 0, objectPictureLarge(objs.sel.selIcon));
    }
    picture_ = img;
    Image->setPixmap(QPixmap::fromImage(img));

    // The store needs connection parameters from the host, so without one the window stops at what
    // memory holds.
    if (!host_)
        return;
    panel->show();
    // The row and the epoch are noted before the request, since showDetails compares the answer
    // with both. updateControls then locks the active flag and the drivers until it comes.
    detailsRowId_ = model_->row(r).rowId;
    detailsEpoch_ = epoch_;
    updateControls();
    store_->readDetails(target(), detailsRowId_, idObj);
}

void TfmSprObj::showDetails(const ObjectDetails& d)
{
    // If row A and then row B is clicked, A's answer carries A's row id, differs from the awaited
    // B and is ignored; the wait panel stays up for B.
    if (d.rowId != detailsRowId_ || detailsEpoch_ != epoch_ || NestedWaits::givingUp())
        return;  // another row was chosen meanwhile, or the window closed
    detailsRowId_ = 0;
    // After a failed read the driver controls stay disabled, so an empty list cannot be saved over
    // the drivers in the database.
    driversRead_ = d.read;
    updateControls();
    panel->hide();
    mmDescription->setHtml(toRichText(d.description));
    {
        // Setting flags and check states changes the items; unblocked, filling the list would call
        // save_drivers along the way.
        const QSignalBlocker block(lbDrivers);
        lbDrivers->clear();
        for (const driv& v : readDriversBlob(d.drivers)) {
            auto* item = new QListWidgetItem(v.name, lbDrivers);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(v.selected ? Qt::Checked : Qt::Unchecked);
        }
    }
    {
        const QSignalBlocker block(chSync);
        // Only the text "1" counts as active; an empty or other value leaves the box unticked.
        chSync->setChecked(d.active == QLatin1String("1"));
    }
    lb1->setText(d.labels.device);
    lb2->setText(d.labels.gps);
    lb3->setText(d.labels.gprs);
    lb4->setText(d.labels.power);
}

void TfmSprObj::TeButton151Click()
{
    model_->tickAll(true);
}

void TfmSprObj::TeButton161Click()
{
    model_->tickAll(false);
}

void TfmSprObj::TeButton171Click()
{
    model_->invertTicks();
}

// Has the objects read again and then selects selectId (0 for none). With keepDefault the default
// object survives the reload; after, if given, runs once the new objects are there.
void TfmSprObj::reload(qint32 selectId, bool keepDefault, std::function<void()> after)
{
    if (!host_)
        return;
    Objects& objs = objects();
    // The default is remembered by id because positions shift: if it is at position 3 and an
    // earlier object goes, it is found again at 2.
    const qint32 defaultId = keepDefault ? objectIdAt(objs, cbObjects->currentIndex()) : 0;
    const quint64 epoch = epoch_;
    // The new objects come later: the window is set from them then, unless
    // it has been closed (or has gone) meanwhile.
    reloadKeepingChoices(*host_, objs, defaultId,
                         [self = QPointer<TfmSprObj>(this), epoch, selectId, after = std::move(after)](int now) {
                             if (!self || NestedWaits::givingUp())
                                 return;
                             // A window closed meanwhile keeps its controls as they are, even if
                             // it was opened again, but after() still runs because its work
                             // concerns the program and not this window.
                             if (self->epoch_ == epoch)
                                 self->reloaded(now, selectId);
                             if (after && self->host_)
                                 after();
                         });
}

void TfmSprObj::reloaded(int defaultPosition, qint32 selectId)
{
    // The tick is kept only if the default object still has a position; otherwise the box is
    // cleared and disabled below.
    const bool tick = chDefaultObject->isChecked();
    {
        const QSignalBlocker block(cbObjects);
        cbObjects->setCurrentIndex(defaultPosition < cbObjects->count() ? defaultPosition : -1);
    }
    {
        const QSignalBlocker block(chDefaultObject);
        chDefaultObject->setChecked(cbObjects->currentIndex() >= 0 && tick);
        chDefaultObject->setEnabled(cbObjects->currentIndex() >= 0);
    }
    // An id of 0 becomes row -1, which empties the selection and the details.
    selectRow(selectId ? model_->rowOf(selectId) : -1);
}

// A change answered after the window closed: what it stored still reaches
// the program's objects and lists (the default object as the settings hold
// it), a failure goes to the status log, and the window is left as it is.
// Once the program has begun to end, or the window has lost its host,
// nothing more runs.
void TfmSprObj::followClosed(bool stored, const QString& error)
{
    if (!host_ || host_->closing() || NestedWaits::givingUp())
        return;
    if (!error.isEmpty())
        host_->log(error, true);
    // An error and a reload may come together: activeSet passes stored as true along with its
    // error, so the failure is logged and the objects are read again all the same.
    if (stored)
        reloadKeepingChoices(*host_, objects(), objectIdAt(objects(), host_->settings().defaultObject));
}

// Shows the properties dialog with a number check for one object; the object's own number and row
// id go along so that it can be told from the others. An accepted dialog still counts as refused
// when no group is chosen. The callers have tested host_ and properties_.
bool TfmSprObj::runProperties(qint32 ownNumber, qint64 ownRowId)
{
    const StoreNumberCheck check(*store_, target(), ownNumber, ownRowId);
    properties_->setNumberCheck(&check);
    const int result = runModal(*properties_);
    // check lives on this stack frame, so the dialog must let go of it before the return.
    properties_->setNumberCheck(nullptr);
    return result == QDialog::Accepted && properties_->chosenGroup();
}

// Says whether the answer handler goes on to its reload. A taken or bad number ends the matter;
// another failure is reported but returns true, so the window is still brought in line with the
// database.
bool TfmSprObj::storeOutcomeStands(const ObjectStore::Outcome& out)
{
    if (out.result == ObjectStore::Result::NumberTaken) {
        host_->balloon().ask(QString::fromUtf8(kTitleNotice), QString::fromUtf8(ObjectStore::kNumberTakenText),
                             BalloonKind::Warning, BalloonButtons::Ok);
        return false;
    }
    if (out.result == ObjectStore::Result::BadNumber)
        return false;
    if (!out.ok())
        report(out.error);
    return true;
}

void TfmSprObj::TeButton26Click()
{
    // A second change is refused while one runs. The buttons are disabled then too, but the
    // handler does not depend on it.
    if (!host_ || !properties_ || store_->busy())
        return;
    const DataSource source = host_->dataSource();
    properties_->prepareAdd(source);
    properties_->paProbeg->setEnabled(false);
    const bool accepted = runProperties(0, 0);  // numbers start at 1
    // Enabled again whether the dialog was accepted or not, because the same form also serves
    // editing.
    properties_->paProbeg->setEnabled(true);
    if (!accepted)
        return;
    // The window's showing is noted with each change, so that answerWanted can tell whether it was
    // closed before the answer.
    changeEpoch_ = epoch_;
    store_->addObject(target(), properties_->form(), objects().sel);
}

void TfmSprObj::objectAdded(const ObjectStore::Outcome& out, const SelectedObject& sel)
{
    if (NestedWaits::givingUp())
        return;
    // The selected-object values are taken over even if the window has closed, since objects() may
    // be shared with the rest of the program.
    objects().sel = sel;
    if (!answerWanted())
        return followClosed(out.rowId != 0, out.error);
    if (!storeOutcomeStands(out))
        return;
    // Without a row id no object was added, so the list stays as it is; otherwise the new object
    // is selected after the reload.
    if (out.rowId)
        reload(out.idObj, true);
}

void TfmSprObj::TeButton201Click()
{
    if (!host_ || !properties_)
        return;
    if (store_->busy() || host_->rightDenied(RightEditObjects))
        return;
    const int r = model_->selectedRow();
    if (r < 0)
        return;
    const qint32 id = model_->row(r).idObj;
    host_->saveObjectStates();
    Objects& objs = objects();
    const int at = objs.ind_from_id_obj(id);
    if (!objs.valid(at))
        return;
    // Copied, not referenced: the modal dialog runs an event loop, in which a reload could replace
    // the elements of allObjects. The store later gets this copy beside the edited form.
    const obj o = objs.allObjects[std::size_t(at)].obj;
    const DataSource source = host_->dataSource();
    properties_->prepareEdit(o, source);
    if (!runProperties(o.id_obj, o.row_id))
        return;
    changeEpoch_ = epoch_;
    // The number before the edit, kept for a failure. If 5 is changed to 9, success selects 9
    // after the reload and a failure selects 5.
    editedId_ = o.id_obj;
    store_->editObject(target(), o, properties_->form(), objs.sel);
}

void TfmSprObj::objectEdited(const ObjectStore::Outcome& out, const SelectedObject& sel)
{
    if (NestedWaits::givingUp())
        return;
    objects().sel = sel;
    // A Failed result is followed by a reload as well, just as in the open window, so memory shows
    // what the database now holds.
    if (!answerWanted())
        return followClosed(out.ok() || out.result == ObjectStore::Result::Failed, out.error);
    if (!storeOutcomeStands(out))
        return;
    // The service plan is looked at with the stored mileage and dates.
    reload(out.ok() ? out.idObj : editedId_, true, [this] { host_->vplan(); });
}

void TfmSprObj::TeButton181Click()
{
    if (!host_ || store_->busy())
        return;
    if (host_->rightDenied(RightEditObjects))
        return;
    // Reset before the ticks and the question are looked at, so it happens even if nothing is
    // deleted in the end.
    if (properties_)
        properties_->copySourceId = 0;
    const QVector<int> ticked = model_->tickedRows();
    if (ticked.isEmpty())
        return;
    const int answer = host_->balloon().ask(QString::fromUtf8(kTitleAreYouSure),
                                            QString::fromUtf8(kDeleteQuestion).arg(ticked.size()),
                                            BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    Objects& objs = objects();
    QVector<obj> victims;
    // Goes from the last ticked row to the first: ticks at 2, 5 and 7 are handed over as 7, 5, 2.
    // A row whose object is no longer in memory is skipped.
    for (int i = int(ticked.size()) - 1; i >= 0; --i) {
        const int at = objs.ind_from_id_obj(model_->row(ticked[i]).idObj);
        if (objs.valid(at))
            victims.append(objs.allObjects[std::size_t(at)].obj);
    }
    changeEpoch_ = epoch_;
    store_->deleteObjects(target(), victims);
}

// A deletion can succeed in part: the error is reported, and if at least one object went, the
// reload follows.
void TfmSprObj::objectsDeleted(const ObjectStore::DeleteOutcome& out)
{
    if (!answerWanted())
        return followClosed(!out.deleted.isEmpty(), out.error);
    if (!out.ok())
        report(out.error);
    if (out.deleted.isEmpty())
        return;  // nothing changed (a table held elsewhere): the ticks stay for another try
    Objects& objs = objects();
    // The calibrations may belong to an object just deleted. The reload that follows also gives up
    // the selection and the default object.
    objs.sel.selCalib1.clear();
    objs.sel.selCalib2.clear();
    reload(0, false);
}

void TfmSprObj::TeButton2Click()
{
    if (!host_ || store_->busy() || host_->rightDenied(RightSyncObjects))
        return;
    const DataSource mode = host_->dataSource();
    const SourceKind& source = sourceKind(mode);
    // The demo group's account of the first-generation service.
    if (source.serviceGeneration() == 1 && host_->settings().serviceLogin == QLatin1String(kDemoLogin)) {
        host_->balloon().ask(restr(996), restr(997), BalloonKind::Warning, BalloonButtons::Ok);
        return;
    }
    // The upload waits for the options to be stored: optionsSaved looks at this flag and calls
    // syncDirectory. It stays false if the store did not take the request, and then nothing is
    // sent.
    syncAfterOptions_ = save_f_levels();
}

// The directory handed on once every object's options are stored.
void TfmSprObj::syncDirectory()
{
    // The source is asked for anew, since time has passed between the click and the store's
    // answer.
    const DataSource mode = host_->dataSource();
    const SourceKind& source = sourceKind(mode);
    if (source.directorySync() == DirectorySync::NotSupported) {
        host_->balloon().ask(restr(998), restr(999), BalloonKind::Warning, BalloonButtons::Ok);
        return;
    }
    DirectoryUploadResult result;
    // Preset for a source that neither refuses nor sends: it skips the upload and still gets the
    // closing message.
    result.done = true;
    if (source.directorySync() == DirectorySync::Sends) {
        panel->show();
        result = host_->uploadDirectory(mode);
        panel->hide();
    }
    if (!result.done)
        return;
    host_->log(restr(1005), true);
    // A partial upload ends in a warning with the number of objects not sent, in place of the
    // success message.
    if (result.failedObjects > 0) {
        host_->balloon().ask(restr(996),
                             restr(1007) + QStringLiteral(" Не отправлено объектов: %1 (см. журнал).")
                                               .arg(result.failedObjects),
                             BalloonKind::Warning, BalloonButtons::Ok);
        return;
    }
    host_->balloon().ask(restr(1006), restr(1007), BalloonKind::Information, BalloonButtons::Ok);
}

// With ticked rows the change applies to all of them and its direction comes from the balloon's
// check box. Without ticks it applies to the selected object and takes the state the click has
// just given chSync.
void TfmSprObj::chSyncClick()
{
    if (!host_ || store_->busy())
        return;
    QVector<qint32> ids;
    const QVector<int> ticked = model_->tickedRows();
    QString value;
    if (ticked.isEmpty()) {
        const int row = selectedRow();
        if (row < 0) {
            // With no object to apply it to, the click is taken back.
            const QSignalBlocker block(chSync);
            chSync->setChecked(false);
            return;
        }
        ids << model_->row(row).idObj;
        value = chSync->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        bool deactivate = false;
        const int answer = host_->balloon().askWithCheckBox(
            QString::fromUtf8(kTitleConfirm),
            QStringLiteral("Выделено %1 объектов. Изменить их статус?").arg(ticked.size()),
            BalloonKind::Confirmation, BalloonButtons::YesNo, QStringLiteral("ДЕАКТИВИРОВАТЬ!"), &deactivate);
        if (!MessageBalloon::confirmed(answer)) {
            // The box shows the selected object's flag again.
            const int row = selectedRow();
            const Objects& objs = objects();
            const int at = row >= 0 ? objs.ind_from_id_obj(model_->row(row).idObj) : -1;
            // The click has already turned the box over, so a refusal restores the flag held in
            // memory, or unticked when no object is selected.
            const QSignalBlocker block(chSync);
            chSync->setChecked(objs.valid(at) && objs.allObjects[std::size_t(at)].obj.active);
            return;
        }
        for (int r : ticked)
            ids << model_->row(r).idObj;
        value = deactivate ? QStringLiteral("0") : QStringLiteral("1");
    }
    changeEpoch_ = epoch_;
    store_->setActive(target(), ids, value == QLatin1String("1"));
}

// The objects are read again after an error too, so the box and the list show what was really
// stored. The selected row is kept by its id.
void TfmSprObj::activeSet(const QString& error)
{
    if (!answerWanted())
        return followClosed(true, error);
    if (!error.isEmpty())
        report(error);
    const int row = selectedRow();
    reload(row >= 0 ? model_->row(row).idObj : 0, true);
}

void TfmSprObj::btProgClick()
{
    if (!host_ || host_->rightDenied(RightRemoteProgramming))
        return;
    all_obj* o = selectedObject();
    if (!o)
        return;
    // The programmer window opens for objects of type 1; the others get an explanation. The host
    // is given a position in the objects, not a pointer.
    if (o->obj.type == 1) {
        host_->showProgrammer(objects().ind_from_id_obj(o->obj.id_obj));
        return;
    }
    host_->balloon().ask(restr(973), restr(1432), BalloonKind::Information, BalloonButtons::Ok);
}

void TfmSprObj::btSMSClick()
{
    if (!host_ || host_->rightDenied(RightRemoteProgramming))
        return;
    all_obj* o = selectedObject();
    if (!o)
        return;
    host_->showSmsTemplate(objects().ind_from_id_obj(o->obj.id_obj));
}

// Stores the position, not the id, and saves at once. Choosing an object enables the check box
// without ticking it; whether the default is used is set by the box's own click.
void TfmSprObj::cbObjectsChange(int index)
{
    if (index < 0 || !host_)
        return;
    chDefaultObject->setEnabled(true);
    host_->settings().defaultObject = index;
    host_->save_params();
}

void TfmSprObj::chDefaultObjectClick()
{
    if (!host_)
        return;
    host_->settings().useDefaultObject = chDefaultObject->isChecked();
    host_->save_params();
}

// Writes the driver list on screen for the selected object. With allDrivers false the ticked ones
// are left out, which is how deletion works: with A ticked and B not, only B is written. Returns
// false when nothing was sent, in which case no answer follows.
bool TfmSprObj::save_drivers(bool allDrivers)
{
    const int r = model_->selectedRow();
    if (r < 0 || !host_)
        return false;
    QVector<driv> list;
    for (int i = 0; i < lbDrivers->count(); ++i) {
        const QListWidgetItem* item = lbDrivers->item(i);
        const bool ticked = item->checkState() == Qt::Checked;
        if (allDrivers || !ticked)
            list.append(driv{item->text(), ticked});
    }
    changeEpoch_ = epoch_;
    return store_->saveDrivers(target(), model_->row(r).rowId, list);
}

// After a success the objects in memory take over the stored list, passed through the blob format
// first, so they hold what a later read would return. This happens even if the window has closed.
void TfmSprObj::driversSaved(qint64 rowId, const QVector<driv>& drivers, const QString& error)
{
    // Taken and cleared in one step, before any return, so that a failed deletion does not make a
    // later save read the details again.
    const bool reread = std::exchange(rereadDrivers_, false);
    if (NestedWaits::givingUp())
        return;
    if (!error.isEmpty()) {
        if (answerWanted())
            report(error);
        else
            followClosed(false, error);
        return;
    }
    // The objects in memory follow what was stored, the window open or not.
    for (all_obj& o : objects().allObjects)
        if (o.obj.row_id == rowId)
            o.obj.drivers = readDriversBlob(writeDriversBlob(drivers));
    // After a deletion the deleted names still stand in the list; selecting the row anew reads the
    // drivers back without them.
    if (reread && answerWanted())
        lbObjectsClick();
}

void TfmSprObj::TeButton8Click()
{
    all_obj* o = selectedObject();
    if (!o)
        return;
    // Made at the first use, as a child of the window, and kept for the next; a dialog set from
    // outside is used as it is.
    if (!driverDialog_)
        driverDialog_ = ownDriverDialog_ = new TfmDriver(this);
    if (runModal(*driverDialog_) != QDialog::Accepted)
        return;
    const QString name = driverDialog_->edDriver()->text();
    // A name already in the list, compared exactly, ends the addition without a message and
    // without a write.
    for (int i = 0; i < lbDrivers->count(); ++i)
        if (lbDrivers->item(i)->text() == name)
            return;
    {
        // Blocked because the new item's flags and tick would each start a save; the one call
        // below writes the complete list.
        const QSignalBlocker block(lbDrivers);
        auto* item = new QListWidgetItem(name, lbDrivers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    save_drivers(true);
}

void TfmSprObj::TeButton7Click()
{
    all_obj* o = selectedObject();
    const int i = lbDrivers->currentRow();
    if (!o || i < 0)
        return;
    if (!driverDialog_)
        driverDialog_ = ownDriverDialog_ = new TfmDriver(this);
    driverDialog_->edDriver()->setText(lbDrivers->item(i)->text());
    if (runModal(*driverDialog_) != QDialog::Accepted)
        return;
    const QString name = driverDialog_->edDriver()->text();
    // The edited line itself is skipped, so leaving the name unchanged is not taken for a
    // duplicate.
    for (int k = 0; k < lbDrivers->count(); ++k)
        if (k != i && lbDrivers->item(k)->text() == name)
            return;
    {
        const QSignalBlocker block(lbDrivers);
        lbDrivers->item(i)->setText(name);
    }
    save_drivers(true);
}

void TfmSprObj::TeButton6Click()
{
    all_obj* o = selectedObject();
    if (!o)
        return;
    // The flag is set only if the request was accepted; otherwise no answer would come to clear
    // it.
    rereadDrivers_ = save_drivers(false);
}

void TfmSprObj::copyTicksToObject()
{
    all_obj* o = selectedObject();
    if (!o)
        return;
    // Lines and drivers are matched by position, and the shorter of the two ends the loop, so a
    // line that memory does not have yet is passed over.
    for (int i = 0; i < lbDrivers->count() && i < o->obj.drivers.size(); ++i)
        o->obj.drivers[i].selected = lbDrivers->item(i)->checkState() == Qt::Checked;
}

// Mode 1 ticks all, 0 unticks all and 2 inverts: ticked, unticked becomes unticked, ticked. Memory
// is updated and the whole list saved once, after the loop.
void TfmSprObj::setTicks(int mode)
{
    if (!selectedObject())
        return;
    {
        const QSignalBlocker block(lbDrivers);
        for (int i = 0; i < lbDrivers->count(); ++i) {
            QListWidgetItem* item = lbDrivers->item(i);
            const bool now = item->checkState() == Qt::Checked;
            const bool next = mode == 2 ? !now : mode == 1;
            item->setCheckState(next ? Qt::Checked : Qt::Unchecked);
        }
    }
    copyTicksToObject();
    save_drivers(true);
}

void TfmSprObj::TeButton3Click()
{
    setTicks(1);
}

void TfmSprObj::TeButton4Click()
{
    setTicks(0);
}

void TfmSprObj::TeButton5Click()
{
    setTicks(2);
}

void TfmSprObj::lbDriversClickCheck(int row)
{
    all_obj* o = selectedObject();
    if (!o || row < 0 || row >= lbDrivers->count())
        return;
    // The tick goes into memory at once, without waiting for the store; the save then writes all
    // the drivers, as the list is stored as a whole.
    if (row < o->obj.drivers.size())
        o->obj.drivers[row].selected = lbDrivers->item(row)->checkState() == Qt::Checked;
    save_drivers(true);
}

void TfmSprObj::TeButton1Click()
{
    // The host is told first, while the window is still open.
    if (host_)
        host_->directoryClosed();
    reject();
}

// Filters the selected object's first calibration in place, with limits from the texts now in the
// properties dialog, whether stored yet or not.
void TfmSprObj::filter_f_level()
{
    if (!properties_)
        return;
    filterCalibration(objects().sel.selCalib1, tankLimits(properties_->edMinFuel->text(), properties_->edMaxFuel->text(),
                                                          properties_->edCapacity->text()));
}

// The same for the second calibration, with the limits taken from its own set of fields.
void TfmSprObj::filter_f_level2()
{
    if (!properties_)
        return;
    filterCalibration(objects().sel.selCalib2, tankLimits(properties_->edminfuel2->text(),
                                                          properties_->edMaxFuel2->text(),
                                                          properties_->edCapacity2->text()));
}

bool TfmSprObj::save_f_levels()
{
    if (!host_ || store_->busy())
        return false;
    // Each object's settings as they are now; the selected-object values
    // end with the last one's, as every rewrite leaves them.
    Objects& objs = objects();
    QVector<ObjectOptionsRow> rows;
    // refresh_f_level loads object i into the shared sel, which is put into the row before the
    // next turn overwrites it. The loop ends at the first position that is not valid.
    for (int i = 0; i < objs.size() && objs.valid(i); ++i) {
        refresh_f_level(objs, i);
        rows.append(ObjectOptionsRow{objs.allObjects[std::size_t(i)].obj.row_id, objs.sel});
    }
    changeEpoch_ = epoch_;
    return store_->saveOptions(target(), rows);
}

void TfmSprObj::optionsSaved(bool ok, const QString& error)
{
    // Cleared before the tests, so a failure or a closed window cancels the upload and does not
    // leave it waiting for a later save.
    const bool sync = std::exchange(syncAfterOptions_, false);
    if (!answerWanted())
        return;
    if (!ok) {
        report(error);
        return;
    }
    if (sync)
        syncDirectory();
}

// Needs a host, which callers test first. It is built for each request, so changed connection
// parameters or a changed source apply from the next one on.
StoreTarget TfmSprObj::target() const
{
    return StoreTarget{host_->runner().workerParams(), host_->dataSource()};
}

bool TfmSprObj::answerWanted() const
{
    // One remembered value is enough because the store takes one change at a time.
    return changeEpoch_ == epoch_ && !NestedWaits::givingUp();
}

// The details and the changes each compare the epoch noted at their request with this one.
// Minimising leaves it alone, so their answers are still shown afterwards.
void TfmSprObj::hideEvent(QHideEvent* event)
{
    // Closed (not minimised with its parent): what is still asked of the
    // store is of no use to the window any more.
    if (!event->spontaneous())
        ++epoch_;
    QDialog::hideEvent(event);
}

void TfmSprObj::connectStore()
{
    store_ = new ObjectDirectoryStore(this);
    connect(store_, &ObjectDirectoryStore::detailsRead, this, &TfmSprObj::showDetails);
    connect(store_, &ObjectDirectoryStore::added, this, &TfmSprObj::objectAdded);
    connect(store_, &ObjectDirectoryStore::edited, this, &TfmSprObj::objectEdited);
    connect(store_, &ObjectDirectoryStore::deleted, this, &TfmSprObj::objectsDeleted);
    connect(store_, &ObjectDirectoryStore::activeSet, this,
            [this](const QVector<qint32>&, const QString& error) { activeSet(error); });
    connect(store_, &ObjectDirectoryStore::driversSaved, this, &TfmSprObj::driversSaved);
    connect(store_, &ObjectDirectoryStore::optionsSaved, this, &TfmSprObj::optionsSaved);
    connect(store_, &ObjectDirectoryStore::progressLine, this, [this](const QString& line, bool append) {
        // Progress lines go to the host's log even after the window has closed, until the program
        // gives up its waits.
        if (host_ && !NestedWaits::givingUp())
            host_->log(line, append);
    });
    // Both the start and the end of a change arrive here, so the handlers need not lock or release
    // the buttons themselves.
    connect(store_, &ObjectDirectoryStore::busyChanged, this, &TfmSprObj::updateControls);
}

void TfmSprObj::updateControls()
{
    // A change at a time: what could start another waits for its answer.
    // The active flag also waits for the row's details, and the drivers,
    // which are written whole from the list, for a list that was read.
    const bool busy = store_->busy();
    for (QWidget* w : {TeButton26, TeButton201, TeButton181, TeButton2})
        w->setEnabled(!busy);
    // A row id other than 0 means that details are awaited; a click now would act on a box that
    // does not yet show the stored flag.
    chSync->setEnabled(!busy && detailsRowId_ == 0);
    for (QWidget* w : std::initializer_list<QWidget*>{lbDrivers, TeButton3, TeButton4, TeButton5, TeButton6, TeButton7,
                                                      TeButton8})
        w->setEnabled(!busy && detailsRowId_ == 0 && driversRead_);
}

}  // namespace corvane
