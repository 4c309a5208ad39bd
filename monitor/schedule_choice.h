#pragma once
// The schedules an object can be put on, by group, as the dialog that puts
// it there lists them.
#include <QString>
#include <QVector>

namespace corvane {

struct ScheduleChoice {
    qint64 id = 0;
    QString name;
    bool hasPoints = false;
    double first = 0;  // time of day of the first planned point
    double last = 0;   // and of the last
};

struct ScheduleGroupChoice {
    QString name;
    QVector<ScheduleChoice> schedules;
};

}  // namespace corvane
