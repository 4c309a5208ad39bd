// The print and export actions of the report pages.
#include "analysis/csv_export.h"
#include "analysis/grid_print.h"
#include "analysis/report5.h"
#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/reports_panel.h"
#include "analysis/xlsx_export.h"

#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QProgressBar>
#include <QTableWidget>
#include <QTextEdit>

namespace corvane {

// outputs_ runs parallel to pages_: entry i belongs to page i. A tag that matches no page changes
// nothing, and passing null takes an output away again, so the page falls back to the standard
// layout.
void ReportsPanel::setPageOutput(int exportTag, ReportPageOutput* output)
{
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].exportTag == exportTag)
            outputs_[i] = output;
}

TextReport ReportsPanel::printReport(int exportTag) const
{
    const Page* p = pageOfExportTag(exportTag);
    if (!p)
        return {};
    // Report 5 is settled before outputs_ is looked at, so an output set for tag 5 has no effect
    // here or in itExcel1Click.
    if (exportTag == 5)
        return report5Print(startOf(p->periodTag), endOf(p->periodTag), gridOf(*p->grid), summaryBrief);
    const QStringList header = p->header ? headerLinesOf(*p->header) : QStringList();
    // p points into pages_, so the pointer difference is the page's index and also its place in
    // outputs_.
    if (const ReportPageOutput* out = outputs_[size_t(p - pages_.data())])
        return out->pagePrint(header, gridOf(*p->grid));
    return gridReport(p->templ, header, gridOf(*p->grid), p->printColumns);
}

void ReportsPanel::printClick(int exportTag)
{
    const Page* p = pageOfExportTag(exportTag);
    if (!p)
        return;
    // A range of 0 to 0 is Qt's busy indicator: the report is built in one call and gives no steps
    // to count.
    p->progress->setRange(0, 0);
    p->processing->show();
    const TextReport report = printReport(exportTag);
    p->processing->hide();
    if (host_)
        host_->showReport(report);
}

QString ReportsPanel::excelPath() const
{
    return newReportXlsxPath(host_ ? host_->exportsFolder() : QString());
}

// The sheet is built from the grid as it is filled now, and the file is opened only once it has
// been written; a failed write ends in exportFailed with the error text.
void ReportsPanel::itExcel1Click(int exportTag)
{
    const Page* p = pageOfExportTag(exportTag);
    if (!p || !host_)
        return;
    // The header lines: the page's header box; the summary has none and
    // takes its period line.
    reportHeaderLines = p->header ? headerLinesOf(*p->header)
                                  : report5CsvHeader(startOf(p->periodTag), endOf(p->periodTag));
    const QString path = excelPath();
    QString error;
    const ReportPageOutput* out = outputs_[size_t(p - pages_.data())];
    const SheetBlock sheet = exportTag == 5
        ? report5Sheet(startOf(p->periodTag), endOf(p->periodTag), gridOf(*p->grid), summaryBrief)
        : out ? out->pageSheet(reportHeaderLines, gridOf(*p->grid))
              : standardSheet(reportHeaderLines, gridOf(*p->grid));
    if (!writeXlsx(path, sheet, &error)) {
        host_->exportFailed(error);
        return;
    }
    host_->openFile(path);
}

void ReportsPanel::itExcel2Click(int exportTag)
{
    const Page* p = pageOfExportTag(exportTag);
    if (!p || !host_)
        return;
    // An empty path means no file was chosen: the click ends before reportHeaderLines is replaced.
    const QString path = host_->chooseCsvFile();
    if (path.isEmpty())
        return;
    // exp_tocsv_rep1/3/4: get_to_strs of the header box; exp_tocsv_rep5: the
    // period line and an empty line.
    reportHeaderLines = p->header ? headerLinesOf(*p->header)
                                  : report5CsvHeader(startOf(p->periodTag), endOf(p->periodTag));
    QString error;
    if (!export_tocsv(path, reportHeaderLines, gridOf(*p->grid), true, &error))
        host_->exportFailed(error);
    else
        host_->csvSaved(path);
}

}  // namespace corvane
