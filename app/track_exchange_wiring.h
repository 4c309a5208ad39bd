#pragma once
// The track's export and import dialog and the speed chart joined to the
// program: btExportGoogle ("Экспорт/импорт трека") shows the dialog over the
// loaded track, whose import writes the messages of the selected object on
// a worker of its own with the processing box and the message window (the
// program's end stops it after its batch); the
// report page's "Диаграмма скорости" shows the chart on top, whose click
// moves the map to the clicked position.
#include "monitor/plt_import_job.h"
#include "monitor/windows/tfmexpimp.h"
#include "monitor/windows/tfmspeeddiag.h"
#include "shell/seams.h"

#include <QPointer>

namespace corvane {

class App;
class DataModule;
class MapWiring;
class MonitorWiring;
class ReportsPanel;
class TForm1;

class TrackExchangeWiring : public TrackExchangeHost, public SpeedChartHost, public MonitorTrackImport {
public:
    TrackExchangeWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, DataModule& data,
                        ReportsPanel* reports);
    ~TrackExchangeWiring() override;

    // btExportGoogleClick: the dialog, modally.
    void btExportGoogleClick();
    // AdvGlowButton9Click: the chart on top. Until the movement report fills
    // it, it shows the loaded track's speeds.
    void AdvGlowButton9Click();

    // TrackExchangeHost
    const TrackPoints& trackPoints() override;
    std::pair<double, double> selectionPeriod() override;
    PltImportTarget importTarget() override;
    std::optional<ConnectionParams> importConnection() override;
    PltImportJob& pltImport() override { return import_; }
    void importing(bool on) override;
    void complete(const QString& text) override;
    void status(const QString& line) override;
    void warning(const QString& text) override;
    void fileFailed(const QString& message) override;
    bool messageLogOn() override;
    void addtotable(const mess_auto_array& entries) override;
    void progress(int n, int c) override;

    // SpeedChartHost
    std::optional<SpeedChartLookup> chartLookup() override;
    bool speedInKmh() override;
    void centreOn(double lon, double lat) override;
    void lookupFailed(const QString& message) override;

    // MonitorTrackImport
    bool finishTrackImport(int timeoutMs) override;

private:
    qint32 selectedId();

    App& app_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    DataModule& data_;
    QPointer<TfmExpImp> dialog_;
    QPointer<TfmSpeedDiag> chart_;
    ReportsPanel* reports_ = nullptr;
    // Last: it stops and ends its import before the rest goes.
    PltImportJob import_;
};

}  // namespace corvane
