#pragma once
// The open schedule runs as the status board, the schedule graph and the
// lamps read them: one `mas_sched` per run with its planned points
// (`sched`). ScheduleRunStore rebuilds `activeRuns` from the database and
// the status check judges its points.
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace corvane {

// Point status: 0 not judged, 1 on time, 2 early, 3 late, 4 missed,
// 5 acknowledged as not passed, 6 acknowledged as passed.
enum SchedStatus : quint8 {
    SchedNotJudged = 0,
    SchedOnTime = 1,
    SchedEarly = 2,
    SchedLate = 3,
    SchedMissed = 4,
    SchedAckedNotPassed = 5,
    SchedAckedPassed = 6,
};

struct sched {
    double lon = 0;
    double lat = 0;
    QString name;
    double planned = 0;  // local date and time
    double actual = 0;
    quint8 status = SchedNotJudged;
    bool race = false;
    QString user;
    QString comment;
};

struct mas_sched {
    QVector<sched> points;
    QVector<sched> stops;
    qint64 id_run = 0;  // schedule_objects.id
    qint32 id_obj = 0;
    QString name_obj;
    qint64 id_schedule = 0;
    QString name_schedule;
    qint32 interval1 = 0;
    qint32 interval2 = 0;
    double start_time = 0;
    qint32 group_id = 0;
    QString group_name;
};

// The open runs and the state beside them. `generation` grows with every
// rebuild of activeRuns: a status check started on an older one is dropped.
struct ScheduleRuns {
    QVector<mas_sched> activeRuns;
    double statusWindowStart = 0;
    bool statusBusy = false;
    bool scheduleAlarm = false;
    int statusTickCount = 0;
    quint64 generation = 0;
};

}  // namespace corvane
