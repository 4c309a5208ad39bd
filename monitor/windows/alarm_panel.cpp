/*
 * Shows the alarms of an AlarmList and hands the user's filter and commands back to it.
 * AlarmListModel keeps no copy of the rows: it reads them from the list on demand and turns the
 * list's signals into a model reset or an update of one row. Filter values travel both ways, from
 * the list to the controls in showFilter and back in takeFilter, which runs before the list is
 * refreshed or acknowledged as a whole. Both classes hold the AlarmList by reference, so it must
 * outlive the panel.
 */
#include "monitor/windows/alarm_panel.h"

#include "monitor/alarm_codes.h"
#include "monitor/alarm_list.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/language_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Joins a date edit and a time edit into one day count, the form the filter's bounds have. The
// QDateTime built here is in local time.
double fromEdits(const QDateEdit* date, const QTimeEdit* time)
{
    return toDayCount(QDateTime(date->date(), time->time()));
}

// The reverse of fromEdits. Nothing in the panel is connected to the edits' change signals, so
// filling them from code starts no refresh.
void toEdits(double t, QDateEdit* date, QTimeEdit* time)
{
    const QDateTime dt = fromDayCount(t);
    date->setDate(dt.date());
    time->setTime(dt.time());
}

}  // namespace

AlarmListModel::AlarmListModel(AlarmList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list),
      headers_{QStringLiteral("Объект"), QStringLiteral("Дата, время"), QStringLiteral("Сообщение"),
               QStringLiteral("Квитировано")}
{
    // A reset makes the view drop its selection: after it selectedRow gives -1 until the user
    // picks a row again.
    connect(&list_, &AlarmList::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // One row is announced over its whole width, because an acknowledgement changes the colours of
    // every cell, not just the last text. The selection survives this.
    connect(&list_, &AlarmList::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int AlarmListModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent must get 0 here.
    return parent.isValid() ? 0 : int(list_.rows().size());
}

int AlarmListModel::columnCount(const QModelIndex& parent) const
{
    // The four columns are also counted in headers_, in the cases of data and in the widths of
    // buildList; a new column has to be added in all of them.
    return parent.isValid() ? 0 : 4;
}

QVariant AlarmListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the list as it is now, since an index may date from before the
    // list got shorter.
    if (!index.isValid() || index.row() >= list_.rows().size())
        return QVariant();
    const AlarmRow& r = list_.rows()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return QString::number(r.idObj);
        case 1: return r.when;
        case 2: return r.messageText;
        default: return r.ackText;
        }
    case Qt::BackgroundRole:
        // This test goes before the banding, so an unacknowledged row is red whether its number is
        // odd or even; ForegroundRole turns its text white on the same condition.
        if (!r.acked)
            return QColor(Qt::red);
        // Rows count from 0: rows 1 and 3 are tinted, 0 and 2 white. The header's $FAE8D4 has its
        // blue byte first, which gives D4, E8, FA in the red, green, blue order used here.
        return index.row() % 2 ? QColor(0xD4, 0xE8, 0xFA) : QColor(Qt::white);
    case Qt::ForegroundRole:
        return r.acked ? QColor(Qt::black) : QColor(Qt::white);
    default:
        return QVariant();
    }
}

QVariant AlarmListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section >= 0 && section < headers_.size() ? QVariant(headers_[section]) : QVariant();
}

bool AlarmListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // EditRole is accepted as well because it is the default role of
    // QAbstractItemModel::setHeaderData; a caller going through the base class without naming a
    // role sends it.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
        || section >= headers_.size())
        return false;
    headers_[section] = value.toString();
    // Without this signal the header view would go on showing the old caption.
    emit headerDataChanged(orientation, section, section);
    return true;
}

AlarmPanel::AlarmPanel(AlarmList& list, QWidget* parent)
    : QWidget(parent), list_(list), model_(new AlarmListModel(list, this))
{
    setObjectName(QStringLiteral("AlarmPanel"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);

    // The order matters: connectControls and showFilter use the controls through their pointers,
    // which are null until the two build methods have run.
    buildFilterBox(top);
    buildList(top);
    connectControls();
    showFilter();
}

// The acknowledged-messages switch and its kind and period filter.
void AlarmPanel::buildFilterBox(QVBoxLayout* top)
{
    chgrKvit = new QCheckBox(QStringLiteral(" Квитированные сообщения"), this);
    chgrKvit->setObjectName(QStringLiteral("chgrKvit"));
    // A starting state only; showFilter replaces it with the filter's value at the end of the
    // constructor.
    chgrKvit->setChecked(true);
    top->addWidget(chgrKvit);
    grKvit = new QGroupBox(this);
    grKvit->setObjectName(QStringLiteral("grKvit"));
    auto* g = new QGridLayout(grKvit);
    lbMessageKind = new QLabel(QStringLiteral("Выберите тип и интервал времени сообщений:"), grKvit);
    lbMessageKind->setObjectName(QStringLiteral("lbMessageKind"));
    g->addWidget(lbMessageKind, 0, 0, 1, 4);
    cbMessage = new QComboBox(grKvit);
    cbMessage->setObjectName(QStringLiteral("cbMessage"));
    cbMessage->addItem(QStringLiteral("Все сообщения"));
    // The item order carries meaning, since takeFilter stores the bare index: 0 is all messages,
    // and index n stands for the n-th code of kAlarmCodes, so 1 is the first one.
    for (int code : kAlarmCodes)
        cbMessage->addItem(alarmText(code));
    g->addWidget(cbMessage, 1, 0, 1, 4);

    auto makeTool = [this](const char* name, const QString& hint) {
        auto* b = new QToolButton(grKvit);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setText(QStringLiteral("…"));
        return b;
    };
    dt1 = new QDateEdit(grKvit);
    dt1->setObjectName(QStringLiteral("dt1"));
    tm1 = new QTimeEdit(grKvit);
    tm1->setObjectName(QStringLiteral("tm1"));
    tm1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dt2 = new QDateEdit(grKvit);
    dt2->setObjectName(QStringLiteral("dt2"));
    tm2 = new QTimeEdit(grKvit);
    tm2->setObjectName(QStringLiteral("tm2"));
    tm2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QDateEdit* d : {dt1, dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    btd1 = makeTool("btd1", QStringLiteral("Установить текущую дату"));
    btd2 = makeTool("btd2", QStringLiteral("Установить текущую дату"));
    btT1 = makeTool("btT1", QStringLiteral("Установить начальное время"));
    btt2 = makeTool("btt2", QStringLiteral("Установить конечное время"));
    g->addWidget(dt1, 2, 0);
    g->addWidget(btd1, 2, 1);
    g->addWidget(tm1, 2, 2);
    g->addWidget(btT1, 2, 3);
    g->addWidget(dt2, 3, 0);
    g->addWidget(btd2, 3, 1);
    g->addWidget(tm2, 3, 2);
    g->addWidget(btt2, 3, 3);
    top->addWidget(grKvit);

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    // The menus and the today buttons change the edits only. The list learns the new period when
    // takeFilter next runs, for example on a refresh.
    pm1->addAction(QStringLiteral("Начало суток"), this, [this] { tm1->setTime(QTime(0, 0)); });
    pm1->addAction(QStringLiteral("Текущее время"), this, [this] { tm1->setTime(QTime::currentTime()); });
    pm2 = new QMenu(this);
    pm2->setObjectName(QStringLiteral("pm2"));
    pm2->addAction(QStringLiteral("Конец суток"), this, [this] { tm2->setTime(QTime(23, 59, 59)); });
    pm2->addAction(QStringLiteral("Текущее время"), this, [this] { tm2->setTime(QTime::currentTime()); });
    connect(btd1, &QToolButton::clicked, this, [this] { dt1->setDate(QDate::currentDate()); });
    connect(btd2, &QToolButton::clicked, this, [this] { dt2->setDate(QDate::currentDate()); });
    // The menu opens just under the button: 6 pixels in from its left edge and one button height
    // down, converted to screen coordinates as popup expects.
    connect(btT1, &QToolButton::clicked, this,
            [this] { pm1->popup(btT1->mapToGlobal(QPoint(6, btT1->height()))); });
    connect(btt2, &QToolButton::clicked, this,
            [this] { pm2->popup(btt2->mapToGlobal(QPoint(6, btt2->height()))); });
}

// The totals, the buttons and the list.
void AlarmPanel::buildList(QVBoxLayout* top)
{
    lbAlarm = new QLabel(this);
    lbAlarm->setObjectName(QStringLiteral("lbAlarm"));
    top->addWidget(lbAlarm);

    // Each call also appends its button to the layout, so the order of the calls below is the
    // order on the screen.
    auto makeButton = [this, top](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        top->addWidget(b);
        return b;
    };
    AdvGlowButton22 = makeButton("AdvGlowButton22", QStringLiteral("Квитировать выбранное сообщение"));
    AdvGlowButton23 = makeButton("AdvGlowButton23", QStringLiteral("Квитировать все сообщения"));
    AdvGlowButton27 = makeButton("AdvGlowButton27", QStringLiteral("Обновить список"));
    AdvGlowButton8 = makeButton("AdvGlowButton8", QStringLiteral("Перейти к точке"));
    btSound = new QToolButton(this);
    btSound->setObjectName(QStringLiteral("btSound"));
    btSound->setToolTip(QStringLiteral("Включение/выключение звука"));
    btSound->setCheckable(true);
    top->addWidget(btSound);

    lvAlarm = new QTableView(this);
    lvAlarm->setObjectName(QStringLiteral("lvAlarm"));
    lvAlarm->setModel(model_);
    lvAlarm->setProperty(kModelHeaderProperty, true);  // the column captions are window texts
    // selectedRow relies on both settings: selectedRows reports only rows selected in all their
    // columns, and single selection leaves at most one of them.
    lvAlarm->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvAlarm->setSelectionMode(QAbstractItemView::SingleSelection);
    lvAlarm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvAlarm->verticalHeader()->hide();
    const int widths[] = {58, 120, 195, 210};
    for (int i = 0; i < 4; ++i)
        lvAlarm->setColumnWidth(i, widths[i]);
    // The stretch factor of 1 gives the spare height of the panel to the list; the widgets above
    // it have none.
    top->addWidget(lvAlarm, 1);
}

void AlarmPanel::connectControls()
{
    connect(AdvGlowButton22, &QPushButton::clicked, this, &AlarmPanel::AdvGlowButton22Click);
    connect(AdvGlowButton23, &QPushButton::clicked, this, &AlarmPanel::AdvGlowButton23Click);
    connect(AdvGlowButton27, &QPushButton::clicked, this, &AlarmPanel::AdvGlowButton27Click);
    connect(AdvGlowButton8, &QPushButton::clicked, this, &AlarmPanel::AdvGlowButton8Click);
    // A click in the list works like the button: the press has already selected the row, so the
    // handler finds it through selectedRow.
    connect(lvAlarm, &QTableView::clicked, this, &AlarmPanel::AdvGlowButton22Click);
    connect(lvAlarm, &QTableView::doubleClicked, this, &AlarmPanel::AdvGlowButton22Click);
    // It is clicked and not toggled, because clicked comes only from the user: showFilter can then
    // set the box without starting a refresh.
    connect(chgrKvit, &QCheckBox::clicked, this, &AlarmPanel::chgrKvitClick);
    connect(btSound, &QToolButton::clicked, this, [this](bool on) {
        setSoundOn(on);
        emit soundSwitched(on);
    });
    connect(&list_, &AlarmList::changed, this, &AlarmPanel::showTotals);
    // The totals are composed of named texts: composed again in the new
    // language. Until the first refresh they are not shown.
    connect(&Language::instance(), &Language::languageChanged, this, [this] {
        if (!lbAlarm->text().isEmpty())
            showTotals();
    });
}

// Call it after the list's filter was changed from outside, or the next takeFilter writes the old
// values of the controls over it. The kind chosen in cbMessage is left as it stands.
void AlarmPanel::showFilter()
{
    toEdits(list_.filter.start, dt1, tm1);
    toEdits(list_.filter.end, dt2, tm2);
    chgrKvit->setChecked(list_.filter.showAcked);
    grKvit->setEnabled(list_.filter.showAcked);
}

void AlarmPanel::takeFilter()
{
    list_.filter.showAcked = chgrKvit->isChecked();
    // A combo box without a current item reports -1; it is stored as 0, all messages.
    list_.filter.typeIndex = std::max(0, cbMessage->currentIndex());
    list_.filter.start = fromEdits(dt1, tm1);
    list_.filter.end = fromEdits(dt2, tm2);
}

// Shows the state without emitting soundSwitched, so the owner can call it to set the button and
// gets no signal back. Only the click handler emits.
void AlarmPanel::setSoundOn(bool on)
{
    btSound->setChecked(on);
    btSound->setText(on ? QStringLiteral("♪") : QStringLiteral("×"));
}

void AlarmPanel::showTotals()
{
    lbAlarm->setText(list_.totalsText());
}

// The view shows model_ directly, with no sorting proxy between them, so the view's row number is
// also the index into list_.rows(). Gives -1 when nothing is selected.
int AlarmPanel::selectedRow() const
{
    const QModelIndexList rows = lvAlarm->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void AlarmPanel::AdvGlowButton22Click()
{
    const int row = selectedRow();
    if (row >= 0)
        list_.acknowledgeRow(row);
}

void AlarmPanel::AdvGlowButton23Click()
{
    // The controls are read first so that the list finds the filter as the user sees it, even if
    // no refresh followed the last edit.
    takeFilter();
    list_.acknowledgeAll();
}

void AlarmPanel::AdvGlowButton27Click()
{
    takeFilter();
    list_.refresh_alarm();
}

void AlarmPanel::AdvGlowButton8Click()
{
    // With nothing selected, -1 is passed on unchecked, so alarmPoint has to accept it; found()
    // then decides whether the map is asked to move.
    const AlarmPlace p = list_.alarmPoint(selectedRow());
    if (p.found())
        emit pointChosen(p.lon, p.lat);
}

void AlarmPanel::chgrKvitClick()
{
    // Disabling the box only blocks input: its controls keep their values, and takeFilter still
    // reads the kind and period from them.
    grKvit->setEnabled(chgrKvit->isChecked());
    takeFilter();
    list_.refresh_alarm();
}

}  // namespace corvane
