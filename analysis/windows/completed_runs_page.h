#pragma once
// The page "Завершенные расписания" of the schedule panel: the completed
// runs chosen by period, object and schedule (each row keeps its run's id),
// checking and deleting them, the evaluation of the clicked run into the
// labels and the coloured point list, the single-run report and the report
// over the checked runs to Excel, print and CSV. The checked runs are read
// in a worker (CheckedRunsReader) while the progress bar counts them; the
// report is built and sent once they are all read.
#include "analysis/checked_runs_reader.h"
#include "analysis/report_grid.h"
#include "analysis/run_evaluation.h"
#include "analysis/run_report_store.h"
#include "analysis/text_report.h"
#include "data/connection.h"
#include "data/window_read.h"
#include "data/window_write.h"
#include "data/windows/read_note.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class QVBoxLayout;

namespace corvane {

class ReportsHost;
class SheetBlock;

// What the page needs of the program besides the report outputs.
// FuelLitres: the litres of a raw fuel level of an object (calc_fuel).
class CompletedRunsHost : public FuelLitres {
public:
    virtual RunReadSettings readSettings() = 0;
    // The right to delete completed runs; without it the refusal is shown.
    virtual bool mayDelete() = 0;
    // "Вы уверены?" / "Удалить выбранные расписания?": false on No.
    virtual bool confirmDelete() = 0;
    virtual void statusLine(const QString& text) = 0;
    // The local now (the period's start-up preset).
    virtual double now() = 0;
    // The parameters of the connection the checked runs are read with.
    virtual ConnectionParams runsConnection() = 0;
};

class CompletedRunsPage : public QWidget {
    Q_OBJECT
public:
    // cbSched: the schedule filter the schedule panel fills (item 0 "все",
    // then the schedules with their ids as item data); the page takes it
    // into its own layout.
    CompletedRunsPage(RunReportStore& store, CompletedRunsHost& host, QComboBox* cbSched, QWidget* parent = nullptr);

    void setOutput(ReportsHost* output) { output_ = output; }

    QDateEdit* dtDate1 = nullptr;
    QTimeEdit* dtTime1 = nullptr;
    QDateEdit* dtDate2 = nullptr;
    QTimeEdit* dtTime2 = nullptr;
    QComboBox* cbObj = nullptr;
    QComboBox* cbSched = nullptr;
    QButtonGroup* rbRaces = nullptr;
    QPushButton* tbSelSched = nullptr;
    QPushButton* btReport = nullptr;
    QPushButton* AdvGlowButton44 = nullptr;  // check all
    QPushButton* AdvGlowButton45 = nullptr;  // uncheck all
    QPushButton* AdvGlowButton46 = nullptr;  // invert
    QPushButton* btDelSelSched = nullptr;
    QTreeWidget* lvRaces = nullptr;
    // Over the runs: "reading", or why the list or the clicked run's
    // evaluation is empty.
    QLabel* lbRead = nullptr;
    QTreeWidget* lvRacPoints = nullptr;
    QLabel* captionLabels[12] = {};  // lbSched_1 .. lbSched_12
    QLabel* valueLabels[12] = {};    // lbSched1 .. lbSched12
    QMenu* pmReport = nullptr;
    QFrame* paRep = nullptr;
    QProgressBar* pbRep = nullptr;

    // The objects filter: "все" first, then "id: name" per object.
    void setObjectItems(const QStringList& items);

    RunFilter filter() const;
    // Starts reading the runs of the filter on a worker; the list is filled
    // when they arrive, and says why it is empty when the read gave up.
    void tbSelSchedClick();
    WindowRead& listRead() { return listRead_; }
    void AdvGlowButton44Click(int tag);
    // Deletes the checked runs on a worker of the page's own (WindowWrite);
    // the list is read again once the deletion has landed.
    void btDelSelSchedClick();
    WindowWrite& writes() { return writes_; }
    // Starts reading the clicked run; its evaluation fills the labels and
    // the point list when it arrives.
    void lvRacesClick();
    WindowRead& runRead() { return runRead_; }
    // The single-run report by tag: 0 Excel, 1 print, 2 CSV.
    void CustomItem19Click(int tag);
    // The report over the checked runs by tag (any other tag: the table
    // only): the runs are read in the worker, the report goes out on the
    // answer. Nothing is started while a reading goes on.
    void TeItem16Click(int tag);
    bool readingCheckedRuns() const { return awaitingRuns_; }
    // The host goes: a reading going on is stopped and its answer dropped.
    void cancelCheckedRuns();

    // The runs of the listed rows, in row order.
    const QVector<CompletedRun>& listed() const { return listed_; }
    const RunEvaluation& reportRun() const { return reportRun_; }
    const QStringList& reportHeaderLines() const { return reportHeaderLines_; }
    // The single run's grid (title row and the point rows) with the row
    // colours (background, text), and the checked runs' table.
    ReportGrid singleRunGrid() const;
    QVector<std::pair<QColor, QColor>> singleRunColours() const;
    const ReportGrid& checkedRunsGrid() const { return sgReport_; }
    // The print texts and the sheets of the two reports.
    TextReport singleRunPrint() const;
    TextReport checkedRunsPrint() const;
    SheetBlock singleRunSheet() const;
    SheetBlock checkedRunsSheet() const;

private:
    // The parts of the page, built in this order by the constructor.
    void buildFilters(QVBoxLayout* top, QComboBox* schedules);
    void buildCommands(QVBoxLayout* top);
    void buildLists(QVBoxLayout* top);
    void buildProgress(QVBoxLayout* top);
    void buildReportMenu();

    // What the worker reads for the evaluation of one run.
    struct RunRead {
        std::optional<CompletedRun> run;  // none: the run is gone
        RunEvaluationInput input;
        QStringList problems;
    };
    void resetResult();
    void showRun(const CompletedRun& listed, const RunRead& r);
    void showRuns(QVector<CompletedRun> runs);
    void checkedRunsRead(const CheckedRunsAnswer& answer);
    void endReading();
    QString excelPath() const;
    void writeSheet(const SheetBlock& block);
    // `print()` gives the TextReport and `sheet()` the SheetBlock, built only
    // for the output chosen.
    template <class Print, class Sheet>
    void sendReport(int tag, const QStringList& headerLines, const ReportGrid& grid, bool withHeader,
                    const Print& print, const Sheet& sheet);

    RunReportStore& store_;
    CompletedRunsHost& host_;
    ReportsHost* output_ = nullptr;
    QVector<CompletedRun> listed_;
    RunEvaluation reportRun_;
    QStringList reportHeaderLines_;
    ReportGrid sgReport_;
    CheckedRunsReader reader_;
    WindowRead listRead_;
    WindowRead runRead_;   // the clicked run's evaluation
    // The deletions.
    WindowWrite writes_{QStringLiteral("completed_runs_write"),
                        QStringLiteral("удаление завершенных расписаний не завершено")};
    ReadNote* note_ = nullptr;
    bool awaitingRuns_ = false;
    int reportTag_ = -1;  // the output asked for with the reading
};

}  // namespace corvane
