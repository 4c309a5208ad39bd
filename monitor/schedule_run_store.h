#pragma once
// The schedule runs on the database (schedule_objects, schedule_kvit):
// the open runs rebuilt with their planned times, stops, acknowledgements,
// intervals and group; putting an object on a schedule (one open run, never
// twice) or on a list of dates (one closed run per date); taking a run off;
// acknowledging a point. Every value is bound; times are local date-times.
#include "monitor/schedule_runs.h"
#include "monitor/schedule_store.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

namespace corvane {

// What putting on writes.
struct RunStart {
    qint32 idObj = 0;
    QString objectCaption;  // "id: name" as in the object tree
    qint64 idSchedule = 0;
    QString scheduleName;
    QString login;
};

enum class PutOnResult { Inserted, AlreadyOpen, Failed };

// The start and stop of the run of one listed date: start = date + start
// value, stop = date + stop value, one day later when the stop value is
// below the start value. Values are times of day, possibly below 0 or
// beyond one day.
std::pair<double, double> datedRun(const QDate& date, double startValue, double stopValue);

class ScheduleRunStore {
public:
    explicit ScheduleRunStore(const DatabaseConnection& db) : db_(db), schedules_(db) {}

    QString lastError() const { return error_; }

    // The open runs (active), in group order, with statusWindowStart. A run
    // whose schedule, group or points are gone is kept with what is left,
    // and a line about it goes to *problems. A read that failed (a table
    // another workstation holds: lockedTableText()) is said by lastError(),
    // and the runs are then incomplete.
    QVector<mas_sched> loadActiveRuns(double* windowStart, QStringList* problems = nullptr);

    bool isOpen(qint32 idObj, qint64 idSchedule);
    // One open run from `start` unless the object is open on that schedule.
    PutOnResult putOn(const RunStart& run, double start);
    // One closed run per date; the number of runs written (all of them on
    // success, lastError() says why when not).
    int putOnDates(const RunStart& run, const QVector<QDate>& dates, double startValue, double stopValue);
    // Closes the open run `idRun`: stop_time, active 0, user_stop. False
    // when it was not open any more (taken off elsewhere) or on failure.
    bool takeOff(qint64 idRun, double stop, const QString& login);
    // The acknowledgement of point `number` of the open run idRun; false
    // when that run is no longer open or the row could not be written.
    bool acknowledgePoint(qint64 idRun, int number, double when, const QString& login, int status,
                          const QString& comment);

    // The graph's previous place of an object: lon and lat of its last
    // position (code 255) strictly before the stored moment `stored`, in
    // gps_coords or, with per-object tables, in its own table; none when
    // there is no such row or the reading fails.
    std::optional<std::pair<double, double>> previousPosition(bool perObjectTables, qint32 idObj, double stored);

    // A datetime value as bound into SQL ("yyyy-MM-dd HH:mm:ss").
    static QString dateTimeText(double t);

private:
    bool exec(const QString& sql, const QVariantList& values, qint64* insertId = nullptr, int* affected = nullptr);

    const DatabaseConnection& db_;
    ScheduleStore schedules_;
    QString error_;
};

}  // namespace corvane
