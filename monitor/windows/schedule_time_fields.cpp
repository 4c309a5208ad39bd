#include "monitor/windows/schedule_time_fields.h"

#include <QDateEdit>
#include <QTimeEdit>

namespace corvane {

QDateEdit* scheduleDateEdit(QWidget* dialog)
{
    auto* date = new QDateEdit(dialog);
    date->setObjectName(QStringLiteral("dtDate"));
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date->setCalendarPopup(true);
    return date;
}

QTimeEdit* scheduleTimeEdit(QWidget* dialog)
{
    auto* time = new QTimeEdit(dialog);
    time->setObjectName(QStringLiteral("dtTime"));
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return time;
}

}  // namespace corvane
