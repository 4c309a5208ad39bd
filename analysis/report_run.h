#pragma once
// One report's work off the main thread: the work runs on a worker with a
// connection of its own (opened with the given parameters, closed when the
// work is done) and `done` follows on the thread that owns this object. One
// run at a time; the caller disables what could start another meanwhile.
#include "data/connection.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QThread;

namespace corvane {

class ReportRun : public QObject {
    Q_OBJECT
public:
    explicit ReportRun(QObject* parent = nullptr);
    // Waits for a running worker.
    ~ReportRun() override;

    // False (nothing started) while a run is under way. `done` gets the
    // reason when the connection could not be opened, else an empty text.
    bool start(const ConnectionParams& params, std::function<void(QSqlDatabase&)> work,
               std::function<void(const QString& error)> done);
    bool isBusy() const { return worker_ != nullptr; }
    // Lets events run until the run and its `done` are over (tests).
    bool waitIdle(int timeoutMs = 60000);

signals:
    // A run and its `done` are over.
    void ended();

private:
    QThread* worker_ = nullptr;
};

}  // namespace corvane
