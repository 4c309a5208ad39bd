#pragma once
// Moving old messages out of the database (refresh_archives, the work
// without the windows). For each pass (the shared gps_coords in data-source
// modes 0 to 5, each tracked object's sgps_coords<id> in mode 6):
//   1. a snapshot of the old rows into the scratch table tmpgps;
//   2. when archiving, its rows written as SQL lines (with id, in message
//      time order, then id) into <object>_<stamp>.sql, zipped into
//      <object>_<stamp>.zip, the zip read back whole (size and checksum)
//      and the .sql removed; both are made in the folder's subfolder
//      kUnfinishedArchives and the zip moved into <folder> only when it is
//      complete, so a run killed while writing leaves no archive that
//      looks whole; the next run removes what such a run left;
//   3. exactly the snapshot's rows deleted (by id), on a worker;
//   4. the distance of each object's positions that went carried into its
//      mileage snapshot 1 (prkm1, prtm1), in memory and in gps_objects;
//   5. tmpgps dropped.
// A pass whose snapshot or archive failed deletes nothing, so no old row is
// lost; its rows are taken again by the next run. A delete that failed or
// stopped midway carries the mileage of the rows that went only: the rest
// stay in the table, and the run that deletes them carries theirs. A delete
// whose link was lost may have run in whole, in part or not at all: the
// snapshot's rows still in the table say which, and what is left of them
// goes then. When not even that can be found out, or the closing program
// cut the link, the run stops there: tmpgps stays and no further statement
// is sent. The same holds for a mileage step that failed or whose write's
// outcome stays unknown (probeg_save.h). A run that finds a tmpgps left so
// first carries the mileage of its rows no longer in their table, then
// drops it: each row's mileage is carried once (but for a write whose
// outcome was unknown).
#include "data/log_sink.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSqlDatabase;

namespace corvane {

class Objects;
struct ScratchRows;
struct SqlResult;
class SqlRunner;

// The distance the odometer calculation gives for the positions of one
// object in a scratch copy of its point table (the copy of gps_coords, or
// with `perObject` of the object's own table). It lives with the odometer,
// above this layer; the archiving asks it through this interface.
class ScratchDistance {
public:
    virtual ~ScratchDistance() = default;
    virtual bool scratchKm(QSqlDatabase& db, const QString& table, qint32 idObj, bool perObject, double* km,
                           QString* error) = 0;
    // A copy that a worker thread may use while the main thread goes on:
    // what the calculation reads of the program, taken now (on the main
    // thread) for the objects `ids`. Null: this one reads nothing of the
    // program and serves any thread as it is.
    virtual std::unique_ptr<ScratchDistance> detached(const QVector<qint32>& ids) const
    {
        Q_UNUSED(ids);
        return nullptr;
    }
};

// The subfolder of the archive folder where archives are made.
inline constexpr char kUnfinishedArchives[] = ".unfinished";

struct OldDataPlan {
    bool perObject = false;       // data-source mode 6
    QVector<qint32> objects;      // the tracked objects' ids, in their order
    QString cutoff;               // "yyyy-mm-dd": older messages go
    bool writeArchives = true;
    QString folder;               // archives/<db>/ in the data root
    QDateTime moment;             // the run's time, for the file names
    int pageRows = 100000;
    // The old rows are deleted in slices of this many ids, so that the
    // progress bar moves with the rows deleted (about a second a slice at
    // 20,000 rows per second of the server's delete).
    qint64 deleteSliceIds = 20000;
    double tzOffset = 0;          // for the local time of prtm1
    bool seasonalTime = false;
};

// "yyyy-mm-dd" of the whole day of (now + tzOffset - days).
QString oldDataCutoff(double now, double tzOffset, int days);

// Whether any message of the plan's tables is older than its cutoff: one
// indexed lookup of a single row per table, stopping at the first found.
// A table that cannot be read counts as holding old messages (the caller
// then asks as before); `error` gets why.
bool hasOldData(QSqlDatabase& db, const OldDataPlan& plan, QString* error = nullptr);

// <id>_<stamp> of an archive of object `idObj` made at `moment`.
QString archiveBaseName(qint32 idObj, const QDateTime& moment);

struct OldDataProgress {
    // Rows written of the pass's total; pass and passes count from 1.
    std::function<void(qint64 done, qint64 total, int pass, int passes)> rows;
    std::function<void(int percent)> zip;
    // Rows deleted of the pass's total, as the slices go.
    std::function<void(qint64 done, qint64 total)> deleted;
    // True once the run is to end (the program is closing): looked at
    // between pages, zip steps, delete slices and passes. A pass stopped
    // before its delete leaves its rows and no archive; one stopped during
    // its delete leaves the rows not deleted yet in the table, and they are
    // in its archive already. Either way it counts as failed. A statement
    // whose link the closing program cut ends the pass there: no new
    // connection looks at what it did.
    std::function<bool()> stopped;
    // The step that begins now, in the interface's language: the snapshot,
    // the zip (its file name), its check, the mileage of an object, the
    // delete.
    std::function<void(const QString& text)> step;
    // A status-log line; `append` false replaces the last one.
    LogSink log;
};

// The mileage snapshot 1 an object got (prkm1, prtm1).
struct CarriedMileage {
    qint32 idObj = 0;
    double km = 0;
    double time = 0;
};

struct OldDataResult {
    qint64 moved = 0;      // rows deleted
    QStringList archives;  // zip files made
    QVector<CarriedMileage> carried;  // of the objects in `objects`
    QStringList errors;    // one line per failed pass
    // The link was lost during a delete and its outcome could not be found
    // out; the run stopped there.
    bool outcomeUnknown = false;
    bool ok() const { return errors.isEmpty(); }
};

class OldDataArchiver {
public:
    // `distance` counts the old positions' distance (without it no pass
    // deletes anything); `objects` gets the mileage carried (may be null:
    // only the database); `runner` deletes on a worker (null: on `db`).
    OldDataArchiver(QSqlDatabase& db, ScratchDistance* distance, Objects* objects, SqlRunner* runner = nullptr);

    OldDataResult run(const OldDataPlan& plan, const OldDataProgress& progress = {});

private:
    bool pass(const OldDataPlan& plan, int index, qint32 idObj, const OldDataProgress& progress,
              OldDataResult& result);
    // The steps of one pass. A failure's text goes to *failure; Unknown:
    // the link was lost with an unknown outcome, already put in `result`.
    // Cut: the closing program cut the link; nothing more is sent.
    enum class StepEnd { Done, Failed, Unknown, Cut };
    // The old rows into tmpgps; their count, -1 on failure.
    qint64 takeSnapshot(const OldDataPlan& plan, const QString& table, QString* failure);
    // The archive of tmpgps, zipped, checked and moved into the folder.
    bool writeArchive(const OldDataPlan& plan, int index, qint32 idObj, const QString& table, qint64 n,
                      const OldDataProgress& progress, OldDataResult& result, QString* failure);
    // tmpgps left by an earlier run: the mileage of its rows no longer in
    // their table carried, then it is dropped. False: the run goes no
    // further (result says why).
    bool carryLeftover(const OldDataPlan& plan, const OldDataProgress& progress, OldDataResult& result);
    // Only the rows of tmpgps no longer in `table` are kept in it.
    bool keepGoneRows(const QString& table, QString* error);
    StepEnd carryMileages(const OldDataPlan& plan, qint32 idObj, const QString& table,
                          const OldDataProgress& progress, OldDataResult& result, QString* failure);
    StepEnd deleteSnapshot(const OldDataPlan& plan, const QString& table, qint64 n, const OldDataProgress& progress,
                           OldDataResult& result, QString* failure);
    // The rows of the snapshot deleted slice by slice of ids; the first
    // failure ends it and is returned (rowsAffected: all deleted).
    SqlResult deleteSnapshotSlices(const OldDataPlan& plan, const QString& table, qint64 n,
                                   const OldDataProgress& progress);
    // *unknown: the write lost its link with an unknown outcome.
    bool carryMileage(const OldDataPlan& plan, qint32 idObj, const ScratchRows& rows, QString* error,
                      bool* unknown);
    // On `on` when given (a connection of this thread opened after the
    // link was lost), else on the runner's worker or db_.
    // `ids`: only the snapshot's rows with ids in [first, last].
    SqlResult deleteSnapshotRows(const QString& table, QSqlDatabase* on = nullptr,
                                 std::optional<std::pair<qint64, qint64>> ids = std::nullopt);
    // The snapshot's lowest and highest id; false when it cannot be read.
    bool snapshotIds(qint64* first, qint64* last);
    qint64 snapshotRowsLeft(const QString& table, QSqlDatabase* on, QString* error);
    void dropScratch();

    QSqlDatabase& db_;
    ScratchDistance* distance_;
    Objects* objects_;
    SqlRunner* runner_;
};

// The stored time of each object's first row in `table` (any message
// code) and its number of rows. In a per-object table every row counts
// for `perObjectId`.
struct ScratchRows {
    double firstTime = 0;
    qint64 rows = 0;
};
bool scratchRows(QSqlDatabase& db, const QString& table, qint32 perObjectId, QHash<qint32, ScratchRows>* out,
                 QString* error);

}  // namespace corvane
