#pragma once
// The contents of the dock panel `paReports` ("Отчеты"): the report pager
// `AdvOfficePager3` with its four pages, the drivers list `lbDrivers` beside
// it and the caption's pin button.
//
// Every page has the same frame: the period pickers (start date and time,
// end date and time) with their four buttons carrying the page's Tag and
// opening the period menus, the print button, the "В Excel" button opening
// the export menu, the header box above the grid (not on "Сводный"), the
// grid and the processing panel over it while a report is made.
//
// | page             | period Tag | export Tag | header    | grid   | print, K      |
// | "За период"      | 4          | 1          | richrep1  | sgRep1 | fr1, 6        |
// | "По уровню ..."  | 2          | 4          | richRep4  | sgRep4 | fr4, 6        |
// | "По сработке ..."| 3          | 3          | richrep3  | sgRep3 | fr3, 4        |
// | "Сводный"        | 5          | 5          | none      | sgRep5 | fr7, all      |
//
// The reports that fill the grids and header boxes build on this:
//
//   const ReportPeriod p = panel.period(tag);               // the pickers
//   const PeriodBounds b = periodBounds(p, rule);           // report_period.h
//   const PeriodCondition c = periodCondition(source, idObj, b);
//   ... "SELECT ..." + c.fromWhere, c.bind(query); keep a row when
//   b.contains(T) and show it at displayTime(T, rule);
//   panel.setHeader(tag, reportHeaderBlock(report3HeaderTexts(),
//       panel.startOf(tag), panel.endOf(tag), object, panel.tickedDrivers(),
//       *countSignalLosses(db, source, idObj, b)));           // report_header.h
//   then fill page(i).grid (row 0 of a ReportGrid is its header row).
//
// Print and export are then the page's: printReport() is the grid-to-text
// printing (grid_print.h, text_report.h) shown through ReportsHost; the
// Excel file is the standard fill (xlsx_export.h: standardSheet, then
// setColours / ExcelRangeBorders for a report that adds to it, writeXlsx);
// the CSV file is csv_export.h. A report whose print or sheet differs
// (report 1's row colours, the summary's borders) changes printReport or
// itExcel1Click for its Tag. What the panel needs of the rest of the
// program comes through ReportsHost.
#include "analysis/report_period.h"
#include "analysis/text_report.h"

#include <QStringList>
#include <QWidget>

#include <array>

class QAction;
class QDateEdit;
class QFrame;
class QListWidget;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTextEdit;
class QTimeEdit;
class QToolButton;

namespace corvane {

class ReportGridView;

class ReportsHost {
public:
    virtual ~ReportsHost() = default;
    // The local now and the track selection's pickers ("С календаря выборки").
    virtual PeriodSources periodSources() = 0;
    // Shows a prepared text report in the preview window (modal).
    virtual void showReport(const TextReport& report) = 0;
    // The CSV save dialog ("Сохранение CSV-файла"); empty when cancelled.
    virtual QString chooseCsvFile() = 0;
    // The folder of the Excel files (with a trailing '/'); made when missing.
    virtual QString exportsFolder() = 0;
    // Opens a written file in its default application.
    virtual void openFile(const QString& path) = 0;
    // A CSV file was written: the user is told where it went.
    virtual void csvSaved(const QString& path) = 0;
    // An export that failed: one clear message.
    virtual void exportFailed(const QString& message) = 0;
};

class SheetBlock;
struct ReportGrid;

// A page whose print and Excel sheet differ from the plain grid's (the
// movement report's row colours): it makes them from the header lines and
// the grid.
class ReportPageOutput {
public:
    virtual ~ReportPageOutput() = default;
    virtual TextReport pagePrint(const QStringList& headerLines, const ReportGrid& grid) const = 0;
    virtual SheetBlock pageSheet(const QStringList& headerLines, const ReportGrid& grid) const = 0;
};

class ReportsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReportsPanel(QWidget* parent = nullptr);

    struct Page {
        int periodTag = 0;
        int exportTag = 0;
        QString templ;     // the print's report object
        int printColumns = 0;  // K; 0: all
        QWidget* page = nullptr;
        QDateEdit* date1 = nullptr;
        QTimeEdit* time1 = nullptr;
        QDateEdit* date2 = nullptr;
        QTimeEdit* time2 = nullptr;
        QToolButton* btDate1 = nullptr;
        QToolButton* btTime1 = nullptr;
        QToolButton* btDate2 = nullptr;
        QToolButton* btTime2 = nullptr;
        QToolButton* btPrint = nullptr;
        QToolButton* btExcel = nullptr;
        QTextEdit* header = nullptr;  // none on "Сводный"
        ReportGridView* grid = nullptr;
        QFrame* processing = nullptr;
        QProgressBar* progress = nullptr;
    };

    void setHost(ReportsHost* host) { host_ = host; }
    // The page of an export Tag prints and exports through `output` (null:
    // the plain grid again).
    void setPageOutput(int exportTag, ReportPageOutput* output);

    QTabWidget* AdvOfficePager3 = nullptr;
    QListWidget* lbDrivers = nullptr;
    QToolButton* paReportsCaptionBtn = nullptr;
    // "Диаграмма скорости" on the page "За период": the speed chart window.
    QToolButton* AdvGlowButton9 = nullptr;
    QMenu* pmBegin_ = nullptr;
    QMenu* pmEnd_ = nullptr;
    QMenu* pmBegin_2 = nullptr;
    QMenu* pmEnd_2 = nullptr;
    QMenu* pmExport = nullptr;
    QAction* it1 = nullptr;
    QAction* it2 = nullptr;
    QAction* it_3 = nullptr;
    QAction* it3 = nullptr;
    QAction* it4 = nullptr;
    QAction* it_5 = nullptr;
    QAction* itt1 = nullptr;
    QAction* itt2 = nullptr;
    QAction* itt3 = nullptr;
    QAction* itt4 = nullptr;
    QAction* itExcel1 = nullptr;
    QAction* itExcel2 = nullptr;

    // The header lines of the report being exported (refilled by every
    // export; lives for the run).
    QStringList reportHeaderLines;
    // The summary's layout (rbRep5_2 "Краткий"): its print colours rows by
    // pairs and its sheet frames every object's pair of rows.
    bool summaryBrief = false;
    // The speed chart shows the movement report's chart (until the object
    // changes); the chart button fills it from the track only without one.
    bool speedChartFromReport = false;

    // The page of a period Tag (2..5); null for any other.
    const Page* pageOfPeriodTag(int tag) const;
    // The page of an export Tag (1, 3, 4, 5); null for any other.
    const Page* pageOfExportTag(int exportTag) const;
    const Page& page(int index) const { return pages_[size_t(index)]; }
    static constexpr int kPageCount = 4;

    // The pickers of a page (by period Tag) as day counts, and back.
    ReportPeriod period(int tag) const;
    void setPeriod(int tag, const ReportPeriod& period);
    // Every page's period to today 00:00 - now (start-up).
    void resetPeriods(double now);
    // The local period moments of a page.
    double startOf(int tag) const { return startMoment(period(tag)); }
    double endOf(int tag) const { return endMoment(period(tag)); }

    // The header box of a page gets `lines` (the report also keeps them
    // for its export).
    void setHeader(int tag, const QStringList& lines);

    // The menu items by the Tag they carry.
    void periodItemClick(PeriodItem item, int tag);
    // The period buttons: the menu gets the Tag and opens under the button.
    void btTime1_1Click(int tag);
    void btTime1_2Click(int tag);
    void btDate1_1Click(int tag);
    void btDate4_2Click(int tag);
    // "В Excel": the export menu gets the button's Tag.
    void AdvGlowButton11Click(int exportTag);
    // itExcel1Click: the Excel file; itExcel2Click: the CSV file.
    void itExcel1Click(int exportTag);
    void itExcel2Click(int exportTag);
    // The print button of a page (grid-to-text printing into the preview).
    void printClick(int exportTag);
    // The text report a page prints.
    TextReport printReport(int exportTag) const;

    // A change of object: the report grids to two rows, the header boxes
    // and reportHeaderLines emptied (before the selection); then the drivers
    // list of the new object (each ticked when its flag is set) and page 0.
    void objectChanging();
    void objectChanged(const QStringList& drivers, const QList<bool>& ticked);
    // The ticked drivers, in list order.
    QStringList tickedDrivers() const;

    bool isPinned() const { return pinned_; }
    void setPinned(bool pinned);

signals:
    void pinnedChanged(bool pinned);

private:
    void buildPage(Page& p, const QString& caption, int columns, const char* grid, const char* header,
                   const char* print, const char* excel, const char* processing, const char* progress);
    void buildMenus();
    void popup(QMenu* menu, int tag, QWidget* button);
    QString excelPath() const;

    ReportsHost* host_ = nullptr;
    std::array<Page, kPageCount> pages_;
    std::array<ReportPageOutput*, kPageCount> outputs_{};
    int periodMenuTag_ = 0;
    int exportMenuTag_ = 0;
    double shiftDate_ = 0;  // dt1_1 of the shifts panel (Tag 1)
    bool pinned_ = false;
};

}  // namespace corvane
