#pragma once
// An OziExplorer track file imported on a worker with a database
// connection of its own (importPlt): a table another workstation holds
// keeps the import waiting, never the window. start() returns at once; the
// file is read and its batches stored on the worker. The message-window
// entries and the progress of every batch reach the PltImportProgress on
// the main thread through queued calls, in order, and the end comes last
// as `finished`. One import runs at a time.
//
// Stopping: finishBeforeExit(), at the program's end, asks the import to
// stop between batches (Stopped) and waits for it; a statement of it that
// waits for a held table is cut meanwhile, so the end does not hang on the
// table. The destructor does the same and drops the answer.
#include "data/connection.h"
#include "monitor/plt_import.h"

#include <QObject>

#include <memory>
#include <optional>

class QIODevice;

namespace corvane {

class DbWorker;

class PltImportJob : public QObject {
    Q_OBJECT
public:
    explicit PltImportJob(QObject* parent = nullptr);
    ~PltImportJob() override;

    // Imports `file` (open for reading; from now on read on the worker
    // only) into `target` through a connection of `params`; without params
    // (the program has no database) it ends NoDatabase once the file's
    // header is read. `progress` (none: nobody) is told on the main thread
    // and must outlive the import. False, with nothing started, while an
    // import runs.
    bool start(std::unique_ptr<QIODevice> file, const PltImportTarget& target,
               const std::optional<ConnectionParams>& params, PltImportProgress* progress);
    bool running() const { return run_ != nullptr; }

    // The running import stops after its batch: the batch's statements
    // still waiting for a held table are cut, the rows of it not stored are
    // counted failed, and `finished` says Stopped. Lets the events run
    // until `finished` has been emitted or `timeoutMs` has passed; true when
    // no import runs any more.
    bool finishBeforeExit(int timeoutMs);

signals:
    void finished(const corvane::PltImportResult& result);

private:
    class Run;
    void told(const std::shared_ptr<Run>& run, const mess_auto_array& entries, int n, int c);
    void ended(const std::shared_ptr<Run>& run, const PltImportResult& result);

    std::shared_ptr<Run> run_;
    PltImportProgress* progress_ = nullptr;
    // Made at the first import with a database, ended (and waited for)
    // by finishBeforeExit and the destructor.
    std::unique_ptr<DbWorker> worker_;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::PltImportResult)
