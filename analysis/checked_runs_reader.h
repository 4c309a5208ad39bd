#pragma once
// The reading behind the report over the checked completed runs, on a
// worker thread with a connection of its own: for each run id in turn its
// row and everything its evaluation reads (RunReportStore::run and load),
// so that the window's thread never waits on the database for it. Progress
// comes back per run, and the whole reading at its end, through queued
// signals; the evaluation and the grid stay with the caller (the fuel
// litres it asks for are main-thread state).
//
// stop() ends the reading before its next run; the destructor stops it and
// waits for it, a statement waiting for a table another workstation holds
// being cut meanwhile (DbWorker), so the program's end does not wait for
// ever.
#include "analysis/run_report_store.h"
#include "data/connection.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <memory>

namespace corvane {

class DbWorker;

// One checked run as read: `found` false when the run is gone (or its row
// could not be read); `problems` names the reads of its parts that failed.
struct CheckedRunRead {
    qint64 id = 0;
    bool found = false;
    RunEvaluationInput input;
    QStringList problems;
};

struct CheckedRunsAnswer {
    QVector<CheckedRunRead> runs;  // in the order asked, up to the stop
    bool stopped = false;
    QString error;  // the connection did not open: nothing was read
};

class CheckedRunsReader : public QObject {
    Q_OBJECT
public:
    explicit CheckedRunsReader(QObject* parent = nullptr);
    ~CheckedRunsReader() override;

    // Starts reading; false (nothing started) while a reading goes on.
    bool read(const QVector<qint64>& ids, const RunReadSettings& settings, const ConnectionParams& params);
    void stop();
    bool busy() const { return reading_ != nullptr; }

signals:
    // `done` of `total` runs have been read.
    void progress(int done, int total);
    void finished(const corvane::CheckedRunsAnswer& answer);

private:
    struct Reading;
    void readingEnded(const std::shared_ptr<Reading>& done);

    std::unique_ptr<DbWorker> db_;
    std::shared_ptr<Reading> reading_;
};

}  // namespace corvane
