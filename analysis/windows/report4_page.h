#pragma once
// The page "По уровню топлива" of the reports panel run as report 4: its
// build button, the chart button and the fuel text `edFuel` beside the
// page's print and export buttons; the report built on a worker (the build
// button disabled and the processing panel shown meanwhile, both restored
// on every path), the grid filled from the readings with alternating row
// colours, and a click on a reading showing its litres and moving the map
// to where the vehicle was then.
#include "analysis/position_lookup.h"
#include "analysis/report4.h"
#include "analysis/report_run.h"
#include "analysis/windows/report_pages_host.h"
#include "shell/windows/awaited_answer.h"

#include <QObject>

class QLineEdit;
class QToolButton;

namespace corvane {

class ReportsPanel;

class FuelLevelReportPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kTag = 2;  // the page's period Tag

    FuelLevelReportPage(ReportsPanel& panel, ReportPagesHost& host, QObject* parent = nullptr);

    // AdvGlowButton35Click: builds the report (nothing while one is built).
    void refresh_report4();
    // sgRep4ClickCell: `row` counts the grid's rows with the title row as 0.
    // The map moves once the lookup of the reading's place has answered.
    void sgRep4ClickCell(int row);
    // The selection of another object: the readings forgotten (the panel
    // empties the grid and the header box).
    void clear();

    // The readings of the last run, oldest first (the fills-and-drains
    // computation and the fuel chart read them).
    const std::vector<FuelReading>& readings() const { return report_.readings; }
    const QStringList& headerLines() const { return report_.header; }
    const QStringList& chartTitle() const { return report_.chartTitle; }

    bool isBusy() const { return run_.isBusy(); }
    bool waitIdle(int timeoutMs = 60000) { return run_.waitIdle(timeoutMs); }

    QToolButton* AdvGlowButton35 = nullptr;  // "Построить (обновить) отчет"
    QToolButton* AdvGlowButton36 = nullptr;  // "Диаграмма уровня"
    QLineEdit* edFuel = nullptr;

signals:
    // The report was (re)built or emptied: the header lines, the chart
    // title and the readings changed.
    void built();
    // AdvGlowButton36Click: the fuel-level chart window is wanted.
    void chartRequested();

private:
    void finished(Report4&& report, const ReportGrid& grid, const QList<TextShapes>& shapes,
                  const QString& connectionError);
    void fill(const ReportGrid& grid, const QList<TextShapes>& shapes);

    ReportsPanel& panel_;
    ReportPagesHost& host_;
    ReportRun run_;
    AwaitedAnswer placeWait_;  // the last click's place
    PositionLookup lookup_;  // the clicked reading's place
    Report4 report_;
    qint32 idObj_ = 0;
    DataSource source_ = kDefaultDataSource;
};

}  // namespace corvane
