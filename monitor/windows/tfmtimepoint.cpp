/*
 * Asks for one moment through a date picker and a time picker. When the dialog is shown,
 * showEvent() fills both through setNow(); the user may change them, and value() joins them into a
 * day count again. Nothing is stored apart from the pickers, so the caller reads value() while the
 * dialog still exists.
 */
#include "monitor/windows/tfmtimepoint.h"

#include "monitor/windows/schedule_time_fields.h"
#include "shell/windows/dialog_buttons.h"
#include "shell/daycount.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace corvane {

TfmTimePoint::TfmTimePoint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTimePoint"));
    setWindowTitle(QStringLiteral("Время прохождения точки"));
    auto* top = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Задайте время прохождения точки:"), this);
    label->setObjectName(QStringLiteral("lbTime"));
    top->addWidget(label);
    auto* row = new QHBoxLayout;
    dtDate = scheduleDateEdit(this);
    dtTime = scheduleTimeEdit(this);
    row->addWidget(dtDate);
    row->addWidget(dtTime);
    top->addLayout(row);
    std::tie(btOk, btCancel)
        = addDialogButtons(this, top, "btOk", QStringLiteral("OK"), "btCancel", QStringLiteral("Отмена"), false);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmTimePoint::setNow(double now)
{
    const QDateTime dt = fromDayCount(now);
    dtDate->setDate(dt.date());
    dtTime->setTime(dt.time());
}

double TfmTimePoint::value() const
{
    // Read as UTC, which keeps the picked digits free of the local zone's offset and
    // daylight-saving jumps.
    return toDayCount(QDateTime(dtDate->date(), dtTime->time(), Qt::UTC));
}

void TfmTimePoint::showEvent(QShowEvent* event)
{
    // Comes with the show event, so a moment given to setNow() before the dialog is shown is
    // replaced by the current one.
    setNow(Now());
    QDialog::showEvent(event);
}

}  // namespace corvane
