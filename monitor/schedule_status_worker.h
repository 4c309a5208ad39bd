#pragma once
// One status check of the open runs' points: a worker thread with its own
// connection that reads the positions of the runs' objects from two days
// before the earliest planned point on, judges them on its own copy of the
// runs, and hands the judged copy back through a queued signal. It touches
// nothing of the main thread; the owner applies the result only when the
// runs were not rebuilt meanwhile.
#include "data/connection.h"
#include "monitor/schedule_runs.h"

#include <QThread>

#include <atomic>

namespace corvane {

struct StatusCheckInput {
    QVector<mas_sched> runs;
    quint64 generation = 0;
    double windowStart = 0;  // local
    ConnectionParams connection;
    bool perObjectTables = false;  // data-source mode 6
    double tzOffset = 0;
    bool seasonalTime = false;
    double radiusMetres = 100;
    double now = 0;  // local date and time of the check
    bool onDemand = false;
};

struct StatusCheckResult {
    QVector<mas_sched> runs;
    quint64 generation = 0;
    bool scheduleAlarm = false;
    bool onDemand = false;
    bool completed = false;  // all positions judged and the final step run
    int positions = 0;
    QString error;  // the connection or the positions query failed
};

// The positions query of a check: bound values, index-friendly conditions
// on date and time, one sub-select per object table in mode 6.
QString statusPositionsSql(const QVector<qint32>& objects, bool perObjectTables);

class ScheduleStatusWorker : public QThread {
    Q_OBJECT
public:
    explicit ScheduleStatusWorker(StatusCheckInput input, QObject* parent = nullptr);
    ~ScheduleStatusWorker() override;

signals:
    void checked(const corvane::StatusCheckResult& result);

protected:
    void run() override;

private:
    StatusCheckInput input_;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::StatusCheckResult)
