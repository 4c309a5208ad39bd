#pragma once
// The completed runs on the database: the run query of the page's filters
// (one row per run, each with its id, in the order of the grouping), the
// deletion of runs by id, and everything the evaluation of one run reads:
// its object, its schedule and points, the newest acknowledgement of each
// kept point, and the positions and fuel readings of its window (stored
// time from the run's start to its stop by the common time helpers, with
// bound date and time comparisons). Every value is bound.
#include "analysis/run_evaluation.h"
#include "shell/data_source.h"
#include "shell/database_connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <optional>

namespace corvane {

// rbRaces: the order of the list.
enum class RunGrouping { ByTime = 0, ByObject = 1, BySchedule = 2 };

struct RunFilter {
    double from = 0;  // local, strict
    double to = 0;
    qint32 idObj = 0;       // 0: every object
    qint64 idSchedule = 0;  // 0: every schedule
    RunGrouping grouping = RunGrouping::ByTime;
};

struct RunReadSettings {
    bool perObjectTables = false;  // data-source mode 6
    double tzOffset = 0;
    bool seasonalTime = false;
    double radiusMetres = 100;
    int minStopSeconds = 60;
};

class RunReportStore {
public:
    explicit RunReportStore(const DatabaseConnection& db) : db_(db) {}

    QString lastError() const { return error_; }

    // select_races: the closed runs started after `from` and stopped before
    // `to`; runs sharing a start stay separate rows.
    QVector<CompletedRun> selectRaces(const RunFilter& f);
    // The runs with these ids; the number deleted, -1 on a failure.
    int deleteRuns(const QVector<qint64>& ids);
    // The run with this id, none when it is gone.
    std::optional<CompletedRun> run(qint64 id);
    // The evaluation's inputs of one run. A deleted object or schedule
    // leaves its parts empty; a read that fails counts as empty and is
    // named in *problems (one that gave up behind a held table ends with
    // lockedTableText()).
    RunEvaluationInput load(const CompletedRun& run, const RunReadSettings& s, QStringList* problems = nullptr);

private:
    const DatabaseConnection& db_;
    QString error_;
};

}  // namespace corvane
