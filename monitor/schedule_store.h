#pragma once
// The timetables on the database: schedules and their groups, the planned
// points of a schedule and its intermediate stops. Every row is addressed by
// its id and every value is bound. A failing call returns false (or an
// empty result) and leaves its reason in lastError().
#include "shell/database_connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVector>

#include <optional>

namespace corvane {

inline constexpr int kDefaultInterval1 = 300;
inline constexpr int kDefaultInterval2 = 900;
inline constexpr qint64 kDefaultPlanFuel = 10;

struct ScheduleRow {
    qint64 id = 0;
    QString name;
    int interval1 = kDefaultInterval1;
    int interval2 = kDefaultInterval2;
    qint64 planFuel = kDefaultPlanFuel;
    qint32 idGroup = 1;
    QString groupName;  // empty when the group is gone
};

struct ScheduleGroup {
    qint32 id = 0;
    QString name;
};

// A planned point (schedule_points): its position is kept in single precision.
struct SchedulePoint {
    qint64 id = 0;
    QString name;
    double lat = 0;
    double lon = 0;
    QTime time = QTime(0, 0);
    bool race = false;  // end of a trip
};

// An intermediate stop (schedule_inter).
struct ScheduleStop {
    qint64 id = 0;
    QString name;
    double lon = 0;
    double lat = 0;
};

class ScheduleStore {
public:
    explicit ScheduleStore(const DatabaseConnection& db) : db_(db) {}
    virtual ~ScheduleStore() = default;

    QString lastError() const { return error_; }

    // Schedules in id order with their group names.
    QVector<ScheduleRow> schedules();
    std::optional<ScheduleRow> schedule(qint64 id);
    // The new schedule's id, or 0.
    qint64 addSchedule(const ScheduleRow& row);
    // Name, intervals, fuel and group of the schedule row.id; false also when
    // it no longer exists.
    bool updateSchedule(const ScheduleRow& row);
    // The schedule, the acknowledgements of its runs, its runs and its
    // planned points; its intermediate stops stay.
    bool deleteSchedule(qint64 id);

    QVector<ScheduleGroup> groups();
    qint32 addGroup(const QString& name);
    bool renameGroup(qint32 id, const QString& name);
    bool deleteGroup(qint32 id);

    QVector<SchedulePoint> points(qint64 scheduleId);
    bool appendPoint(qint64 scheduleId, const SchedulePoint& p);
    // Puts p before the point beforeId: p and copies of beforeId and every
    // later point are written first, then the old rows are deleted by id. A
    // failure before that deletion takes the new rows away again.
    bool insertPointBefore(qint64 scheduleId, qint64 beforeId, const SchedulePoint& p);
    bool updatePoint(const SchedulePoint& p);
    bool deletePoints(const QVector<qint64>& ids);

    QVector<ScheduleStop> stops(qint64 scheduleId);
    bool appendStop(qint64 scheduleId, const ScheduleStop& s);
    bool insertStopBefore(qint64 scheduleId, qint64 beforeId, const ScheduleStop& s);
    bool updateStop(const ScheduleStop& s);
    bool deleteStops(const QVector<qint64>& ids);
    // Appends the stops of schedule `from` after those of `to`.
    bool pasteStops(qint64 from, qint64 to);

protected:
    // Asked after an insert-before has written its new rows and before the
    // old tail is deleted; true fails the command there (tests override it
    // to show that no entry is lost).
    virtual bool faultAfterWrite() { return false; }

private:
    bool exec(const QString& sql, const QVariantList& values, qint64* insertId = nullptr, int* affected = nullptr);
    bool writePoint(qint64 scheduleId, const SchedulePoint& p, qint64* id);
    bool writeStop(qint64 scheduleId, const ScheduleStop& s, qint64* id);
    bool deleteIds(const char* table, const QVector<qint64>& ids);

    const DatabaseConnection& db_;
    QString error_;
};

}  // namespace corvane
