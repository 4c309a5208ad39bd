#pragma once
// The shifts panel in the running program: its contents in paRaces, the
// selected object of the main tree, the program's connection, time rule
// and filter, the selection pickers and btSelectClick for a shift's
// window, the long-operation lock with the break flag, and the object
// change (grid emptied first, then the drivers and the shifts). Summary
// report 5 on the reports panel's page "Сводный" over allObjects.
#include "analysis/windows/report5_page.h"
#include "analysis/windows/shifts_panel.h"
#include "shell/startup_parts.h"

#include <QPointer>

#include <memory>

class QObject;

namespace corvane {

class App;
class LongOperation;
class MapWiring;
class MonitorWiring;
class Program;
class ReportsWiring;
class TForm1;

class ShiftsWiring : public ShiftsHost, public Report5Host, public StartupShifts {
public:
    ShiftsWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, Program& program,
                 ReportsWiring& reports);
    ~ShiftsWiring() override;

    ShiftsPanel* panel() const { return panel_; }
    // btRacesClick, after the frame opened or closed the panel: a closed
    // panel that was pinned is unpinned first (the pin button up, the map
    // redrawn), then the main screen is redrawn; the settings are saved.
    void btRacesClick(bool down);
    // At start-up, once the settings are read: dt1_1 from oldDataDays.
    void resetArchiveDate() override;
    // The pin toggled: a pinned panel has no close button and keeps its
    // width; the map picture cleared, the map redrawn, the info box at 5.
    void paRacesCaptionBtnClick();
    Report5Page* report5() const { return report5_.get(); }

    ConnectionParams shiftsConnection() override;
    DataSource shiftsDataSource() override;
    TimeRule shiftsTimeRule() override;
    std::optional<obj> shiftsObject() override;
    FilterContext shiftsFilter() override;
    void saveParams() override;
    void loadWindow(double localBegin, double localEnd) override;
    void reloadMessages() override;
    void longOperation(bool on) override;
    void requestBreak() override;
    bool breakRequested() override;
    void statusLine(const QString& text) override;
    void shiftsNotice(const QString& text) override;
    double nowLocal() override;
    double selectionStartDate() override;

    ConnectionParams summaryConnection() override { return shiftsConnection(); }
    DataSource summaryDataSource() override { return shiftsDataSource(); }
    TimeRule summaryTimeRule() override { return shiftsTimeRule(); }
    std::vector<obj> summaryObjects() override;
    std::optional<obj> summarySelected() override { return shiftsObject(); }
    FilterContext summaryFilter() override { return shiftsFilter(); }
    void summaryFailed(const QString& text) override { statusLine(text); }

private:
    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    Program& program_;
    QPointer<ShiftsPanel> panel_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<LongOperation> long_;
    std::unique_ptr<Report5Page> report5_;
};

}  // namespace corvane
