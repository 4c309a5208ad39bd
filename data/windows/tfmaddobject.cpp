/*
 * Edits the card of one tracked object, new or existing. prepareAdd() or prepareEdit() fills the
 * controls before the dialog is shown, Apply checks the required fields, and form() hands the
 * values out as typed. The group list and the check of the object's number answer later, through
 * groupsRead() and numberAnswered(); epoch_ grows with each prepare and each closing, so that a
 * late answer can be told from a current one. The calibration points are not copied into controls:
 * the two grids show the tables that table() returns, and the point buttons change those tables
 * directly.
 */
#include "data/windows/tfmaddobject.h"

#include "shell/settings.h"
#include "shell/windows/named_widget.h"

#include "data/calibration_filter.h"
#include "data/desc_markup.h"
#include "data/selected_object.h"
#include "data/device_models.h"
#include "data/object_directory_store.h"
#include "data/object_store.h"
#include "platform/worker_call.h"
#include "data/windows/object_pictures.h"
#include "data/windows/tfmeddesc.h"
#include "data/windows/tfmsprgroups.h"
#include "shell/grid_sizing.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/numtext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace corvane {
namespace {

QLineEdit* edit(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* e = named(new QLineEdit(text, parent), name);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    return named(new QPushButton(text, parent), name);
}

QString numberText(double x)
{
    return NumText(x);
}

// Laid under the object's picture, so it shows wherever the picture is transparent.
const QColor kPictureBack(198, 217, 239);

// A field Apply refused: red frame until it is changed.
constexpr char kMarkedProperty[] = "refused";
// unmark() takes the frame off by setting an empty style sheet, so a field that can be refused
// must not have a style sheet of its own: it would be lost with the mark.
const QString kMarkedStyle = QStringLiteral("border: 2px solid #d00000;");

// What Apply's refusals say.
constexpr char kNoGroupText[] = "Выберите группу объекта в списке \"Группа объекта\".";
constexpr char kNoNameText[] = "Укажите имя объекта.";
constexpr char kBadNumberText[] = "Номер объекта должен быть целым числом больше нуля.";
constexpr char kNoPlateText[] = "Укажите государственный номер объекта.";
constexpr char kNoFuelNormText[] = "Укажите расход топлива на рабочем ходу (л/100 км).";
const QColor kCellWhite(255, 255, 255);
const QColor kCellSelected(192, 192, 192);

}  // namespace

// The build calls must come before the refresh calls, which write into the grids, the picture
// label and the odometer button made there. The tables can be shown this early because table()
// falls back to the dialog's own Objects while none is set. No groups are read here; that waits
// for prepareAdd() or prepareEdit().
TfmAddObject::TfmAddObject(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddObject"));
    setWindowTitle(QStringLiteral("Объект"));
    // The controls in their fixed order (tab order and caption names follow it).
    auto* outer = new QVBoxLayout(this);
    buildTopRow(outer);
    buildIdentity(outer);
    buildNorms(outer);
    buildTanks(outer);
    buildMiddle(outer);
    buildLower(outer);
    buildAlarmRow(outer);
    buildButtons(outer);

    // The captions without a name of their own are known by their order.
    int caption = 0;
    // findChildren() goes through the children in the order they were created, so "Группа
    // объекта:" becomes lbCaption1 and "Имя объекта:" lbCaption2, with the named lbType between
    // them passed over. A new unnamed caption in the middle shifts the numbers of those after it.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().isEmpty())
            l->setObjectName(QStringLiteral("lbCaption%1").arg(++caption));
    // FormCreate: nothing copied yet; grids with their header rows.
    copySourceId = 0;
    refresh_table();
    refresh_table2();
    refresh_object_type();
    setProbegCaption(QStringLiteral("0"));

    // The store is a child of the dialog and is deleted with it. Its answers arrive by signal, so
    // the combo is filled in groupsRead() and not where the read is started.
    store_ = new ObjectDirectoryStore(this);
    connect(store_, &ObjectDirectoryStore::groupsRead, this, &TfmAddObject::groupsRead);
    connectControls();
}

// Top row: group, type, name.
void TfmAddObject::buildTopRow(QVBoxLayout* outer)
{
    auto* top = new QGridLayout;
    outer->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("Группа объекта:"), this), 0, 0);
    cbGroups = named(new QComboBox(this), "cbGroups");
    top->addWidget(cbGroups, 0, 1);
    AdvGlowButton3 = button(this, "AdvGlowButton3", QStringLiteral("Справочник групп"));
    top->addWidget(AdvGlowButton3, 0, 2);
    lbType = named(new QLabel(QStringLiteral("Тип:"), this), "lbType");
    top->addWidget(lbType, 0, 3);
    cbType = named(new QComboBox(this), "cbType");
    // The position in this list is the object's type number: prepareEdit() selects by it and
    // form() returns the current index. Changing the order of the names would change what the
    // stored numbers mean.
    cbType->addItems(deviceModelNames());
    top->addWidget(cbType, 0, 4);
    top->addWidget(new QLabel(QStringLiteral("Имя объекта:"), this), 1, 0);
    edName = edit(this, "edName");
    top->addWidget(edName, 1, 1, 1, 4);
}

// Identity: number, plate, device id and password, IMEIs, record counter.
void TfmAddObject::buildIdentity(QVBoxLayout* outer)
{
    auto* ident = new QGridLayout;
    outer->addLayout(ident);
    ident->addWidget(new QLabel(QStringLiteral("Номер обекта:"), this), 0, 0);
    edid_obj = edit(this, "edid_obj");
    ident->addWidget(edid_obj, 0, 1);
    ident->addWidget(new QLabel(QStringLiteral("Гос. номер:"), this), 0, 2);
    edGos_Number = edit(this, "edGos_Number");
    ident->addWidget(edGos_Number, 0, 3);
    Label8 = named(new QLabel(QStringLiteral("ID:"), this), "Label8");
    ident->addWidget(Label8, 1, 0);
    edimei = edit(this, "edimei");
    ident->addWidget(edimei, 1, 1);
    Label11 = named(new QLabel(QStringLiteral("Пароль:"), this), "Label11");
    ident->addWidget(Label11, 1, 2);
    edPass = edit(this, "edPass");
    // The user can't type here, yet form() still returns the text, so the value put in by
    // prepareEdit() goes out again with the rest. The same holds for edCount, edDigIn1 and
    // edDigIn2.
    edPass->setEnabled(false);
    ident->addWidget(edPass, 1, 3);
    Label4 = named(new QLabel(QStringLiteral("IMEI:"), this), "Label4");
    ident->addWidget(Label4, 2, 0);
    edImeis = edit(this, "edImeis");
    edImeis->setReadOnly(true);
    ident->addWidget(edImeis, 2, 1);
    lbCount = named(new QLabel(QStringLiteral("Счетчик записей базы:"), this), "lbCount");
    ident->addWidget(lbCount, 2, 2);
    edCount = edit(this, "edCount");
    edCount->setEnabled(false);
    ident->addWidget(edCount, 2, 3);
}

// Norms: fuel use, speedometer maximum, fuel-sensor correction.
void TfmAddObject::buildNorms(QVBoxLayout* outer)
{
    auto* norms = new QGridLayout;
    outer->addLayout(norms);
    norms->addWidget(new QLabel(QStringLiteral("Примерный расход топлива"), this), 0, 0, 1, 3);
    norms->addWidget(new QLabel(QStringLiteral("Рабочий ход:"), this), 1, 0);
    edCharge_Fuel = edit(this, "edCharge_Fuel");
    norms->addWidget(edCharge_Fuel, 1, 1);
    norms->addWidget(new QLabel(QStringLiteral("л/100 км"), this), 1, 2);
    norms->addWidget(new QLabel(QStringLiteral("Холостой ход:"), this), 2, 0);
    edCharge_FuelH = edit(this, "edCharge_FuelH");
    norms->addWidget(edCharge_FuelH, 2, 1);
    norms->addWidget(new QLabel(QStringLiteral("л/час"), this), 2, 2);
    norms->addWidget(new QLabel(QStringLiteral("Максимальная скорость\nна спидометре:"), this), 0, 3, 2, 1);
    edMaxSpeed = edit(this, "edMaxSpeed");
    norms->addWidget(edMaxSpeed, 1, 4);
    norms->addWidget(new QLabel(QStringLiteral("км/ч"), this), 1, 5);
    norms->addWidget(new QLabel(QStringLiteral("Поправочный коэффициент для\nпоказаний с датчика\nрасхода топлива:"), this),
                     2, 3);
    edDRT = edit(this, "edDRT");
    norms->addWidget(edDRT, 2, 4);
}

// The two-tank switch and the pages of the two tanks.
void TfmAddObject::buildTanks(QVBoxLayout* outer)
{
    chTwoZonds = named(new QCheckBox(QStringLiteral("Используются два топливных бака"), this), "chTwoZonds");
    outer->addWidget(chTwoZonds);
    AdvOfficePager1 = named(new QTabWidget(this), "AdvOfficePager1");
    outer->addWidget(AdvOfficePager1);
    buildTankPage(1);
    buildTankPage(2);
}

// One tank's page: its limits, capacity, tolerance and calibration grid
// with its buttons (tank 2's controls carry their own names).
void TfmAddObject::buildTankPage(int tank)
{
    auto* page = new QWidget(AdvOfficePager1);
    auto* g = new QGridLayout(page);
    const bool one = tank == 1;
    g->addWidget(new QLabel(QStringLiteral("Граничные значения уровня топлива (у.е.):"), page), 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Минимум:"), page), 1, 0);
    // Object names are case-sensitive for findChild() and style sheets, so the lower-case
    // "edminfuel2" has to stay spelled as it is, unlike its neighbours.
    QLineEdit* mn = edit(page, one ? "edMinFuel" : "edminfuel2");
    g->addWidget(mn, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Максимум:"), page), 1, 2);
    QLineEdit* mx = edit(page, one ? "edMaxFuel" : "edMaxFuel2");
    g->addWidget(mx, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Объём топливного бака, в литрах:"), page), 2, 0, 1, 3);
    QLineEdit* cap = edit(page, one ? "edCapacity" : "edCapacity2");
    g->addWidget(cap, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Допустимые колебания уровня, в литрах:"), page), 3, 0, 1, 3);
    QLineEdit* fl = edit(page, one ? "edFalseLevel" : "edFalseLevel2");
    g->addWidget(fl, 3, 3);
    // Column 0 is the running number, column 1 the raw value and column 2 the litres, the order in
    // which fillGrid() writes them. The one starting row has no cell items until the first fill.
    auto* sg = named(new QTableWidget(1, 3, page), one ? "sgCalibr" : "sgCalibr2");
    sg->setHorizontalHeaderLabels(
        {QStringLiteral(" № "), restr(one ? 961 : 963), restr(one ? 962 : 964)});
    sg->verticalHeader()->hide();
    // Qt's own editing and selection are both off. The chosen row is kept in calibRow1 or
    // calibRow2, set by clickCell() and coloured by paintGrid(), while the values change through
    // the point buttons.
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionMode(QAbstractItemView::NoSelection);
    g->addWidget(sg, 4, 0, 1, 3);
    auto* buttons = new QVBoxLayout;
    QPushButton* add = button(page, one ? "btAdd" : "btAdd2", QStringLiteral("Добавить калибровочную точку"));
    QPushButton* ed = button(page, one ? "btEdti" : "btEdti2", QStringLiteral("Править калибровочную точку"));
    QPushButton* del = button(page, one ? "btDel" : "btDel2", QStringLiteral("Удалить калибровочную точку"));
    QPushButton* pts = button(page, one ? "btPoints" : "btPoints2",
                              QStringLiteral("Список сообщений с датчика уровня топлива"));
    for (QPushButton* b : {add, ed, del, pts})
        buttons->addWidget(b);
    buttons->addStretch(1);
    g->addLayout(buttons, 4, 3);
    AdvOfficePager1->addTab(page, one ? QStringLiteral("1-й топливный бак") : QStringLiteral("2-й топливный бак"));
    // The controls are built alike for both tanks and only here go to the members of their own
    // tank. grid(), addPoint() and the connections use those members, so both pages must exist
    // before the first fill and before connectControls().
    if (one) {
        edMinFuel = mn, edMaxFuel = mx, edCapacity = cap, edFalseLevel = fl, sgCalibr = sg;
        btAdd = add, btEdti = ed, btDel = del, btPoints = pts;
    } else {
        edminfuel2 = mn, edMaxFuel2 = mx, edCapacity2 = cap, edFalseLevel2 = fl, sgCalibr2 = sg;
        btAdd2 = add, btEdti2 = ed, btDel2 = del, btPoints2 = pts;
    }
}

// Inputs, picture, description and odometer.
void TfmAddObject::buildMiddle(QVBoxLayout* outer)
{
    auto* middle = new QHBoxLayout;
    outer->addLayout(middle);
    auto* inputs = named(new QGroupBox(QStringLiteral(" Сообщения от цифровых входов "), this), "gbInputs");
    auto* ig = new QGridLayout(inputs);
    edDigIn1 = edit(inputs, "edDigIn1");
    edDigIn1->setEnabled(false);
    edDigIn2 = edit(inputs, "edDigIn2");
    edDigIn2->setEnabled(false);
    edDigIn3 = edit(inputs, "edDigIn3");
    ig->addWidget(edDigIn1, 0, 1);
    ig->addWidget(edDigIn2, 1, 1);
    ig->addWidget(new QLabel(QStringLiteral("Вход №3:"), inputs), 2, 0);
    ig->addWidget(edDigIn3, 2, 1);
    middle->addWidget(inputs);

    auto* pic = new QVBoxLayout;
    pic->addWidget(new QLabel(QStringLiteral("Тип объекта:"), this));
    Image = named(new QLabel(this), "Image");
    // The same size as the image that refresh_object_type() paints, so the picture is neither cut
    // nor surrounded by a gap.
    Image->setFixedSize(kLargePictureSize, kLargePictureSize);
    pic->addWidget(Image);
    auto* picButtons = new QHBoxLayout;
    AdvGlowButton1 = button(this, "AdvGlowButton1", QStringLiteral("<"));
    AdvGlowButton2 = button(this, "AdvGlowButton2", QStringLiteral(">"));
    picButtons->addWidget(AdvGlowButton1);
    picButtons->addWidget(AdvGlowButton2);
    pic->addLayout(picButtons);
    middle->addLayout(pic);

    auto* desc = new QVBoxLayout;
    desc->addWidget(new QLabel(QStringLiteral("Описание объекта:"), this));
    mmDescription = named(new QTextBrowser(this), "mmDescription");
    desc->addWidget(mmDescription);
    AdvGlowButton4 = button(this, "AdvGlowButton4", QStringLiteral("Редактировать описание объекта"));
    desc->addWidget(AdvGlowButton4);
    desc->addWidget(new QLabel(QStringLiteral("Пробег по спидометру, км:"), this));
    paProbeg = button(this, "paProbeg", QString());
    // Flat, so that the reading looks like a caption but still takes the click that opens the
    // odometer editor.
    paProbeg->setFlat(true);
    desc->addWidget(paProbeg);
    middle->addLayout(desc);
}

// The SAT filter preset and the forwarding server.
void TfmAddObject::buildLower(QVBoxLayout* outer)
{
    auto* lower = new QHBoxLayout;
    outer->addLayout(lower);
    rgFilters = named(new QGroupBox(QStringLiteral(" Фильтр SAT-сообщений "), this), "rgFilters");
    auto* rl = new QVBoxLayout(rgFilters);
    // Radio buttons with the same parent exclude one another, so one choice holds at a time. The
    // index is the preset's number and the caption is one higher: "Фильтр 1" stands for preset 0.
    for (int i = 0; i < 3; ++i) {
        rbFilter[i] = new QRadioButton(QStringLiteral("Фильтр %1").arg(i + 1), rgFilters);
        rbFilter[i]->setObjectName(QStringLiteral("rbFilter%1").arg(i + 1));
        rl->addWidget(rbFilter[i]);
    }
    rbFilter[0]->setChecked(true);
    lower->addWidget(rgFilters);
    auto* fed = named(new QGroupBox(QStringLiteral(" Федеральный сервер "), this), "gbFServer");
    auto* fl = new QGridLayout(fed);
    fl->addWidget(new QLabel(QStringLiteral("Тип сервера:"), fed), 0, 0);
    cbServer = named(new QComboBox(fed), "cbServer");
    // The index is the protocol number that form() returns: 0 for no forwarding, 1 for Winalon, 2
    // for Nis, 3 for EGTS. New entries belong at the end, or the numbers already stored would
    // select another protocol.
    cbServer->addItems({QStringLiteral("Не передавать"), QStringLiteral("Winalon"), QStringLiteral("Nis"),
                        QStringLiteral("EGTS")});
    fl->addWidget(cbServer, 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("Адрес:порт"), fed), 1, 0);
    edFServerHost = edit(fed, "edFServerHost");
    fl->addWidget(edFServerHost, 1, 1);
    lower->addWidget(fed);
}

// The no-satellite alarm.
void TfmAddObject::buildAlarmRow(QVBoxLayout* outer)
{
    auto* alarm = new QHBoxLayout;
    outer->addLayout(alarm);
    chAlarm1Hour = named(new QCheckBox(QStringLiteral("Тревожное сообщение при отсутствии спутниковых данных более"), this),
                         "chAlarm1Hour");
    alarm->addWidget(chAlarm1Hour);
    edAlarmSec = edit(this, "edAlarmSec", QStringLiteral("3600"));
    alarm->addWidget(edAlarmSec);
    alarm->addWidget(new QLabel(QStringLiteral("секунд."), this));
}

// Apply, copy, paste, cancel.
void TfmAddObject::buildButtons(QVBoxLayout* outer)
{
    auto* bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    TeButton1 = button(this, "TeButton1", QStringLiteral("Применить"));
    btCopy = button(this, "btCopy", QStringLiteral("Копировать параметры"));
    btPaste = button(this, "btPaste", QStringLiteral("Вставить параметры"));
    TeButton2 = button(this, "TeButton2", QStringLiteral("Отмена"));
    for (QPushButton* b : {TeButton1, btCopy, btPaste, TeButton2})
        bottom->addWidget(b);
    // Enter in a field applies; no other button takes it over when the
    // dialog is shown (the first button in the tab order would).
    TeButton1->setDefault(true);
}

void TfmAddObject::connectControls()
{
    connect(TeButton1, &QPushButton::clicked, this, &TfmAddObject::TeButton1Click);
    connect(TeButton2, &QPushButton::clicked, this, &TfmAddObject::TeButton2Click);
    connect(btCopy, &QPushButton::clicked, this, &TfmAddObject::btCopyClick);
    connect(btPaste, &QPushButton::clicked, this, &TfmAddObject::btPasteClick);
    connect(btAdd, &QPushButton::clicked, this, &TfmAddObject::btAddClick);
    connect(btAdd2, &QPushButton::clicked, this, &TfmAddObject::btAdd2Click);
    connect(btEdti, &QPushButton::clicked, this, &TfmAddObject::btEdtiClick);
    connect(btEdti2, &QPushButton::clicked, this, &TfmAddObject::btEdti2Click);
    connect(btDel, &QPushButton::clicked, this, &TfmAddObject::btDelClick);
    connect(btDel2, &QPushButton::clicked, this, &TfmAddObject::btDel2Click);
    connect(btPoints, &QPushButton::clicked, this, &TfmAddObject::btPointsClick);
    // Both tanks' buttons open the same message list; the slot isn't told which tank asked.
    connect(btPoints2, &QPushButton::clicked, this, &TfmAddObject::btPointsClick);
    connect(sgCalibr, &QTableWidget::cellClicked, this, &TfmAddObject::sgCalibrClickCell);
    connect(sgCalibr2, &QTableWidget::cellClicked, this, &TfmAddObject::sgCalibr2ClickCell);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TfmAddObject::AdvGlowButton1Click);
    connect(AdvGlowButton2, &QPushButton::clicked, this, &TfmAddObject::AdvGlowButton2Click);
    connect(AdvGlowButton3, &QPushButton::clicked, this, &TfmAddObject::AdvGlowButton3Click);
    connect(AdvGlowButton4, &QPushButton::clicked, this, &TfmAddObject::AdvGlowButton4Click);
    connect(paProbeg, &QPushButton::clicked, this, &TfmAddObject::paProbegCaptionClick);

    // A refused field loses its mark as soon as it is changed.
    connect(cbGroups, &QComboBox::currentIndexChanged, this, [this] { unmark(cbGroups); });
    // These four edits and cbGroups are the fields TeButton1Click() can refuse. A further checked
    // field has to be added here and in unmarkAll(), or its red frame would stay. textChanged also
    // comes when code changes the text, so filling in another value clears the mark too.
    for (QLineEdit* e : {edName, edid_obj, edGos_Number, edCharge_Fuel})
        connect(e, &QLineEdit::textChanged, this, [this, e] { unmark(e); });
}

// A field that was never refused has no such property; the invalid QVariant then reads as false.
bool TfmAddObject::isMarked(const QWidget* field)
{
    return field && field->property(kMarkedProperty).toBool();
}

// Clears the earlier mark first, so at most one field is red at a time. The focus goes to the
// field so that the user can correct it at once. Without a balloon the mark and the focus are the
// whole message.
void TfmAddObject::refuse(QWidget* field, const QString& text)
{
    unmarkAll();
    field->setProperty(kMarkedProperty, true);
    field->setStyleSheet(kMarkedStyle);
    field->setFocus(Qt::OtherFocusReason);
    if (balloon_)
        balloon_->ask(QString::fromUtf8(kTitleNotice), text, BalloonKind::Warning, BalloonButtons::Ok);
}

void TfmAddObject::unmark(QWidget* field)
{
    // This runs on every change of the text; leaving early spares an unmarked field a new style
    // sheet, and with it a restyling, at each keystroke.
    if (!isMarked(field))
        return;
    field->setProperty(kMarkedProperty, false);
    field->setStyleSheet(QString());
}

void TfmAddObject::unmarkAll()
{
    // The casts give the list one element type; a combo box and line edits side by side would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(cbGroups), static_cast<QWidget*>(edName),
                       static_cast<QWidget*>(edid_obj), static_cast<QWidget*>(edGos_Number),
                       static_cast<QWidget*>(edCharge_Fuel)})
        unmark(w);
}

// The points live in the selection of the shared Objects when one is set, otherwise in the
// dialog's own. The caller gets the table itself and not a copy, so adding, editing or deleting a
// point takes effect at once, before Apply. The const_cast is needed because this const method
// hands out a table to be changed.
QVector<CalibrationPoint>* TfmAddObject::table(int tank) const
{
    Objects* o = objects_ ? objects_ : const_cast<Objects*>(&ownObjects_);
    return tank == 1 ? &o->sel.selCalib1 : &o->sel.selCalib2;
}

QTableWidget* TfmAddObject::grid(int tank) const
{
    return tank == 1 ? sgCalibr : sgCalibr2;
}

// The result is a reference, so callers set the row through it. -1 means that no row is chosen;
// other values index table(tank).
int& TfmAddObject::selectedRow(int tank)
{
    return tank == 1 ? calibRow1 : calibRow2;
}

// A runner that was set takes the place of exec(), and its return value is used as the dialog's
// result. The group directory and the description editor are both opened this way.
int TfmAddObject::runModal(QDialog& dialog)
{
    return runModal_ ? runModal_(dialog) : dialog.exec();
}

// Rebuilds the whole grid from the table. It must follow each change of the points, because the
// grid holds just texts and doesn't notice the change itself.
void TfmAddObject::fillGrid(int tank)
{
    QTableWidget* sg = grid(tank);
    // The rows may have moved, so an old index could point at another calibration point.
    selectedRow(tank) = -1;
    const QVector<CalibrationPoint>& points = *table(tank);
    const int n = int(points.size());
    // An empty table still shows one blank row. The blank items below wipe what row 0 held before;
    // with points present, the loop then replaces them, setItem() deleting the item it displaces.
    // Three points give rows numbered 1 to 3, none give one row without texts.
    sg->setRowCount(std::max(1, n));
    for (int c = 0; c < 3; ++c)
        sg->setItem(0, c, new QTableWidgetItem());
    for (int i = 0; i < n; ++i) {
        sg->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        sg->setItem(i, 1, new QTableWidgetItem(QString::number(points[i].raw)));
        sg->setItem(i, 2, new QTableWidgetItem(QString::number(points[i].litres)));
    }
    auto_size(sg);
    paintGrid(tank);
}

// Colours columns 1 and 2 and leaves the number column as it is. When the chosen row is -1 no row
// matches, so both columns turn white. Cells without an item are passed over.
void TfmAddObject::paintGrid(int tank)
{
    QTableWidget* sg = grid(tank);
    const int selected = selectedRow(tank);
    for (int r = 0; r < sg->rowCount(); ++r)
        for (int c = 1; c < 3; ++c)
            if (QTableWidgetItem* item = sg->item(r, c))
                item->setBackground(r == selected ? kCellSelected : kCellWhite);
}

void TfmAddObject::refresh_table()
{
    fillGrid(1);
}

void TfmAddObject::refresh_table2()
{
    fillGrid(2);
}

void TfmAddObject::clickCell(int tank, int row, int column)
{
    int& selected = selectedRow(tank);
    selected = -1;
    // The blank row of an empty table can be clicked but is no point, hence the check against the
    // table and not the grid. With three points, a click on row 1, column 2 chooses index 1; a
    // click on its number in column 0, or on the blank row, leaves nothing chosen.
    if (!table(tank)->isEmpty() && row >= 0 && row < table(tank)->size() && (column == 1 || column == 2))
        selected = row;
    paintGrid(tank);
}

// The tank's minimum, maximum and capacity must be whole numbers before a point is asked for,
// because they are passed on as the filter's limits. If one of them can't be read, the user gets
// the message for that tank and the table is left alone.
void TfmAddObject::addPoint(int tank)
{
    const bool one = tank == 1;
    QLineEdit* mn = one ? edMinFuel : edminfuel2;
    QLineEdit* mx = one ? edMaxFuel : edMaxFuel2;
    QLineEdit* cap = one ? edCapacity : edCapacity2;
    bool a = false, b = false, c = false;
    parseInt(mn->text(), &a);
    parseInt(mx->text(), &b);
    parseInt(cap->text(), &c);
    if (!a || !b || !c) {
        if (balloon_)
            balloon_->ask(restr(one ? 959 : 966), restr(one ? 960 : 967), BalloonKind::Error, BalloonButtons::Ok);
        return;
    }
    if (!host_)
        return;
    // An empty argument asks for a new point; editPoint() passes the present one instead. An empty
    // answer means that no point was given.
    const std::optional<CalibrationPoint> p = host_->calibrationPoint(std::nullopt);
    if (p)
        table(tank)->append(*p);
    // Runs with the limits as they are typed now, whether or not a point was added, so the grid is
    // refilled in both cases.
    filterCalibration(*table(tank), tankLimits(mn->text(), mx->text(), cap->text()));
    fillGrid(tank);
}

void TfmAddObject::editPoint(int tank)
{
    const int r = selectedRow(tank);
    QVector<CalibrationPoint>& points = *table(tank);
    // Nothing chosen is -1, so the button does nothing until a row has been clicked. Without a
    // host there is nobody to ask for the new values.
    if (r < 0 || r >= points.size() || !host_)
        return;
    const std::optional<CalibrationPoint> p = host_->calibrationPoint(points[r]);
    if (!p)
        return;
    // The point is replaced in its place, so the others keep their order. After the refill no row
    // is chosen, and a further edit needs a new click.
    points[r] = *p;
    fillGrid(tank);
}

void TfmAddObject::deletePoint(int tank)
{
    const int r = selectedRow(tank);
    QVector<CalibrationPoint>& points = *table(tank);
    if (r < 0 || r >= points.size())
        return;
    // The points after it move up by one and the refill renumbers them: deleting number 2 of 3
    // leaves 1 and 2. The choice is dropped as well, so a second press doesn't delete the next
    // point.
    points.removeAt(r);
    fillGrid(tank);
}

void TfmAddObject::btPointsClick()
{
    if (host_)
        host_->showFuelMessages();
}

// Paints the large picture for iconIndex over the plain background. It must be called after each
// change of iconIndex, which has to lie between 0 and kObjectPictureCount - 1. The composed image
// is kept in picture_, so picture() returns what the label shows.
void TfmAddObject::refresh_object_type()
{
    QImage img(kLargePictureSize, kLargePictureSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(kPictureBack);
    QPainter p(&img);
    p.drawImage(0, 0, objectPictureLarge(iconIndex));
    // The painter has to finish before the image is copied and made into a pixmap.
    p.end();
    picture_ = img;
    Image->setPixmap(QPixmap::fromImage(img));
}

QImage TfmAddObject::picture() const
{
    return picture_;
}

void TfmAddObject::AdvGlowButton1Click()
{
    // Goes round: from picture 0 back to the last one, kObjectPictureCount - 1.
    iconIndex = iconIndex <= 0 ? kObjectPictureCount - 1 : iconIndex - 1;
    refresh_object_type();
}

void TfmAddObject::AdvGlowButton2Click()
{
    // Goes round the other way: after the last picture comes 0.
    iconIndex = iconIndex >= kObjectPictureCount - 1 ? 0 : iconIndex + 1;
    refresh_object_type();
}

// Starts a read of the groups and returns before they are there; true means that an answer will
// come to groupsRead(). Until then the combo is empty. Without a database nothing is started and
// the list stays empty.
bool TfmAddObject::refresh_groups()
{
    cbGroups->clear();
    // A group still awaited for an earlier object must not be chosen for this one. A caller that
    // wants a group therefore sets wantedGroup_ after this call, as prepareEdit() does.
    wantedGroup_.reset();
    if (!db_)
        return false;
    ++groupReads_;
    // Remembers which showing of the dialog asked, so that groupsRead() reports a failure to that
    // one and not to a later one.
    groupsEpoch_ = epoch_;
    store_->readGroups(StoreTarget{db_->connection(), settings_ ? settings_->source() : kDefaultDataSource});
    return true;
}

void TfmAddObject::groupsRead(bool ok, const QVector<GroupRow>& groups, const QString& error)
{
    // Counts the reads still open and relies on one answer for each. With two open, the first
    // answer brings the count to 1 and is dropped; the second brings it to 0 and fills the list.
    if (--groupReads_ > 0)
        return;  // a later read answers with the list as it is now
    cbGroups->clear();
    if (ok)
        for (const GroupRow& g : groups)
            cbGroups->addItem(g.name, g.id);
    // Qt makes the first item added to an empty combo the current one. Taking that back leaves no
    // group chosen, so the user can't store the first group without having picked it.
    cbGroups->setCurrentIndex(-1);
    // The wish is emptied as it is used, so it counts for one list. If the list has no such id,
    // the combo stays without a choice.
    if (wantedGroup_)
        chooseGroup(*std::exchange(wantedGroup_, std::nullopt));
    // The list stays empty, so Apply refuses for want of a group and the
    // object's own group is never stored over with none.
    // Said only to the dialog that asked, while it still shows that object.
    if (!ok && balloon_ && groupsEpoch_ == epoch_ && !NestedWaits::givingUp())
        balloon_->ask(QString::fromUtf8(kTitleNotice), error, BalloonKind::Warning, BalloonButtons::Ok);
}

// The result is optional because currentData().toInt() gives 0 when nothing is chosen, which could
// not be told from a group whose id is 0.
std::optional<qint32> TfmAddObject::chosenGroup() const
{
    if (cbGroups->currentIndex() < 0)
        return std::nullopt;
    return cbGroups->currentData().toInt();
}

// For an id that isn't in the list findData() gives -1, and setting that index clears the choice,
// so false also means that no group is chosen now.
bool TfmAddObject::chooseGroup(qint32 id)
{
    const int i = cbGroups->findData(id);
    cbGroups->setCurrentIndex(i);
    return i >= 0;
}

void TfmAddObject::AdvGlowButton3Click()
{
    if (groupsDirectory_)
        runModal(*groupsDirectory_);
    // Read again however the directory was closed, since the groups may have been changed in it.
    refresh_groups();
}

void TfmAddObject::AdvGlowButton4Click()
{
    if (!descriptionEditor_)
        return;
    // The description's own markup is kept in the "source" property, and the browser shows it
    // turned into HTML. The editor and form() use the property, because the markup can't be got
    // back from the displayed text. Code that changes the description must set both, as the lines
    // below do.
    descriptionEditor_->mmText()->setPlainText(mmDescription->property("source").toString());
    if (runModal(*descriptionEditor_) != QDialog::Accepted)
        return;
    const QString text = descriptionEditor_->mmText()->toPlainText();
    mmDescription->setProperty("source", text);
    mmDescription->setHtml(toRichText(text));
}

// A button draws its text without reading tags, so the bold look comes from the font. The
// "caption" property holds the same reading with the tags around it.
void TfmAddObject::setProbegCaption(const QString& km)
{
    paProbeg->setText(km);
    QFont f = paProbeg->font();
    f.setBold(true);
    paProbeg->setFont(f);
    paProbeg->setProperty("caption", QStringLiteral("<b>") + km + QStringLiteral("</b>"));
}

void TfmAddObject::paProbegCaptionClick()
{
    mileageChanged = true;
    if (!host_)
        return;
    // The host works on the dialog's own odometer values, which form() later returns. The caption
    // is renewed from prkm2 when the host reports true.
    if (host_->editOdometer(odometer))
        setProbegCaption(odometer.prkm2);
}

void TfmAddObject::btCopyClick()
{
    // Remembers the object's id and not its values, so a paste takes the object as it is in the
    // list at that time. The prepare calls leave the id alone, which lets one object be copied and
    // then pasted into the next one shown.
    copySourceId = editedId;
}

// Fills the fields from the copied object and does nothing when none was copied or it is no longer
// in the list. The object number, device ID, password, group, type, picture and odometer of the
// object being edited stay as they are.
void TfmAddObject::btPasteClick()
{
    if (copySourceId <= 0 || !objects_)
        return;
    const int at = objects_->ind_from_id_obj(copySourceId);
    if (!objects_->valid(at))
        return;
    // A copy, so the values stay the same while refresh_f_level() below works on the same Objects.
    const obj s = objects_->allObjects[std::size_t(at)].obj;
    // The name gets a text put before it, so the pasted object doesn't bear quite the same name as
    // its source.
    edName->setText(restr(965) + s.name);
    edGos_Number->setText(s.gos_number);
    edCharge_Fuel->setText(numberText(s.charge_fuel));
    mmDescription->setProperty("source", s.description);
    mmDescription->setHtml(toRichText(s.description));
    edMaxSpeed->setText(QString::number(s.maxspeed));
    // Has to come first: it brings the copied object's details into objects_->sel, from which the
    // two grids and the idle fuel use below are read.
    refresh_f_level(*objects_, at);
    refresh_table();
    refresh_table2();
    edDigIn1->setText(s.input_names[0]);
    edDigIn2->setText(s.input_names[1]);
    edDigIn3->setText(s.input_names[2]);
    edCharge_FuelH->setText(numberText(okr2(2, objects_->sel.selIdleFuel)));
    edMinFuel->setText(QString::number(s.minfuel1));
    edMaxFuel->setText(QString::number(s.maxfuel1));
    edCapacity->setText(QString::number(s.capacity1));
    edFalseLevel->setText(QString::number(s.level_tolerance1));
    chTwoZonds->setChecked(s.two_tanks);
    edminfuel2->setText(QString::number(s.minfuel2));
    edMaxFuel2->setText(QString::number(s.maxfuel2));
    edCapacity2->setText(QString::number(s.capacity2));
    edFalseLevel2->setText(QString::number(s.level_tolerance2));
    edFServerHost->setText(s.fed_address);
    cbServer->setCurrentIndex(s.fed_protocol);
}

// Accepts at once when there is no number check. Otherwise it asks whether the number is taken,
// leaves the dialog open, and numberAnswered() finishes the work.
void TfmAddObject::TeButton1Click()
{
    // The checks in their fixed order; the dialog stays open with
    // everything typed, and the first field that does not hold is named.
    if (checkingNumber_)
        return;  // the number's answer decides
    // Refuses also while the groups are still being read, because the combo is empty until then.
    if (!chosenGroup())
        return refuse(cbGroups, QString::fromUtf8(kNoGroupText));
    if (edName->text().isEmpty())
        return refuse(edName, QString::fromUtf8(kNoNameText));
    bool ok = false;
    const qint64 n = parseInt(edid_obj->text(), &ok);
    // Read as 64 bits and then held to 1 to 2147483647, so the cast to qint32 below loses nothing:
    // 3000000000 is refused here and doesn't turn into a negative number.
    if (!ok || n <= 0 || n > std::numeric_limits<qint32>::max())
        return refuse(edid_obj, QString::fromUtf8(kBadNumberText));
    if (edGos_Number->text().isEmpty())
        return refuse(edGos_Number, QString::fromUtf8(kNoPlateText));
    if (edCharge_Fuel->text().isEmpty())
        return refuse(edCharge_Fuel, QString::fromUtf8(kNoFuelNormText));
    if (numberCheck_) {
        // The flag and the disabled button are set before the question, so an answer that comes at
        // once finds them in place and can undo them. Set afterwards, they would stay and Apply
        // would be blocked.
        checkingNumber_ = true;
        TeButton1->setEnabled(false);
        // The dialog may be deleted before the answer comes, and the guarded pointer is then null.
        // The epoch is copied now, so that the answer carries the showing it belongs to.
        numberCheck_->askNumber(qint32(n), [self = QPointer<TfmAddObject>(this), epoch = epoch_](
                                               bool taken, const QString& failure) {
            if (self)
                self->numberAnswered(epoch, taken, failure);
        });
        return;
    }
    unmarkAll();
    accept();
}

// The waiting state is ended first, also for an answer that comes too late; otherwise Apply would
// stay disabled for the next object. Then the epochs are compared: asked at 4 and closed
// meanwhile, the dialog is at 5 and the answer is dropped, so it can't accept a dialog that shows
// something else.
void TfmAddObject::numberAnswered(quint64 epoch, bool taken, const QString& failure)
{
    checkingNumber_ = false;
    TeButton1->setEnabled(true);
    if (epoch != epoch_ || NestedWaits::givingUp())
        return;  // closed, or another object shown, meanwhile
    if (!failure.isEmpty()) {
        // Not the number's fault: no field is marked.
        unmarkAll();
        if (balloon_)
            balloon_->ask(QString::fromUtf8(kTitleNotice), failure, BalloonKind::Warning, BalloonButtons::Ok);
        return;
    }
    if (taken)
        return refuse(edid_obj, QString::fromUtf8(ObjectStore::kNumberTakenText));
    unmarkAll();
    accept();
}

void TfmAddObject::TeButton2Click()
{
    reject();
}

void TfmAddObject::showEvent(QShowEvent* event)
{
    // The device type can be chosen when the data source is one with tables per object; without
    // settings it stays disabled.
    const bool six = settings_ && perObjectTables(settings_->source());
    cbType->setEnabled(six);
    lbType->setEnabled(six);
    // The flag tells form() about odometer clicks made since this showing began, so one left from
    // an earlier object must not carry over.
    mileageChanged = false;
    refresh_table();
    refresh_table2();
    refresh_object_type();
    QDialog::showEvent(event);
}

// QDialog's handler turns the window's own close button into reject(), so that way out also ends
// in done().
void TfmAddObject::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void TfmAddObject::done(int result)
{
    // Accepting, rejecting and closing the window all come through here, so answers still under
    // way become stale whichever way the dialog ends.
    ++epoch_;
    // FormClose: the fuel-sensor message list goes with the dialog.
    if (host_)
        host_->closeFuelMessages();
    QDialog::done(result);
}

// Fills the fields that are kept in the selection. Tank 1's minimum, maximum and capacity are not
// among them; prepareEdit() takes those from the object itself. The new iconIndex isn't drawn
// here, so the caller has to call refresh_object_type() afterwards.
void TfmAddObject::fillFromSelected(const SelectedObject& sel)
{
    edCharge_FuelH->setText(numberText(okr2(2, sel.selIdleFuel)));
    edFalseLevel->setText(QString::number(sel.selFuelJump1));
    edminfuel2->setText(QString::number(sel.selMinFuel2));
    edMaxFuel2->setText(QString::number(sel.selMaxFuel2));
    edCapacity2->setText(QString::number(sel.selCapacity2));
    edFalseLevel2->setText(QString::number(sel.selFuelJump2));
    edDigIn1->setText(sel.selInputNames[0]);
    edDigIn2->setText(sel.selInputNames[1]);
    edDigIn3->setText(sel.selInputNames[2]);
    iconIndex = std::clamp(int(sel.selIcon), 0, kObjectPictureCount - 1);
    chTwoZonds->setChecked(sel.selTwoTanks);
    // rbFilter has three entries; a stored preset of 7 picks the last one, where the bare index
    // would reach past the array. The picture above and the server type below are held to their
    // lists in the same way.
    rbFilter[std::clamp(int(sel.selObjFilterPreset), 0, 2)]->setChecked(true);
    edCount->setText(QString::number(sel.selRecordCounter));
    edDRT->setText(numberText(sel.selFuelCoef));
    edFServerHost->setText(sel.selServerAddress);
    cbServer->setCurrentIndex(std::clamp(int(sel.selServerType), 0, cbServer->count() - 1));
    chAlarm1Hour->setChecked(sel.selNoSatAlarm);
    edAlarmSec->setText(QString::number(sel.selNoSatSeconds));
}

// Sets up the form for a new object. The epoch is raised before the group read is started, because
// refresh_groups() notes it.
void TfmAddObject::prepareAdd(DataSource source)
{
    ++epoch_;
    editedId = 0;
    unmarkAll();
    refresh_groups();
    // These are the tables of the shared selection when one is set, so the points of the object
    // selected before are emptied there too.
    table(1)->clear();
    table(2)->clear();
    edid_obj->clear();
    edName->clear();
    edimei->clear();
    edImeis->clear();
    edGos_Number->clear();
    // A starting value, so Apply's check for a missing fuel use holds without typing. The number,
    // name and plate stay empty and must be filled in.
    edCharge_Fuel->setText(QStringLiteral("10"));
    mmDescription->setProperty("source", QString());
    mmDescription->clear();
    edMinFuel->setText(QStringLiteral("0"));
    edMaxFuel->setText(QStringLiteral("4095"));
    edCapacity->setText(QStringLiteral("40"));
    edFalseLevel->setText(QStringLiteral("5"));
    edminfuel2->setText(QStringLiteral("0"));
    edMaxFuel2->setText(QStringLiteral("4095"));
    edCapacity2->setText(QStringLiteral("40"));
    edFalseLevel2->setText(QStringLiteral("5"));
    chTwoZonds->setChecked(false);
    edMaxSpeed->setText(QStringLiteral("200"));
    edCharge_FuelH->setText(QStringLiteral("1"));
    edDigIn1->clear();
    edDigIn2->clear();
    edDigIn3->clear();
    // A source with tables per object starts with the second model in the list, other sources with
    // the first.
    cbType->setCurrentIndex(perObjectTables(source) ? 1 : 0);
    edPass->clear();
    rbFilter[0]->setChecked(true);
    edCount->setText(QStringLiteral("0"));
    edDRT->setText(QStringLiteral("1"));
    chAlarm1Hour->setChecked(false);
    edAlarmSec->setText(QStringLiteral("3600"));
    edFServerHost->clear();
    cbServer->setCurrentIndex(0);
    // A new object has no id yet; copying it would put 0 over the id remembered from an earlier
    // copy.
    btCopy->setEnabled(false);
    iconIndex = 0;
    setProbegCaption(QStringLiteral("0"));
    // Kept in step with the caption above, since form() reads these values and not the button's
    // text. The order is prtm1, prtm2, prkm1, prkm2.
    odometer = OdometerValues{0, 0, QStringLiteral("0"), QStringLiteral("0")};
    refresh_table();
    refresh_table2();
    refresh_object_type();
}

void TfmAddObject::prepareEdit(const obj& o, DataSource source)
{
    ++epoch_;
    editedId = o.id_obj;
    unmarkAll();
    // The group can't be chosen yet because the list is still on its way, so its id is left for
    // groupsRead(). It is set after the call, which clears it, and when no read was started there
    // is nothing to wait for.
    if (refresh_groups())
        wantedGroup_ = o.id_group;
    btCopy->setEnabled(true);
    edid_obj->setText(QString::number(o.id_obj));
    edName->setText(o.name);
    edimei->setText(shownImei(o.imei, source));
    edImeis->setText(o.imeis);
    edGos_Number->setText(o.gos_number);
    edCharge_Fuel->setText(numberText(o.charge_fuel));
    mmDescription->setProperty("source", o.description);
    mmDescription->setHtml(toRichText(o.description));
    edMaxSpeed->setText(QString::number(o.maxspeed));
    // The selection is brought to this object before fillFromSelected() and the grids read it. An
    // object that isn't in the list gives its own values instead, so the details of the one
    // selected before don't show through.
    if (objects_) {
        const int at = objects_->ind_from_id_obj(o.id_obj);
        if (objects_->valid(at))
            refresh_f_level(*objects_, at);
        else
            objects_->sel = selectedFrom(o);
    }
    edMinFuel->setText(QString::number(o.minfuel1));
    edMaxFuel->setText(QString::number(o.maxfuel1));
    edCapacity->setText(QString::number(o.capacity1));
    fillFromSelected(objects_ ? objects_->sel : selectedFrom(o));
    edPass->setText(o.pass);
    // A type number past the end of the list shows the last model: with five models, 9 gives index
    // 4.
    cbType->setCurrentIndex(std::clamp(int(o.type), 0, cbType->count() - 1));
    setProbegCaption(numberText(o.prkm2));
    odometer = OdometerValues{o.prtm1, o.prtm2, numberText(o.prkm1), numberText(o.prkm2)};
    refresh_table();
    refresh_table2();
    refresh_object_type();
}

// Collects the values and changes nothing. The numbers go out as typed; beyond what Apply has
// checked, a text may be empty or no number at all. The calibration points are not part of the
// form and stay in the tables that table() returns.
ObjectForm TfmAddObject::form() const
{
    ObjectForm f;
    f.groupId = chosenGroup();
    f.number = edid_obj->text();
    f.name = edName->text();
    f.imei = edimei->text();
    f.gosNumber = edGos_Number->text();
    f.chargeFuel = edCharge_Fuel->text();
    f.description = mmDescription->property("source").toString();
    f.minFuel1 = edMinFuel->text();
    f.maxFuel1 = edMaxFuel->text();
    f.capacity1 = edCapacity->text();
    f.tolerance1 = edFalseLevel->text();
    f.minFuel2 = edminfuel2->text();
    f.maxFuel2 = edMaxFuel2->text();
    f.capacity2 = edCapacity2->text();
    f.tolerance2 = edFalseLevel2->text();
    f.twoTanks = chTwoZonds->isChecked();
    f.maxSpeed = edMaxSpeed->text();
    f.idleFuel = edCharge_FuelH->text();
    f.inputNames = {edDigIn1->text(), edDigIn2->text(), edDigIn3->text()};
    f.type = cbType->currentIndex();
    f.pass = edPass->text();
    // One button of the group is checked, so the assignment happens once.
    for (int i = 0; i < 3; ++i)
        if (rbFilter[i]->isChecked())
            f.filterPreset = i;
    f.recCounter = edCount->text();
    f.drtCoef = edDRT->text();
    f.noSatAlarm = chAlarm1Hour->isChecked();
    f.noSatSeconds = edAlarmSec->text();
    f.fedAddress = edFServerHost->text();
    f.fedProtocol = cbServer->currentIndex();
    f.icon = iconIndex;
    // The four odometer values go along whether or not the flag is set.
    f.mileageChanged = mileageChanged;
    f.prtm1 = odometer.prtm1;
    f.prtm2 = odometer.prtm2;
    f.prkm1 = odometer.prkm1;
    f.prkm2 = odometer.prkm2;
    return f;
}

}  // namespace corvane
