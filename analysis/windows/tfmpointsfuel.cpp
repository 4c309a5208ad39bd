/*
 * Lists the fuel messages of the host's current object for the period in the pickers. Showing the
 * dialog copies the host's period into the pickers and calls refresh_table, which starts a read in
 * store_ and leaves its ticket with read_. The answer comes back later through answered, which
 * drops outdated tickets, sorts a copy of the rows and has fill write them to the grid. The sort
 * controls run the same read again, so refresh_table is the common entry for all changes.
 */
#include "analysis/windows/tfmpointsfuel.h"

#include "shell/windows/named_widget.h"

#include "shell/daycount.h"
#include "shell/grid_sizing.h"
#include "shell/language_headers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

TfmPointsFuel::TfmPointsFuel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPointsFuel"));
    setWindowTitle(QStringLiteral("Сообщения с датчика уровня топлива"));
    resize(720, 480);
    auto* column = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    lbPeriod = named(new QLabel(QStringLiteral("Период:"), this), "lbPeriod");
    dt1 = named(new QDateEdit(this), "dt1");
    tm1 = named(new QTimeEdit(this), "tm1");
    dt2 = named(new QDateEdit(this), "dt2");
    tm2 = named(new QTimeEdit(this), "tm2");
    for (QDateEdit* d : {dt1, dt2}) {
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {tm1, tm2})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    top->addWidget(lbPeriod, 0, 0);
    top->addWidget(dt1, 0, 1);
    top->addWidget(tm1, 0, 2);
    top->addWidget(dt2, 1, 1);
    top->addWidget(tm2, 1, 2);

    lbSort = named(new QLabel(QStringLiteral("Сортировка сообщений:"), this), "lbSort");
    chUp = named(new QCheckBox(QStringLiteral("По возрастанию"), this), "chUp");
    chDown = named(new QCheckBox(QStringLiteral("По убыванию"), this), "chDown");
    chUp->setProperty("Tag", 0);
    chDown->setProperty("Tag", 1);
    rb1 = named(new QRadioButton(QStringLiteral("По первому баку"), this), "rb1");
    rb2 = named(new QRadioButton(QStringLiteral("По второму баку"), this), "rb2");
    // One tank is chosen from the start, so answered can always tell which to sort by. Both
    // buttons stay disabled until chDownClick sees a sort direction checked.
    rb1->setChecked(true);
    rb1->setEnabled(false);
    rb2->setEnabled(false);
    top->addWidget(lbSort, 0, 3);
    top->addWidget(chUp, 0, 4);
    top->addWidget(chDown, 1, 4);
    top->addWidget(rb1, 0, 5);
    top->addWidget(rb2, 1, 5);
    top->setColumnStretch(6, 1);
    column->addLayout(top);

    sgTable = named(new QTableWidget(0, 5, this), "sgTable");
    sgTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTable->verticalHeader()->hide();
    sgTable->verticalHeader()->setDefaultSectionSize(18);
    // FormCreate: the headings, the columns fitted.
    sgTable->setHorizontalHeaderLabels(gridHeaderTexts(QStringLiteral("fmPointsFuel.sgTable")));
    sgTable->setRowCount(1);
    auto_size(sgTable);
    column->addWidget(sgTable, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btRefresh = named(new QPushButton(QStringLiteral("Обновить"), this), "btRefresh");
    btClose = named(new QPushButton(QStringLiteral("Закрыть"), this), "btClose");
    buttons->addWidget(btRefresh);
    buttons->addWidget(btClose);
    column->addLayout(buttons);

    connect(btRefresh, &QPushButton::clicked, this, [this] { refresh_table(); });
    connect(btClose, &QPushButton::clicked, this, [this] { btCloseClick(); });
    read_.setControl(btRefresh);
    // clicked is emitted for the user's clicks and not for setChecked, so unchecking the other box
    // in the handler does not start a second read.
    connect(chUp, &QCheckBox::clicked, this, [this] { chDownClick(chUp); });
    connect(chDown, &QCheckBox::clicked, this, [this] { chDownClick(chDown); });
    connect(rb1, &QRadioButton::clicked, this, [this] { refresh_table(); });
    connect(rb2, &QRadioButton::clicked, this, [this] { refresh_table(); });
    connect(&store_, &FuelMessageStore::messagesRead, this,
            [this](quint64 ticket, const std::vector<rcc>& rows, const QString&) { answered(ticket, rows); });
}

// Dates become whole day counts and times fractions of a day: 12:00:00 is 43200000 / 86400000 =
// 0.5.
ReportPeriod TfmPointsFuel::period() const
{
    const auto days = [](const QDateEdit* e) { return toDayCount(QDateTime(e->date(), QTime(0, 0))); };
    const auto fraction = [](const QTimeEdit* e) { return e->time().msecsSinceStartOfDay() / 86400000.0; };
    return {days(dt1), fraction(tm1), days(dt2), fraction(tm2)};
}

// The date pickers use only the whole days and the time pickers only the fraction, so a full
// moment passed in either place still shows correctly. The clamp matters just below midnight: a
// fraction of 0.999999999 rounds to 86400000 ms, which is no valid QTime, and becomes
// 23:59:59.999.
void TfmPointsFuel::setPeriod(const ReportPeriod& p)
{
    const auto setDate = [](QDateEdit* e, double t) { e->setDate(fromDayCount(std::floor(t)).date()); };
    const auto setTime = [](QTimeEdit* e, double t) {
        const double f = t - std::floor(t);
        e->setTime(QTime::fromMSecsSinceStartOfDay(
            int(std::clamp<qint64>(std::llround(f * 86400000.0), 0, 86399999))));
    };
    setDate(dt1, p.date1);
    setTime(tm1, p.time1);
    setDate(dt2, p.date2);
    setTime(tm2, p.time2);
}

void TfmPointsFuel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising; they
    // must not overwrite the period the user has picked.
    if (!event->spontaneous())
        FormShow();
}

void TfmPointsFuel::hideEvent(QHideEvent* event)
{
    // Closed: the read awaited is not shown when it answers.
    if (!event->spontaneous())
        read_.drop();
    QDialog::hideEvent(event);
}

void TfmPointsFuel::FormShow()
{
    if (host_)
        setPeriod(host_->mainPeriod());
    refresh_table();
}

void TfmPointsFuel::refresh_table()
{
    const qint32 id = host_ ? host_->currentObjectId() : 0;
    if (host_ && id != 0) {
        // The bounds: the pickers' moments plus tzOffset (stored time). A
        // failed read lists nothing.
        const ReportPeriod p = period();
        // The offset is in days like the moments it is added to: 0.125 moves both bounds by three
        // hours. It is also handed to the read itself.
        const double tz = host_->tzOffset();
        read_.await(store_.read(host_->fuelMessagesConnection(), host_->dataSource(), id, startMoment(p) + tz,
                                endMoment(p) + tz, tz));
        return;
    }
    // Without an object any pending read is given up and the table is emptied through the normal
    // path. This relies on read_ accepting ticket 0 while nothing is awaited.
    read_.drop();
    answered(0, {});
}

void TfmPointsFuel::answered(quint64 ticket, const std::vector<rcc>& rows)
{
    // An answer to an earlier request, or one that arrives after the dialog was hidden, must not
    // replace the current rows.
    if (!read_.take(ticket))
        return;
    rows_ = rows;
    FuelSortOrder order = FuelSortOrder::None;
    if (chUp->isChecked())
        order = FuelSortOrder::Ascending;
    else if (chDown->isChecked())
        order = FuelSortOrder::Descending;
    sortFuelRows(rows_, order, rb2->isChecked() ? 2 : 1);
    fill();
}

void TfmPointsFuel::fill()
{
    // Needed because the row count never falls below one: an empty result would otherwise leave
    // the old first row on display.
    sgTable->clearContents();
    sgTable->setRowCount(std::max<int>(1, int(rows_.size())));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const QStringList cells = rccCells(rows_[size_t(r)]);
        for (int c = 0; c < cells.size(); ++c)
            sgTable->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    auto_size(sgTable);
}

void TfmPointsFuel::chDownClick(QCheckBox* clicked)
{
    if (inClick_)
        return;
    inClick_ = true;
    // With chUp checked, a click on chDown clears chUp and sorting stays on. A click that unchecks
    // the active box leaves both clear, which disables the tank buttons and gives
    // FuelSortOrder::None.
    QCheckBox* other = clicked == chUp ? chDown : chUp;
    if (clicked->isChecked())
        other->setChecked(false);
    const bool sorting = chUp->isChecked() || chDown->isChecked();
    rb1->setEnabled(sorting);
    rb2->setEnabled(sorting);
    inClick_ = false;
    // The rows are read again instead of sorted in place, since rows_ no longer holds the order in
    // which they arrived.
    refresh_table();
}

}  // namespace corvane
