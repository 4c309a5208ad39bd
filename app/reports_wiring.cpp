/*
 * Creates the reports panel, places it in the main window and serves as its host: it supplies the
 * periods, shows previews, names export files and opens the results. The constructor sets up the
 * panel before the report pages, which hold a reference to it, and the destructor takes the pages
 * down first. Both exports of the point list start from the same lines and the moments of the
 * selection pickers; print goes to the preview, while Excel goes through a file and then openFile.
 * If a file cannot be opened, the user is offered its folder instead.
 */
#include "app/reports_wiring.h"

#include "app/chosen_object.h"

#include "analysis/report_period.h"
#include "analysis/sat_list_print.h"
#include "analysis/windows/tfmpreview.h"
#include "analysis/xlsx_export.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/program.h"
#include "app/report_pages_wiring.h"
#include "data/objects.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/windows/save_file_dialog.h"
#include "shell/windows/tform1.h"

#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimeEdit>
#include <QUrl>

namespace corvane {

namespace {

// Named texts of an export's file: "ВЫПОЛНЕНО!", where it went, no program
// that opens it, the offer of its folder.
constexpr int kSavedTitle = 0;
constexpr int kSavedText = 1546, kNoOpenerText = 1547, kOpenFolderText = 1548;

// The time is set to midnight, so the result is a whole number of days; a missing editor gives 0.
double dateDays(const QDateEdit* e)
{
    return e ? toDayCount(QDateTime(e->date(), QTime(0, 0))) : 0;
}

// The part of the day that has passed: 18:00 is 64800000 / 86400000 = 0.75. Added to dateDays it
// makes a full moment.
double timeFraction(const QTimeEdit* e)
{
    return e ? e->time().msecsSinceStartOfDay() / 86400000.0 : 0;
}

}  // namespace

ReportsWiring::ReportsWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, Program& program)
    : app_(app), form_(&form), map_(map), monitor_(monitor), program_(program), context_(std::make_unique<QObject>())
{
    // Set as a replaceable function, so a caller can put another way of opening files in its
    // place.
    opener = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    // This class never deletes the panel. It is followed through a QPointer, and the handlers and
    // the destructor test it for null because the panel can go before the wiring does.
    panel_ = new ReportsPanel;
    panel_->setHost(this);
    form.placeReports(panel_);
    panel_->resetPeriods(Now());
    program.setReportPeriods(panel_);
    // Built before the connections below on purpose or not, the order has an effect: Qt calls
    // slots in the order of connection, so the pages handle a change of object ahead of the panel.
    pages_ = std::make_unique<ReportPagesWiring>(app, form, *panel_, *this, map, monitor, program);

    QObject* ctx = context_.get();
    QObject::connect(&form, &TForm1::reportsToggled, ctx, [this](bool down) { btReportsClick(down); });
    QObject::connect(panel_, &ReportsPanel::pinnedChanged, ctx, [this](bool pinned) { paReportsPinned(pinned); });
    TrackMonitor& track = monitor.monitor;
    QObject::connect(&track, &TrackMonitor::objectChanging, ctx, [this, chosen = std::make_shared<ChosenObject>()](int index) {
        if (panel_ && chosen->changes(program_.objects(), index))
            panel_->objectChanging();
    });
    QObject::connect(&track, &TrackMonitor::objectChanged, ctx, [this](int index) {
        if (!panel_)
            return;
        QStringList names;
        QList<bool> ticked;
        Objects& objects = program_.objects();
        // An index outside the list leaves both lists empty, which empties the panel's drivers
        // too. Otherwise names and ticks are parallel, one entry of each per driver.
        if (objects.valid(index))
            for (const driv& d : objects.allObjects[size_t(index)].obj.drivers) {
                names.append(d.name);
                ticked.append(d.selected);
            }
        panel_->objectChanged(names, ticked);
    });
    if (PointListPanel* list = monitor.panel()) {
        QObject::connect(list, &PointListPanel::printClicked, ctx, [this] { btPrintGPSClick(); });
        QObject::connect(list, &PointListPanel::excelClicked, ctx, [this] { AdvGlowButton30Click(); });
    }
}

// The pages use the panel and this host, so they go before anything is detached. The program and
// the panel can outlive this object and must not keep pointers to it or its panel.
ReportsWiring::~ReportsWiring()
{
    pages_.reset();
    context_.reset();
    program_.setReportPeriods(nullptr);
    if (panel_)
        panel_->setHost(nullptr);
}

// Closing a pinned panel unpins it first, and pinnedChanged then leads to paReportsPinned. The map
// is redrawn only on closing, while the parameters are saved both ways.
void ReportsWiring::btReportsClick(bool down)
{
    if (!down) {
        if (panel_ && panel_->isPinned())
            panel_->setPinned(false);
        app_.seams.map.refresh_main_screen();
    }
    app_.seams.shell.save_params();
}

// Drops the finished map picture before asking for a redraw, so the old one is not reused, and
// puts the overlay box back at its starting left edge.
void ReportsWiring::paReportsPinned(bool pinned)
{
    if (form_)
        form_->pinReports(pinned);
    map_.map.clear_image();
    app_.seams.map.refresh_screen();
    map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
}

// Without the form only the current moment is filled in, and the selection fields keep their
// defaults.
PeriodSources ReportsWiring::periodSources()
{
    PeriodSources s;
    s.now = Now();
    if (form_) {
        const TForm1::PeriodEdits e = form_->periodEdits();
        s.selBeginDate = dateDays(e.beginDate);
        s.selBeginTime = timeFraction(e.beginTime);
        s.selEndDate = dateDays(e.endDate);
        s.selEndTime = timeFraction(e.endTime);
    }
    return s;
}

std::pair<double, double> ReportsWiring::selectionMoments()
{
    const PeriodSources s = periodSources();
    return {periodMoment(s.selBeginDate, s.selBeginTime), periodMoment(s.selEndDate, s.selEndTime)};
}

void ReportsWiring::showReport(const TextReport& report)
{
    if (auto* preview = app_.forms.fmPreview.data())
        preview->showReport(report);
}

QString ReportsWiring::chooseCsvFile()
{
    return askSaveFileName(form_, QStringLiteral("Сохранение CSV-файла"), {QStringLiteral("CSV-файлы (*.csv)")},
                           QStringLiteral("csv"));
}

QString ReportsWiring::exportsFolder()
{
    const QString folder = appDir() + QStringLiteral("exports/");
    // mkpath also succeeds when the folder already exists, so this can run before every export.
    // The returned path ends in a slash and a file name can be appended directly.
    QDir().mkpath(folder);
    return folder;
}

void ReportsWiring::openFile(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    app_.Memo_Lines_Add(restr(kSavedText).arg(native));
    // An empty opener is treated like one that failed, since calling an empty std::function would
    // throw.
    if (opener && opener(path))
        return;
    QString text = restr(kSavedText).arg(native) + QLatin1Char('\n');
    // The missing program is explained once per run; later failures still name the file and offer
    // its folder.
    if (!noOpenerSaid_) {
        noOpenerSaid_ = true;
        app_.Memo_Lines_Add(restr(kNoOpenerText));
        text += restr(kNoOpenerText) + QLatin1Char('\n');
    }
    offerFolder(path, text);
}

void ReportsWiring::csvSaved(const QString& path)
{
    const QString line = restr(kSavedText).arg(QDir::toNativeSeparators(path));
    app_.Memo_Lines_Add(line);
    offerFolder(path, line + QLatin1Char('\n'));
}

// Any answer other than a confirmed Yes leaves the folder closed. A folder that cannot be opened
// is only noted in the log, without a second message.
void ReportsWiring::offerFolder(const QString& path, const QString& text)
{
    const int answer = app_.balloon.ask(restr(kSavedTitle), text + restr(kOpenFolderText), BalloonKind::Information,
                                        BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        app_.Memo_Lines_Add(QStringLiteral("Папка %1 не открыта").arg(QDir::toNativeSeparators(folder)));
}

void ReportsWiring::exportFailed(const QString& message)
{
    app_.Memo_Lines_Add(message);
    app_.balloon.ask(QString::fromUtf8(kTitleErrorLower), message, BalloonKind::Error, BalloonButtons::Ok);
}

QStringList ReportsWiring::pointListLines() const
{
    const PointListModel& list = monitor_.monitor.points;
    QStringList items;
    items.reserve(list.rowCount());
    for (int i = 0; i < list.rowCount(); ++i)
        items.append(list.lineText(i));
    return items;
}

void ReportsWiring::btPrintGPSClick()
{
    const QStringList items = pointListLines();
    const auto [start, end] = selectionMoments();
    showReport(satListReport(start, end, items, monitor_.monitor.selection.trackPoints));
}

void ReportsWiring::AdvGlowButton30Click()
{
    const QStringList items = pointListLines();
    const auto [start, end] = selectionMoments();
    // The time is written with hyphens because Windows does not allow colons in file names.
    const QString stem = exportsFolder() + QStringLiteral("SAT ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    QString path = stem + QStringLiteral(".xlsx");
    // The stamp is exact to the second, so two exports within one second would share a name. The
    // second file then gets " (2)", the next " (3)", and no earlier export is overwritten.
    for (int n = 2; QFile::exists(path); ++n)
        path = stem + QStringLiteral(" (%1).xlsx").arg(n);
    QString error;
    if (!writeXlsx(path, columnSheet(satListSheetLines(start, end, items)), &error)) {
        exportFailed(error);
        return;
    }
    openFile(path);
}

// The wiring keeps references to all five arguments, so they must outlive the returned object.
std::unique_ptr<ReportsWiring> wireReports(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor,
                                           Program& program)
{
    return std::make_unique<ReportsWiring>(app, form, map, monitor, program);
}

}  // namespace corvane
