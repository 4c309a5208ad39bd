/*
 * Shows one plan item read only and takes the moment it was completed. setup() has to run before
 * the dialog is used: it fills the fields and keeps the added time and the rounded odometer
 * reading, which the button check and probeg() rely on later. Moments are day counts, doubles
 * whose whole part is the day and whose fraction is the time of day. completion() joins the two
 * editors back into such a number for comparison with the added time.
 */
#include "monitor/windows/tfmplancomplete.h"

#include "shell/daycount.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

TfmPlanComplete::TfmPlanComplete(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPlanComplete"));
    setWindowTitle(QStringLiteral("Завершить событие"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    edTimes = edit("edTimes");
    edObj = edit("edObj");
    edDates = edit("edDates");
    edDistances = edit("edDistances");
    edProbeg = edit("edProbeg");
    chDate = new QCheckBox(QStringLiteral("Наступление события по дате:"), this);
    chDate->setObjectName(QStringLiteral("chDate"));
    // Disabled, so the user cannot change it; the tick only shows what setup() found in the item's
    // conditions.
    chDate->setEnabled(false);
    chKm = new QCheckBox(QStringLiteral("Наступление события по пробегу:"), this);
    chKm->setObjectName(QStringLiteral("chKm"));
    chKm->setEnabled(false);
    edDescriptions = new QPlainTextEdit(this);
    edDescriptions->setObjectName(QStringLiteral("edDescriptions"));
    edDescriptions->setReadOnly(true);
    dtComplete = new QDateEdit(this);
    dtComplete->setObjectName(QStringLiteral("dtComplete"));
    dtComplete->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtComplete->setCalendarPopup(true);
    tmComplete = new QTimeEdit(this);
    tmComplete->setObjectName(QStringLiteral("tmComplete"));
    tmComplete->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    form->addRow(QStringLiteral("Было добавлено:"), edTimes);
    form->addRow(QStringLiteral("Объект:"), edObj);
    form->addRow(chDate, edDates);
    form->addRow(chKm, edDistances);
    form->addRow(QStringLiteral("Описание события:"), edDescriptions);
    form->addRow(QStringLiteral("Пробег на время завершения, км:"), edProbeg);
    auto* when = new QHBoxLayout;
    when->addWidget(dtComplete);
    when->addWidget(tmComplete);
    auto* lbComplete = new QLabel(QStringLiteral("Время завершения:"), this);
    lbComplete->setObjectName(QStringLiteral("lbComplete"));
    form->addRow(lbComplete, when);
    top->addLayout(form);
    auto* buttons = new QHBoxLayout;
    TeButton151 = new QPushButton(QStringLiteral("Завершить"), this);
    TeButton151->setObjectName(QStringLiteral("TeButton151"));
    TeButton1 = new QPushButton(QStringLiteral("Отмена"), this);
    TeButton1->setObjectName(QStringLiteral("TeButton1"));
    buttons->addStretch();
    buttons->addWidget(TeButton151);
    buttons->addWidget(TeButton1);
    top->addLayout(buttons);
    // The result is dropped here: on a refused click the dialog just stays open.
    connect(TeButton151, &QPushButton::clicked, this, [this] { TeButton151Click(); });
    connect(TeButton1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmPlanComplete::setup(const PlanItem& item, const QString& objectText, double odometer, double now)
{
    added_ = item.times;
    // Rounded to whole kilometres, halves away from zero: 1234.5 becomes 1235. The field and
    // probeg() share this value.
    probeg_ = qint64(std::llround(odometer));
    edObj->setText(objectText);
    edDescriptions->setPlainText(item.descriptions);
    // Conditions 1 means by distance, 2 by date and 3 both, so 3 ticks both boxes and any other
    // value ticks neither.
    const bool km = item.conditions == 1 || item.conditions == 3;
    chKm->setChecked(km);
    edDistances->setText(km ? QString::number(item.distances) : QStringLiteral("0"));
    const bool date = item.conditions == 2 || item.conditions == 3;
    chDate->setChecked(date);
    // Without a date condition the field shows the start of the current day: floor turns 45000.75
    // into 45000.
    edDates->setText(planDateTimeText(date ? item.dates : std::floor(now)));
    edTimes->setText(planDateTimeText(item.times));
    edProbeg->setText(QString::number(probeg_));
    const QDateTime dt = fromDayCount(now);
    dtComplete->setDate(dt.date());
    tmComplete->setTime(dt.time());
}

// Adds the time as a fraction of a day to the day count of midnight: 06:00 is 21600000 ms, which
// adds 0.25. Midnight is built in UTC, so a daylight-saving change cannot shift it.
double TfmPlanComplete::completion() const
{
    return toDayCount(QDateTime(dtComplete->date(), QTime(0, 0), Qt::UTC))
        + tmComplete->time().msecsSinceStartOfDay() / 86400000.0;
}

bool TfmPlanComplete::TeButton151Click()
{
    // An equal moment is refused too: with 45000.5 as the added time, 12:00:00 on that day fails
    // and 12:00:01 passes.
    if (!(completion() > added_))
        return false;
    accept();
    return true;
}

}  // namespace corvane
