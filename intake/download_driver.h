#pragma once
// `load_from_server`: one download of the current data-source mode on the
// main thread's side. It asks the selection dialog (not while tracking runs
// or on a retry), copies what the download needs, runs it on a
// DownloadWorker and keeps the window alive meanwhile (the break button of
// the status bar stops it after the page it is on), puts what the worker
// hands over into the program (status lines, progress, the counter and
// `save_params` at most once a second and at the end, the synchronised
// objects, the live states, the incoming-messages window) and ends with
// `finish_loading` and the common end (`refresh_bads`).
//
// Modes 0 and 4 download from a remote database, modes 1 and 6 through
// the remote service (after its host answered the ping); modes 2, 3 and 5
// have no remote source and run only the common end.
#include "data/data_module.h"
#include "data/log_sink.h"
#include "intake/download_job.h"
#include "intake/download_sink.h"
#include "intake/download_worker.h"
#include "intake/mess_auto.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace corvane {

class MessageBalloon;
struct Session;
struct Settings;
struct SourceState;

// The selection dialog as the download sees it (TfmSelect).
class DownloadDialog {
public:
    virtual ~DownloadDialog() = default;
    // spInterval, cbObjects, dtp1 and dtp2 disabled until a choice is clicked.
    virtual void disableExtras() = 0;
    // Shown modally (chLoadData checked first); true on OK.
    virtual bool ask() = 0;
    // The dialog's state; rb4's object is the picker's item, given by its
    // position in allObjects (-1: none).
    virtual DownloadChoice choice(int* objectPosition) const = 0;
    // chSync unchecked: a synchronisation was done.
    virtual void syncDone() = 0;
    // rb1 checked.
    virtual void checkNewData() = 0;
};

// What the download asks of the rest of the program (main thread).
class DownloadHost {
public:
    virtual ~DownloadHost() = default;
    virtual ConnectionParams localParams() = 0;
    virtual ConnectionParams remoteParams() = 0;
    // The logged-in user's object condition; empty: every object.
    virtual QString userFilter() = 0;
    virtual Objects& objects() = 0;
    // The fuel calibration of tank 1 and 2 (calc_fuel, calc_fuel2).
    virtual FuelCalc fuelCalc(int tank) = 0;
    // The status log emptied (all lines removed).
    virtual void clearStatusLog() = 0;
    // Progress in status-bar panel 0 (maximum 0: hidden) and the break button.
    virtual void progress(int position, int maximum) = 0;
    virtual void breakButton(bool shown) = 0;
    virtual void save_params() = 0;
    virtual void errorLine(const QString& text) = 0;
    // The incoming-messages window takes entries.
    virtual void addtotable(const mess_auto_array& entries) = 0;
    // Synchronised objects: the updated ones into allObjects, the added
    // ones loaded, the tree refilled and the selected object kept.
    virtual void objectsSynced(const QVector<obj>& updated, const QVector<qint32>& inserted) = 0;
    // Mode 6: the object `oldId` is now `newId`.
    virtual void objectRenamed(qint32 oldId, qint32 newId) = 0;
    // finish_loading's steps after the rows arrived: control points (unless
    // tracking runs on a failed link), then, when rows arrived, the objects'
    // state saved, the all-vehicles positions and layer redrawn.
    virtual void refresh_control_points(bool restart) = 0;
    virtual void save_all_objects() = 0;
    virtual void refresh_all_gps() = 0;
    virtual void refresh_all() = 0;
    virtual void refresh_bads() = 0;
    // Window messages run (between the checks while the worker runs).
    virtual void processEvents() = 0;
    // Modes 1 and 6: whether the service's host answers (the ping of the
    // source modes; a failure sets the link lamp and says so).
    virtual bool connect_remote2() = 0;
    // The objects the logged-in user may see (the administrator: every
    // object, limited false).
    virtual QVector<qint32> userObjects(bool* limited) = 0;
};

class DownloadDriver : public QObject {
    Q_OBJECT
public:
    DownloadDriver(Settings& settings, Session& session, SourceState& state, LinkState& link,
                   MessageBalloon& balloon, DownloadHost& host, DownloadDialog& dialog,
                   QObject* parent = nullptr);
    ~DownloadDriver() override;

    // A status-log line: appended, or in place of the last line.
    using LogSink = corvane::LogSink;
    void setLog(LogSink log) { log_ = std::move(log); }

    // The download: rows stored, 0 nothing (or cancelled, or no remote
    // source), -1 a failed exchange with the service (modes 1 and 6).
    int load_from_server();
    bool isRunning() const { return running_; }

    DownloadWorker& worker() { return worker_; }

private:
    DownloadJob makeJob(const DownloadChoice& choice, int objectPosition);
    DownloadOutcome runWorker(DownloadJob job);
    void finish_loading(int rows);
    void commonEnd();
    void log(const QString& line, bool append = true) const;
    // save_params when a counter the worker handed over is not saved yet.
    void saveCounter();

    Settings& settings_;
    Session& session_;
    SourceState& state_;
    LinkState& link_;
    MessageBalloon& balloon_;
    DownloadHost& host_;
    DownloadDialog& dialog_;
    LogSink log_;
    DownloadWorker worker_;
    bool running_ = false;
    // The counter's saves while a download runs: at most one a second.
    bool counterUnsaved_ = false;
    QElapsedTimer lastSave_;
    QTimer saveLater_;
};

}  // namespace corvane
