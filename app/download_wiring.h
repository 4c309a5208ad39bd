#pragma once
// The remote download in the running program: the driver's host over the
// program's data module, objects, frame and windows; `load_from_server` of
// the source modes (the download button and the tracking countdown reach
// it there), rb1 preselected by the retry loop and the tracking timer, and
// the selection dialog's object list choosing the object on the main window.
#include "app/run_data.h"
#include "intake/download_driver.h"

#include <memory>

namespace corvane {

class App;
class MonitorWiring;
class NewObjectsQueue;
class ObjectsWiring;
class Program;
class TfmSelect;

class DownloadWiring : public DownloadHost {
public:
    struct Sources {
        // The connections and the data steps (none: no local connection,
        // the remote database settings, the steps do nothing).
        std::shared_ptr<RunData> data;
        // The tracked objects of the run (required).
        Objects* objects = nullptr;
        // Objects a synchronisation added join through it (none: they
        // join at the next load).
        NewObjectsQueue* newObjects = nullptr;
    };

    DownloadWiring(App& app, MonitorWiring& monitor, ObjectsWiring& objects, TfmSelect& dialog, Sources given);
    ~DownloadWiring() override;
    DownloadWiring(const DownloadWiring&) = delete;
    DownloadWiring& operator=(const DownloadWiring&) = delete;

    DownloadDriver& driver() { return *driver_; }

    // DownloadHost.
    ConnectionParams localParams() override;
    ConnectionParams remoteParams() override;
    QString userFilter() override;
    Objects& objects() override;
    FuelCalc fuelCalc(int tank) override;
    void clearStatusLog() override;
    void progress(int position, int maximum) override;
    void breakButton(bool shown) override;
    void save_params() override;
    void errorLine(const QString& text) override;
    void addtotable(const mess_auto_array& entries) override;
    void objectsSynced(const QVector<obj>& updated, const QVector<qint32>& inserted) override;
    void objectRenamed(qint32 oldId, qint32 newId) override;
    void refresh_control_points(bool restart) override;
    void save_all_objects() override;
    void refresh_all_gps() override;
    void refresh_all() override;
    void refresh_bads() override;
    void processEvents() override;
    bool connect_remote2() override;
    QVector<qint32> userObjects(bool* limited) override;

private:
    App& app_;
    MonitorWiring& monitor_;
    ObjectsWiring& objects_;
    Sources sources_;
    std::unique_ptr<DownloadDriver> driver_;
};

// The download of the run; none when the selection dialog was not made.
std::unique_ptr<DownloadWiring> wireDownload(App& app, MonitorWiring& monitor, ObjectsWiring& objects,
                                             Program& program);

}  // namespace corvane
