#pragma once
// What the shifts panel reads and writes, on a worker with a connection of
// its own: the shift rows of an object (readRaces), one row by its id, the
// signal losses of the header, and the recompute one day at a time
// (RacesComputation), so that the panel moves its progress bar and honours
// a break between days while the main thread stays free.
//
// A request carries a ticket that its answer repeats, so the asker can tell
// a stale answer from the one it waits for. Requests run in the order they
// were made; the answers come queued to the thread of this object, with the
// error when a statement failed or the connection did not open. The
// destructor drops the requests not yet started and waits for the one
// running.
#include "analysis/races.h"
#include "analysis/report_header.h"
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class ShiftsStore : public QObject {
    Q_OBJECT
public:
    explicit ShiftsStore(QObject* parent = nullptr);
    ~ShiftsStore() override;

    // The rows whose planned start is at or after `fromStored`. Answer:
    // racesRead.
    quint64 readRaces(const ConnectionParams& params, qint32 idObj, double fromStored, bool withZero);
    // One row by its id. Answer: raceRead.
    quint64 readRace(const ConnectionParams& params, qint64 id);
    // The header's counts. Answer: lossesRead.
    quint64 readLosses(const ConnectionParams& params, DataSource source, qint32 idObj, const PeriodBounds& bounds);

    // The recompute: the first day found and the rows it replaces deleted
    // (answer: recomputeStarted), then one day per computeDay (answer:
    // dayComputed). A new startRecompute replaces the run.
    quint64 startRecompute(const ConnectionParams& params, const RacesRequest& request);
    quint64 computeDay(const ConnectionParams& params);

signals:
    // `ok` false: the read failed (`error` says why) and `rows` is empty.
    void racesRead(quint64 ticket, bool ok, const std::vector<RaceRow>& rows, const QString& error);
    // None when there is no such row, the read failed or the connection
    // did not open.
    void raceRead(quint64 ticket, const std::optional<RaceRow>& row);
    // None, with `error`, when the count failed.
    void lossesRead(quint64 ticket, const std::optional<SignalLosses>& losses, const QString& error);
    // `started` false: nothing to compute (error empty) or a failure.
    void recomputeStarted(quint64 ticket, bool started, int dayCount, const QString& error);
    // `ok` false: the day failed (the days before stay written).
    void dayComputed(quint64 ticket, bool ok, int daysDone, bool finished, const QString& error);

private:
    quint64 lastTicket_ = 0;
    // The run in progress: touched by the worker's jobs only.
    std::shared_ptr<RacesComputation> run_;
    DbWorker worker_{QStringLiteral("shifts")};
};

}  // namespace corvane
