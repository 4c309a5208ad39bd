#pragma once
// The reports of one run joined to the program: the reports panel in the
// dock panel "Отчеты" (btReports opens and closes it, its pin button pins
// it), the report periods reset at start-up with the selection pickers, the
// change of object (report grids emptied before the selection, the drivers
// list and page 0 after it), the shared preview window, the exports folder
// and the default application, and the SAT-data list's print and Excel
// buttons.
#include "analysis/windows/reports_panel.h"

#include <QPointer>

#include <functional>
#include <memory>

class QObject;

namespace corvane {

class App;
class MapWiring;
class MonitorWiring;
class Objects;
class Program;
class ReportPagesWiring;
class TForm1;

class ReportsWiring : public ReportsHost {
public:
    ReportsWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, Program& program);
    ~ReportsWiring() override;
    ReportsWiring(const ReportsWiring&) = delete;
    ReportsWiring& operator=(const ReportsWiring&) = delete;

    ReportsPanel* panel() const { return panel_; }
    // Reports 3 and 4 on their pages.
    ReportPagesWiring& pages() const { return *pages_; }

    // Opens a written file; by default in the desktop's default application.
    // False when nothing could open it.
    std::function<bool(const QString&)> opener;

    // ReportsHost
    PeriodSources periodSources() override;
    void showReport(const TextReport& report) override;
    QString chooseCsvFile() override;
    QString exportsFolder() override;
    // Says where the file went (a status-log line) and opens it; where no
    // program opens it, says so (the missing program once a run) and offers
    // to open its folder.
    void openFile(const QString& path) override;
    // Says where the CSV file went (a status-log line and a message that
    // offers to open its folder).
    void csvSaved(const QString& path) override;
    void exportFailed(const QString& message) override;

    // btPrintGPSClick and AdvGlowButton30Click of the SAT-data list.
    void btPrintGPSClick();
    void AdvGlowButton30Click();

private:
    // The question "Open the folder with the file?" after `text`; Yes opens it.
    void offerFolder(const QString& path, const QString& text);
    void btReportsClick(bool down);
    void paReportsPinned(bool pinned);
    // The local moments of the selection pickers.
    std::pair<double, double> selectionMoments();
    // The lines of the point list (the "SAT-данные" panel), in its order.
    QStringList pointListLines() const;

    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    Program& program_;
    QPointer<ReportsPanel> panel_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<ReportPagesWiring> pages_;
    bool noOpenerSaid_ = false;
};

std::unique_ptr<ReportsWiring> wireReports(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor,
                                           Program& program);

}  // namespace corvane
