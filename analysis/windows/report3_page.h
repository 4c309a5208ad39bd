#pragma once
// The page "По сработке датчиков" of the reports panel run as report 3: the
// sensor list `cbDevice` ("Датчик:") filled with the sensors the selected
// object reported (refresh_devices; also whenever the page is shown), the
// build button, the report built on a worker (the build button disabled and
// the processing panel shown meanwhile, both restored on every path), the
// chosen interval painted silver and a click moving the map to where the
// sensor came on.
#include "analysis/report3.h"
#include "analysis/report_run.h"
#include "analysis/windows/report_pages_host.h"

#include <QObject>

#include <optional>

class QComboBox;
class QLabel;
class QToolButton;
class QWidget;

namespace corvane {

class ReportsPanel;

class SensorReportPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kTag = 3;  // the page's period Tag

    SensorReportPage(ReportsPanel& panel, ReportPagesHost& host, QObject* parent = nullptr);

    // The sensors of the selected object into cbDevice (read on a worker;
    // the first one selected).
    void refresh_devices();
    // AdvGlowButton33Click: builds the report (nothing while one is built).
    // A sensor text that is not a whole number is refused with a message
    // before anything is read.
    void refresh_report3();
    // sgRep3ClickCell: `row` counts the grid's rows with the title row as 0.
    void sgRep3ClickCell(int row, int column);
    // The selection of another object: the intervals forgotten.
    void clear();

    const std::vector<SensorEvent>& events() const { return report_.events; }
    int rep3SelectedRow() const { return selectedRow_; }

    bool isBusy() const { return run_.isBusy() || devicesRun_.isBusy(); }
    bool waitIdle(int timeoutMs = 60000) { return devicesRun_.waitIdle(timeoutMs) && run_.waitIdle(timeoutMs); }

    QLabel* lbDevice = nullptr;
    QComboBox* cbDevice = nullptr;
    QToolButton* AdvGlowButton33 = nullptr;  // "Построить (обновить) отчет"

protected:
    // The page shown (its tab chosen, the panel opened): the sensors of the
    // chosen object are read again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finished(const Report3& report, const QString& connectionError);
    void fill();
    void paintRows();
    void busy(bool on);
    void readDevices();

    ReportsPanel& panel_;
    ReportPagesHost& host_;
    QWidget* page_ = nullptr;
    ReportRun run_;
    ReportRun devicesRun_;
    std::optional<qint32> devicesWanted_;  // the object whose sensors are still to read
    Report3 report_;
    int coordFormat_ = 1;
    int selectedRow_ = -1;
};

}  // namespace corvane
