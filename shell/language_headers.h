#pragma once
// The captions that refresh_sgs writes where the window re-translation does
// not reach: the header rows of the report grids, the chart tool texts and
// the report template texts, each in the current language.
#include <QString>
#include <QStringList>

namespace corvane {

// The header row of a grid, column 0 onward. Grids are named as the windows
// hold them: "sgSessions", "sgRep1", "sgRep3", "sgRep4", "sgReport",
// "sgReport2", "sgRaces" on the main window and "fmAddObject.sgCalibr",
// "fmAddObject.sgCalibr2", "fmMessGps.tbl", "fmPointsFuel.sgTable",
// "fmPolygon.lvLines", "fmPolyline.lvLines", "fmSliv.sgSliv". The "№"
// columns and "Description" stay the same in every language. An unknown
// grid gives an empty list.
QStringList gridHeaderTexts(const QString& grid);
// The grids above, in the order refresh_sgs fills them.
QStringList captionGrids();
// Which columns of a grid are fitted to their texts after its header is
// written: every column, the given number of leading columns, or none here
// because the window fits its own grid (also for an unknown grid).
inline constexpr int kAllColumns = -1;
inline constexpr int kWindowFitting = 0;
int gridFittedColumns(const QString& grid);

// The twelve chart texts of "fmFuelDiagram", "fmIn4" or "fmSpeedDiag", in
// this order: the chart editor's title, the chart preview's title, then the
// hints of the zoom, rotate, normal, move, copy, 3D, save, print, edit and
// depth buttons. An unknown window gives an empty list.
enum ChartText { ChartEditorTitle, ChartPreviewTitle, ChartZoom, ChartRotate, ChartNormal,
                 ChartMove, ChartCopy, Chart3D, ChartSave, ChartPrint, ChartEdit, ChartDepth };
QStringList chartTexts(const QString& window);

// The texts of one report template: "memo1" (the title), "sysmemo3" (the
// page line) and "sysmemo4" (the creation line). Templates: "fmSliv.fr4",
// "fr1" .. "fr8", "frPlan". An unknown template gives empty texts.
struct ReportTemplateTexts {
    QString memo1;
    QString sysmemo3;
    QString sysmemo4;
};
ReportTemplateTexts reportTemplateTexts(const QString& templ);
QStringList captionReports();

}  // namespace corvane
