#pragma once
// The evaluation of one completed schedule run over plain inputs: the
// planned points kept strictly inside the run, their acknowledgements, the
// positions of the run's window judged against them, layovers, unplanned
// stops, mileage, fuel, trips, departure and arrival. Two countings share
// it: the single-run report (acknowledged as passed counts for trips,
// departure and arrival, with its comment) and the report over the checked
// runs (every acknowledgement is "not passed", only positions count).
#include "monitor/schedule_runs.h"
#include "monitor/schedule_store.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>


namespace corvane {

// One row of schedule_objects (times local).
struct CompletedRun {
    qint64 id = 0;
    qint32 idObj = 0;
    QString nameObj;
    qint64 idSchedule = 0;
    QString nameSchedule;
    double start = 0;  // S
    double stop = 0;   // E
    QString userStart;
    QString userStop;
};

// The newest acknowledgement of a kept point.
struct RunAck {
    double time = 0;  // local
    QString user;
    int status = 0;   // 1 passed, 0 not passed
    QString comment;
};

// A position (message 255) or a fuel reading (message 4) of the run's
// window, with its time already turned into shown (local) time.
struct RunPosition {
    qint64 id = 0;
    double time = 0;
    double lon = 0;
    double lat = 0;
    qint64 speed = 0;  // the raw level for a fuel reading
    int starter = 0;   // 0 ignition on, 1 off
};

// Litres of a raw fuel level of an object (calc_fuel).
class FuelLitres {
public:
    virtual ~FuelLitres() = default;
    virtual qint32 litres(qint64 raw, qint32 idObj) = 0;
};

struct RunEvaluationInput {
    CompletedRun run;
    bool objectFound = false;
    QString gosNumber;
    double chargeFuel = 0;  // litres per 100 km
    bool scheduleFound = false;
    int interval1 = kDefaultInterval1;
    int interval2 = kDefaultInterval2;
    qint64 planFuel = kDefaultPlanFuel;
    QVector<SchedulePoint> points;  // the schedule's points as read
    QMap<int, RunAck> acks;         // by kept point number
    QVector<RunPosition> positions;  // the window's positions, in time order
    QVector<RunPosition> fuel;       // the window's fuel readings, in time order
    double radiusMetres = 100;       // controlRadius
    int minStopSeconds = 60;
    // The litres of the run object's raw levels; none: no litres.
    FuelLitres* litres = nullptr;
};

enum class RunCounting { SingleRun, CheckedRuns };

struct RunEvaluation {
    mas_sched run;  // reportRun: the kept points with their statuses
    int plannedTrips = 0;
    int actualTrips = 0;
    double departure = 0;  // D, 0 when no point counts
    double arrival = 0;    // R
    double mileageKm = 0;  // K
    double layovers = 0;   // L (days)
    double stops = 0;      // M (days)
    double onLine = 0;     // W = R - D - L - M
    double onDuty = 0;     // E - S - L
    qint32 fuelStart = 0;
    qint32 fuelEnd = 0;
};

// The kept points of a run (S < P < E, no wrap past midnight) with their
// source index in `points`; the planned trip count over all points.
struct KeptPoint {
    int source = 0;
    double planned = 0;
};
QVector<KeptPoint> keptPoints(double start, double stop, const QVector<SchedulePoint>& points,
                              int* plannedTrips = nullptr);

RunEvaluation evaluateRun(const RunEvaluationInput& in, RunCounting counting);

// The value labels lbSched1..lbSched12 (index 0 is label 1), reset or
// filled; their captions; the header lines (caption, blank, value for
// 1, 2, 3, 7, 4, 5, 6, 9, 12, 8, 10, 11, then an empty line).
QStringList resetRunLabels();
QStringList runLabelCaptions();
QStringList runLabels(const RunEvaluationInput& in, const RunEvaluation& e);
QStringList runHeaderLines(const QStringList& labels);

// The point list lvRacPoints: "Точка", "Время", "Пройдено", "Примечание".
QList<QStringList> runPointRows(const RunEvaluation& e);

// One row of the report over the checked runs (11 cells) numbered `number`.
QStringList checkedRunRow(int number, const RunEvaluationInput& in, const RunEvaluation& e);
// Its title row.
QStringList checkedRunsTitle();

// The date-time text: "dd-mm-yyyy hh:nn:ss", the time left out at midnight.
QString runDateTimeText(double t);

}  // namespace corvane
