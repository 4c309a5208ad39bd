/*
 * Shows the settings of the maintenance tasks and writes the edited values back. The constructor
 * builds one row of controls per task, and the row index t doubles as the PlannerTask value, so
 * captions, controls and settings are matched by position. Each show runs load(), which copies the
 * settings into the controls through the pointers from plannerTaskRows(); "Применить" runs
 * apply(), which writes through the same kind of pointers. Without settings both return at once
 * and the controls keep what they hold.
 */
#include "data/windows/tfmcalendar.h"

#include "data/maintenance_planner.h"
#include "shell/daycount.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {
namespace {

// The order must follow the PlannerTask values, since load() and apply() cast the row index to
// that type.
const char* const kTaskCaptions[TfmCalendar::kTasks] = {
    "Резервное копирование БД", "Чистка БД от устаревших записей", "Оптимизация базы данных",
    "Расчет контрольных точек по", "Расчет пробега активных объектов"};

QDateTime dateTimeOf(double dayCount)
{
    return fromDayCount(dayCount);
}

}  // namespace

TfmCalendar::TfmCalendar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCalendar"));
    setWindowTitle(QStringLiteral("Календарь событий"));
    auto* column = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("Планировщик сервисных событий программы"), this);
    header->setObjectName(QStringLiteral("lbHeader"));
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    column->addWidget(header);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    const char* const heads[] = {"Операция", "Последний раз выполнялось", "Периодичность", "Другой период (мин)"};
    const char* const headNames[] = {"lbOperation", "lbLastRun", "lbPeriod", "lbMinutes"};
    const int headColumns[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(heads[i]), this);
        label->setObjectName(QString::fromLatin1(headNames[i]));
        // The last run takes two fields, date in column 1 and time in column 2, so its heading
        // spans both.
        grid->addWidget(label, 0, headColumns[i], 1, i == 1 ? 2 : 1);
    }
    for (int t = 0; t < kTasks; ++t) {
        const QString n = QString::number(t + 1);
        const int row = t + 1;
        chOper[t] = new QCheckBox(QString::fromUtf8(kTaskCaptions[t]), this);
        chOper[t]->setObjectName(QStringLiteral("chOper") + n);
        // A check box does not wrap its text, so the rest of this caption goes into a label under
        // it.
        if (t == 3) {
            auto* box = new QVBoxLayout;
            box->setSpacing(0);
            box->addWidget(chOper[t]);
            auto* second = new QLabel(QStringLiteral("справочнику населенных пунктов"), this);
            second->setObjectName(QStringLiteral("lbOper4"));
            box->addWidget(second);
            grid->addLayout(box, row, 0);
        } else {
            grid->addWidget(chOper[t], row, 0);
        }
        dtOper[t] = new QDateEdit(this);
        dtOper[t]->setObjectName(QStringLiteral("dtOper") + n);
        dtOper[t]->setCalendarPopup(true);
        dtOper[t]->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // A task that never ran has day 0 as its last run: its date is the
        // field's least one, shown blank rather than as 30.12.1899.
        dtOper[t]->setMinimumDate(dateTimeOf(0).date());
        // An empty text would switch the special value off, hence the single space.
        dtOper[t]->setSpecialValueText(QStringLiteral(" "));
        grid->addWidget(dtOper[t], row, 1);
        tmOper[t] = new QTimeEdit(this);
        tmOper[t]->setObjectName(QStringLiteral("tmOper") + n);
        tmOper[t]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        grid->addWidget(tmOper[t], row, 2);
        cbOper[t] = new QComboBox(this);
        cbOper[t]->setObjectName(QStringLiteral("cbOper") + n);
        cbOper[t]->addItems({QStringLiteral("Каждый час"), QStringLiteral("Каждый день"),
                             QStringLiteral("Каждую неделю"), QStringLiteral("Каждый месяц"),
                             QStringLiteral("Другое")});
        // Set before the signals are connected, so this does not reach refreshEnabled().
        cbOper[t]->setCurrentIndex(1);
        grid->addWidget(cbOper[t], row, 3);
        spOper[t] = new QSpinBox(this);
        spOper[t]->setObjectName(QStringLiteral("spOper") + n);
        spOper[t]->setRange(10, 1000000);
        spOper[t]->setValue(60);
        grid->addWidget(spOper[t], row, 4);
        connect(chOper[t], &QCheckBox::toggled, this, [this, t] { refreshEnabled(t); });
        connect(cbOper[t], &QComboBox::currentIndexChanged, this, [this, t] { refreshEnabled(t); });
    }
    chShutdown = new QCheckBox(
        QStringLiteral("Завершить работу компьютера по окончании выполнения запланированных операций"), this);
    chShutdown->setObjectName(QStringLiteral("chShutdown"));
    column->addWidget(chShutdown);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AdvGlowButton2 = new QPushButton(QStringLiteral("Применить"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton1 = new QPushButton(QStringLiteral("Закрыть"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    buttons->addWidget(AdvGlowButton2);
    buttons->addWidget(AdvGlowButton1);
    column->addLayout(buttons);
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] {
        // The settings must be written before accept() ends the dialog, so that a caller acting on
        // OK finds the new values.
        apply();
        accept();
    });
    connect(AdvGlowButton1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmCalendar::showEvent(QShowEvent* event)
{
    // "Закрыть" leaves the edited values in the controls; loading on show replaces them with the
    // stored ones.
    load();
    QDialog::showEvent(event);
}

void TfmCalendar::refreshEnabled(int t)
{
    const bool on = chOper[t]->isChecked();
    dtOper[t]->setEnabled(on);
    tmOper[t]->setEnabled(on);
    cbOper[t]->setEnabled(on);
    // Index 4 is "Другое", the one kind whose length comes from the minutes field.
    spOper[t]->setEnabled(on && cbOper[t]->currentIndex() == 4);
}

void TfmCalendar::load()
{
    if (!settings_)
        return;
    for (int t = 0; t < kTasks; ++t) {
        const PlannerTaskRows rows = plannerTaskRows(*settings_, PlannerTask(t));
        chOper[t]->setChecked(*rows.on);
        const QDateTime last = dateTimeOf(*rows.lastRun);
        dtOper[t]->setDate(last.date());
        tmOper[t]->setTime(last.time());
        // A stored kind above 4 has no entry in the list and is shown as 1, "Каждый день"; a
        // stored 7 therefore becomes 1 once applied.
        cbOper[t]->setCurrentIndex(*rows.period <= 4 ? int(*rows.period) : 1);
        // The spin box clamps to its range: stored minutes of 5 show as 10, and apply() then
        // stores 10.
        spOper[t]->setValue(*rows.minutes);
        // The signals fire only on a change, so a row whose switch was already off would otherwise
        // keep its fields enabled on the first load.
        refreshEnabled(t);
    }
    chShutdown->setChecked(settings_->shutdownAfterTasks);
}

void TfmCalendar::apply()
{
    if (!settings_)
        return;
    // Rows that are switched off are written too, so a task keeps its last run and period while
    // disabled.
    for (int t = 0; t < kTasks; ++t) {
        const PlannerTaskRows rows = plannerTaskRows(*settings_, PlannerTask(t));
        *rows.on = chOper[t]->isChecked();
        // The day count is the date at midnight plus the time as a fraction of a day: 18:00:00
        // adds 0.75. Milliseconds are passed as 0, so the stored value is in whole seconds.
        const QTime time = tmOper[t]->time();
        *rows.lastRun = toDayCount(QDateTime(dtOper[t]->date(), QTime(0, 0)))
                        + EncodeTime(time.hour(), time.minute(), time.second(), 0);
        *rows.period = quint8(cbOper[t]->currentIndex());
        *rows.minutes = spOper[t]->value();
    }
    settings_->shutdownAfterTasks = chShutdown->isChecked();
}

}  // namespace corvane
