/*
 * Runs the shift reads and the recompute as jobs on a worker thread and brings their results back
 * as signals. Each request takes a ticket, posts a job and returns at once; the job uses the
 * worker's connection and hands back a lambda that emits the answer. startRecompute and computeDay
 * share one RacesComputation through run_, so the start must be requested before the days.
 */
#include "analysis/shifts_store.h"

namespace corvane {

ShiftsStore::ShiftsStore(QObject* parent) : QObject(parent) {}

ShiftsStore::~ShiftsStore() = default;

quint64 ShiftsStore::readRaces(const ConnectionParams& params, qint32 idObj, double fromStored, bool withZero)
{
    // The counter is raised before use, so the first ticket is 1 and a fresh store never hands out
    // 0.
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, idObj, fromStored, withZero](DbWorkerLink& link) {
        std::vector<RaceRow> rows;
        // Starting from the link's open error lets a closed connection skip the read and still be
        // answered with its reason.
        QString error = link.openError;
        bool ok = false;
        if (link.isOpen()) {
            ok = corvane::readRaces(link.db, idObj, fromStored, withZero, rows, &error);
            if (!ok) {
                // Rows gathered before the failure are discarded, so a partial list is never taken
                // for the whole.
                rows.clear();
                link.noteError(link.db.lastError());
            }
        }
        DbWorker::handBack(this, [this, ticket, ok, rows = std::move(rows), error] {
            emit racesRead(ticket, ok, rows, error);
        });
    });
    return ticket;
}

quint64 ShiftsStore::readRace(const ConnectionParams& params, qint64 id)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, id](DbWorkerLink& link) {
        std::optional<RaceRow> row;
        if (link.isOpen()) {
            row = corvane::readRace(link.db, id);
            // An empty row does not tell a missing id from a failed read, so the connection's last
            // error is passed on in either case.
            link.noteError(link.db.lastError());
        }
        DbWorker::handBack(this, [this, ticket, row] { emit raceRead(ticket, row); });
    });
    return ticket;
}

quint64 ShiftsStore::readLosses(const ConnectionParams& params, DataSource source, qint32 idObj,
                                const PeriodBounds& bounds)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, source, idObj, bounds](DbWorkerLink& link) {
        std::optional<SignalLosses> losses;
        QString error = link.openError;
        if (link.isOpen()) {
            losses = countSignalLosses(link.db, source, idObj, bounds, &error);
            if (!losses)
                link.noteError(link.db.lastError());
        }
        DbWorker::handBack(this, [this, ticket, losses, error] { emit lossesRead(ticket, losses, error); });
    });
    return ticket;
}

quint64 ShiftsStore::startRecompute(const ConnectionParams& params, const RacesRequest& request)
{
    const quint64 ticket = ++lastTicket_;
    run_ = std::make_shared<RacesComputation>(request);
    // The job holds its own share of the computation. A later startRecompute can replace run_
    // while this job is still queued without destroying the object under it.
    worker_.post(params, [this, ticket, run = run_](DbWorkerLink& link) {
        QString error = link.openError;
        bool started = false;
        if (link.isOpen()) {
            started = run->start(link.db, &error);
            if (!started)
                link.noteError(link.db.lastError());
        }
        // dayCount() is evaluated here, on the worker thread, so the emitting lambda carries a
        // plain number and does not touch the computation.
        DbWorker::handBack(this, [this, ticket, started, days = run->dayCount(), error] {
            emit recomputeStarted(ticket, started, days, error);
        });
    });
    return ticket;
}

quint64 ShiftsStore::computeDay(const ConnectionParams& params)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, run = run_](DbWorkerLink& link) {
        QString error = link.openError;
        bool ok = false;
        int done = 0;
        // True by default, so that without a run or a connection the answer is not ok, zero days
        // and finished, which ends a loop asking for further days.
        bool finished = true;
        if (run && link.isOpen()) {
            // A run that is already finished answers ok with its day count and takes no further
            // step.
            ok = run->finished() || run->step(link.db, &error);
            if (!ok)
                link.noteError(link.db.lastError());
            done = run->daysDone();
            finished = run->finished();
        } else if (!run) {
            error = QStringLiteral("пересчет не начат");
        }
        DbWorker::handBack(this, [this, ticket, ok, done, finished, error] {
            emit dayComputed(ticket, ok, done, finished, error);
        });
    });
    return ticket;
}

}  // namespace corvane
