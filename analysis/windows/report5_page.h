#pragma once
// The page "Сводный" of the reports panel run as summary report 5: the
// layout buttons "Развернутый" and "Краткий", the build button, the three
// check buttons of the object list, and the list `lbDrivers` switching
// between the drivers of the selected object (pages 0-2) and every object
// (this page), each mode keeping its check states while the other is
// shown.
//
// The run goes over the checked objects one at a time, each object's
// figures read by the page's store off the main thread, with the progress
// bars moving between objects and the build button waiting meanwhile; each
// object's figures come from its own values (never from the selected
// object's).
#include "analysis/report5.h"
#include "analysis/summary_store.h"
#include "data/connection.h"
#include "data/objects.h"

#include <QList>
#include <QObject>

#include <optional>
#include <vector>

class QProgressBar;
class QRadioButton;
class QToolButton;

namespace corvane {

class ReportsPanel;
struct Settings;

class Report5Host {
public:
    virtual ~Report5Host() = default;
    // The parameters the page's reads open their connection with.
    virtual ConnectionParams summaryConnection() = 0;
    virtual DataSource summaryDataSource() = 0;
    virtual TimeRule summaryTimeRule() = 0;
    // allObjects in array order (copies).
    virtual std::vector<obj> summaryObjects() = 0;
    // The selected object (its drivers fill the driver mode).
    virtual std::optional<obj> summarySelected() = 0;
    // The filter switches and the present (the preset is each object's).
    virtual FilterContext summaryFilter() = 0;
    virtual void summaryFailed(const QString& text) = 0;
};

class Report5Page : public QObject {
    Q_OBJECT
public:
    static constexpr int kTag = 5;
    static constexpr int kPage = 3;

    Report5Page(ReportsPanel& panel, Settings& settings, Report5Host& host, QObject* parent = nullptr);

    void btRep5Click();
    // Starts the run; the grid follows once every checked object answered
    // (or the first one failed).
    void refresh_report5();
    // A run is in progress.
    bool running() const { return ticket_ != 0; }
    void rbRep5_1Click();  // both layout buttons
    void btS3Click(int tag);  // 0 check all, 1 uncheck all, 2 invert
    void AdvOfficePager3Change(int page);
    // Before a change of object: the object mode's states are kept.
    void objectChanging();

    bool brief() const;
    int reportsLastPage() const { return lastPage_; }
    const QList<bool>& reportsOtherChecks() const { return otherChecks_; }

    QRadioButton* rbRep5_1 = nullptr;  // "Развернутый"
    QRadioButton* rbRep5_2 = nullptr;  // "Краткий"
    QToolButton* btRep5 = nullptr;
    QToolButton* btS1 = nullptr;
    QToolButton* btS2 = nullptr;
    QToolButton* btS3 = nullptr;
    QProgressBar* pbRep51 = nullptr;
    QProgressBar* pbRep52 = nullptr;
    QProgressBar* pbRep53 = nullptr;

private:
    QList<bool> checks() const;
    void fillList(bool objectMode);
    void showGrid(const ReportGrid& grid);
    // The next checked object asked for, or the run ended.
    void askNext();
    void computed(quint64 ticket, bool ok, const WindowFigures& figures, const QString& error);
    void finishRun();

    // The run in progress: the checked objects with their list rows, what
    // is asked of each, and the grid so far.
    struct RunItem {
        int row = 0;
        obj object;
        WindowRequest request;
    };
    struct Run {
        std::vector<RunItem> items;
        size_t next = 0;
        ConnectionParams params;
        Report5View view;
        ReportGrid grid;
    };

    ReportsPanel& panel_;
    Settings& settings_;
    Report5Host& host_;
    int lastPage_ = 0;
    QList<bool> otherChecks_;
    bool skipSwitch_ = false;
    Run run_;
    quint64 ticket_ = 0;  // the object's figures awaited; 0: no run
    SummaryStore store_;
};

}  // namespace corvane
