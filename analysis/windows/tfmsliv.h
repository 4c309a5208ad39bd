#pragma once
// "Отчет по заправкам и сливам топлива": the fills and drains found in the
// readings of report 4, with their places, the totals, print, the Excel and
// CSV files, and a click centring the map on an event. Stay-on-top and not
// modal.
#include "analysis/fuel_event_places.h"
#include "analysis/fuel_events.h"
#include "shell/windows/awaited_answer.h"

#include <QDialog>

#include <optional>

class QAction;
class QFrame;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace corvane {

class FuelLevelReportPage;
class ReportsHost;

// What the window needs of the program besides report 4.
class SlivHost {
public:
    virtual ~SlivHost() = default;
    // The object selected in the main object tree (0: none) and its tank-1
    // fuel-jump threshold (selFuelJump1).
    virtual qint32 selectedObjectId() = 0;
    virtual qint32 fuelJump() = 0;
    // fuelGapFilter of the filter in force: the 30-minute switch.
    virtual bool fuelGapFilter() = 0;
    // The parameters the events' place lookup opens its connection with.
    virtual ConnectionParams slivConnection() = 0;
    virtual DataSource dataSource() = 0;
    virtual int coordFormat() = 0;
    // Makes (lon, lat) the map's current point and redraws the map.
    virtual void showPlace(double lon, double lat) = 0;
    // The events changed: the map draws them anew.
    virtual void eventsChanged() = 0;
    // Report 4 built for the selected object over the track's period, the
    // detection (detect) to follow once it is there. False when no build
    // started (no object selected, or one running already).
    virtual bool buildReport() = 0;
};

class TfmSliv : public QDialog {
    Q_OBJECT
public:
    explicit TfmSliv(QWidget* parent = nullptr);

    void setHost(SlivHost* host) { host_ = host; }
    // The print preview, the CSV dialog and the Excel files.
    void setOutput(ReportsHost* output) { output_ = output; }
    // Report 4, whose readings and header lines the detection reads.
    void setReport(const FuelLevelReportPage* report) { report_ = report; }

    // AdvGlowButton1Click ("Строить"): the detection on report 4's
    // readings; while report 4 holds none, it is built first (the window
    // computes what it shows, whether or not the report was built).
    void AdvGlowButton1Click();
    // The detection on the readings report 4 holds now; the events are
    // listed once their places are found ("Строить" waits meanwhile).
    void detect();
    // The places of the events found are awaited.
    bool placing() const { return placesWait_.waiting(); }
    // Report 4 was rebuilt: the header lines taken, the list emptied.
    void reportChanged();
    // sgSlivSelectCell: `row` counts the grid's rows with the title row as 0.
    void sgSlivSelectCell(int row);
    void btPrintClick();
    void itExcel1Click();
    void itExcel2Click();

    // fuelEvents: the events of the last detection.
    const std::vector<FuelEvent>& fuelEvents() const { return events_; }
    // The header lines report 4 gave the window.
    const QStringList& headerLines() const { return headerLines_; }

    QTableWidget* sgSliv = nullptr;
    QTextEdit* rich1 = nullptr;
    QPushButton* btPrint = nullptr;
    QPushButton* btExcel = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;  // "Строить"
    QPushButton* AdvGlowButton2 = nullptr;  // "Закрыть"
    QMenu* pmExport = nullptr;
    QAction* itExcel1 = nullptr;
    QAction* itExcel2 = nullptr;
    QFrame* PanelRep4 = nullptr;
    QProgressBar* pbrep4 = nullptr;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void clearList();
    void fill();
    // The places awaited are not listed when they come; the wait bar hidden.
    void dropPlaces();
    void placed(quint64 ticket, const std::vector<FuelEvent>& events);

    SlivHost* host_ = nullptr;
    ReportsHost* output_ = nullptr;
    const FuelLevelReportPage* report_ = nullptr;
    QStringList headerLines_;
    std::vector<FuelEvent> events_;
    AwaitedAnswer placesWait_;  // the events' places; "Строить" waits for them
    FuelEventPlaces places_;
};

}  // namespace corvane
