// The reports in the wired program: btReports opens and closes the panel
// "Отчеты" (a pinned panel is unpinned when closed), start-up resets the
// report periods with the selection pickers, a change of object empties the
// report grids and fills the drivers list, and the SAT-data list prints
// through the preview window and exports its sheet into exports/.
#include "analysis/windows/report_grid_view.h"
#include <QTableWidget>
#include "analysis/windows/reports_panel.h"
#include "analysis/windows/tfmpreview.h"
#include "analysis/windows/tfmfueldiagram.h"
#include "analysis/windows/tfmin4.h"
#include "analysis/windows/tfmprobeg2.h"
#include "analysis/windows/tfmsliv.h"
#include "analysis/windows/tfmtravel.h"
#include "app/map_wiring.h"
#include "app/report_pages_wiring.h"
#include "app/reports_wiring.h"
#include "app/shifts_wiring.h"
#include "analysis/windows/shifts_panel.h"
#include "app/startup.h"
#include "monitor/windows/tfmspeeddiag.h"
#include "app/wired_program.h"
#include "data/objects.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"
#include "tests/app/whole_program_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QComboBox>
#include <QLineEdit>
#include <QLayout>
#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QTabWidget>
#include <QTextEdit>
#include "analysis/windows/report_grid_view.h"
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QPushButton>
#include <QTreeWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace corvane {
namespace {

class ReportsWiringTest : public test::WholeProgramTest {
protected:
    void SetUp() override
    {
        WholeProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        wired->reports().opener = [this](const QString& path) {
            opened << path;
            return true;
        };
    }

    ReportsPanel& panel() { return *wired->reports().panel(); }
    QWidget* paReports() { return form1->findChild<QWidget*>(QStringLiteral("paReports")); }

    QStringList opened;
};

TEST_F(ReportsWiringTest, ReportsButtonOpensThePanelAndClosingUnpinsIt)
{
    EXPECT_EQ(panel().parentWidget(), paReports());
    auto* bt = form1->findChild<QToolButton*>(QStringLiteral("btReports"));
    ASSERT_NE(bt, nullptr);
    bt->click();
    EXPECT_TRUE(form1->isPanelOpen(paReports()));
    EXPECT_TRUE(app->settings.reportsPanelOpen);
    // A picture of the open panel for a person.
    form1->resize(1400, 800);
    form1->layout()->activate();
    const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/reports_panel.png");
    form1->grab().save(picture);
    std::cout << "reports panel picture: " << picture.toStdString() << std::endl;
    panel().paReportsCaptionBtn->click();
    EXPECT_TRUE(panel().isPinned());
    EXPECT_EQ(paReports()->minimumWidth(), paReports()->maximumWidth());
    bt->click();
    EXPECT_FALSE(form1->isPanelOpen(paReports()));
    EXPECT_FALSE(app->settings.reportsPanelOpen);
    EXPECT_FALSE(panel().isPinned());
    EXPECT_EQ(paReports()->maximumWidth(), QWIDGETSIZE_MAX);
}

TEST_F(ReportsWiringTest, StartUpResetsEveryReportPeriodToToday)
{
    panel().setPeriod(3, ReportPeriod{EncodeDate(2020, 1, 1), 0.25, EncodeDate(2020, 1, 2), 0.5});
    StartupFrame* frame = wired->program().startup().parts().frame;
    ASSERT_NE(frame, nullptr);
    const double now = Now();
    frame->resetPickers();
    for (int tag = 2; tag <= 5; ++tag) {
        EXPECT_NEAR(panel().startOf(tag), std::floor(now), 1e-9) << tag;
        EXPECT_NEAR(panel().endOf(tag), now, 5.0 / 86400) << tag;
    }
}

TEST_F(ReportsWiringTest, ChangeOfObjectEmptiesGridsAndFillsTheDrivers)
{
    all_obj o;
    o.obj.id_obj = 3;
    o.obj.drivers = {driv{QStringLiteral("Иванов"), true}, driv{QStringLiteral("Петров"), false}};
    wired->program().objects().allObjects = {o};
    auto* grid = panel().findChild<ReportGridView*>(QStringLiteral("sgRep4"));
    ReportGrid rows;
    rows.columns = grid->columnCount();
    rows.addRow({});
    for (int r = 0; r < 5; ++r)
        rows.addRow(r == 3 ? QStringList{QString(), QStringLiteral("x")} : QStringList{});
    grid->gridModel().setRows(rows);
    panel().AdvOfficePager3->setCurrentIndex(3);
    TrackMonitor& track = wired->monitor().monitor;
    emit track.objectChanging(0);
    EXPECT_EQ(grid->rowCount(), 1);
    emit track.objectChanged(0);
    EXPECT_EQ(panel().lbDrivers->count(), 2);
    EXPECT_EQ(panel().tickedDrivers(), QStringList{QStringLiteral("Иванов")});
    EXPECT_EQ(panel().AdvOfficePager3->currentIndex(), 0);
}

// The objects directory chooses the selected object again when it closes
// (after its dialog was cancelled too): a report built before stays; only
// the choice of another object forgets it.
TEST_F(ReportsWiringTest, AReportStaysWhenTheSameObjectIsChosenAgain)
{
    all_obj kamaz;
    kamaz.obj.id_obj = 3;
    all_obj gazel;
    gazel.obj.id_obj = 4;
    wired->program().objects().allObjects = {kamaz, gazel};
    auto* grid = panel().findChild<ReportGridView*>(QStringLiteral("sgRep4"));
    ASSERT_NE(grid, nullptr);
    auto* header = panel().pageOfPeriodTag(2)->header;
    TrackMonitor& track = wired->monitor().monitor;
    emit track.objectChanging(0);
    emit track.objectChanged(0);
    ReportGrid rows;
    rows.columns = grid->columnCount();
    rows.addRow({});
    for (int r = 0; r < 5; ++r)
        rows.addRow({QString::number(r + 1)});
    grid->gridModel().setRows(rows);
    header->setPlainText(QStringLiteral("Период:01-03-2024 - 01-03-2024 23:59:59"));

    // The directory closes: the same object is chosen again, moved to
    // another place of the list by the reload.
    wired->program().objects().allObjects = {gazel, kamaz};
    emit track.objectChanging(1);
    emit track.objectChanged(1);
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->cellText(4, 0), QStringLiteral("5"));
    EXPECT_FALSE(header->toPlainText().isEmpty());

    emit track.objectChanging(0);  // another object
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(header->toPlainText().isEmpty());
}

// Reports 3 and 4 on their pages, the fills and drains window on report
// 4's readings, its markers on the map and as hints, and the main window's
// buttons that open it.
TEST_F(ReportsWiringTest, FuelAndSensorReportsAreWired)
{
    for (const char* name : {"AdvGlowButton35", "AdvGlowButton36", "AdvGlowButton33"})
        EXPECT_NE(panel().findChild<QToolButton*>(QLatin1String(name)), nullptr) << name;
    EXPECT_NE(panel().findChild<QLineEdit*>(QStringLiteral("edFuel")), nullptr);
    EXPECT_NE(panel().findChild<QComboBox*>(QStringLiteral("cbDevice")), nullptr);
    MapWiring& map = wired->map();
    EXPECT_TRUE(map.map.layers.has(LayerSlot::Charges));
    EXPECT_NE(map.hints.sources.fuelEvents.records, nullptr);
    auto* open = form1->findChild<QToolButton*>(QStringLiteral("AdvGlowButton40"));
    ASSERT_NE(open, nullptr);
    EXPECT_NE(form1->findChild<QToolButton*>(QStringLiteral("btCharge")), nullptr);
    open->click();
    auto* sliv = app->window<TfmSliv>(u"fmSliv");
    ASSERT_NE(sliv, nullptr);
    EXPECT_TRUE(sliv->isVisible());
    EXPECT_TRUE(sliv->windowFlags() & Qt::WindowStaysOnTopHint);
    // No object: the detection finds nothing and the window stays empty.
    sliv->AdvGlowButton1Click();
    EXPECT_TRUE(sliv->fuelEvents().empty());
    EXPECT_EQ(sliv->sgSliv->rowCount(), 1);
    sliv->close();
    // The fuel chart from report 4's page, the input-4 chart from the
    // main window: both stay on top.
    panel().findChild<QToolButton*>(QStringLiteral("AdvGlowButton36"))->click();
    auto* chart = app->window<TfmFuelDiagram>(u"fmFuelDiagram");
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_TRUE(chart->windowFlags() & Qt::WindowStaysOnTopHint);
    chart->close();
    auto* in4Button = form1->findChild<QToolButton*>(QStringLiteral("btIn4"));
    ASSERT_NE(in4Button, nullptr);
    in4Button->click();
    auto* in4 = app->window<TfmIn4>(u"fmIn4");
    ASSERT_NE(in4, nullptr);
    EXPECT_TRUE(in4->isVisible());
    EXPECT_TRUE(in4->data().values.empty());  // no track loaded
    in4->close();
}

// The movement report on the page "За период": its build button and
// boxes are on the page, and the speed chart button shows the report's
// chart (the track's only while no report filled it, and again after a
// change of object).
TEST_F(ReportsWiringTest, MovementReportIsWiredToItsPageAndTheSpeedChart)
{
    const ReportsPanel::Page& page = *panel().pageOfPeriodTag(4);
    for (const char* name : {"btRep1", "btTravel", "chStops", "chP", "chStopControl", "chRun", "chRunControl", "chBlock",
                             "chPointsRep1", "chColorRep1", "btRaceContr", "cbControl1", "cbControl2", "chOnePoint"})
        EXPECT_NE(page.page->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    auto* build = page.page->findChild<QToolButton*>(QStringLiteral("btRep1"));
    build->click();  // no object selected: nothing to build
    EXPECT_TRUE(build->isEnabled());
    EXPECT_FALSE(wired->reports().pages().report1().isBusy());

    SpeedChartData report;
    report.points = {{EncodeDate(2024, 3, 1), 10}, {EncodeDate(2024, 3, 1) + 0.01, 20}};
    report.titleLines = {QStringLiteral("График скорости движения объекта.")};
    wired->reports().pages().fillSpeedChart(report);
    TfmSpeedDiag* chart = app->forms.fmSpeedDiag.data();
    ASSERT_NE(chart, nullptr);
    panel().AdvGlowButton9->click();
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->data().points.size(), 2);
    EXPECT_EQ(chart->data().titleLines, report.titleLines);
    chart->close();
    emit wired->monitor().monitor.objectChanging(0);
    panel().AdvGlowButton9->click();
    EXPECT_TRUE(chart->data().points.isEmpty());  // the (empty) track again
    chart->close();

    // The mileage recalculation from the main window's button lists the
    // objects (the dialog is modal: it is looked at once shown).
    all_obj o;
    o.obj.id_obj = 3;
    o.obj.name = QStringLiteral("Камаз");
    wired->program().objects().allObjects = {o};
    auto* probeg = form1->findChild<QToolButton*>(QStringLiteral("btProbeg"));
    ASSERT_NE(probeg, nullptr);
    auto* window = app->window<TfmProbeg2>(u"fmProbeg2");
    ASSERT_NE(window, nullptr);
    int rows = -1;
    QTimer::singleShot(0, window, [&] {
        rows = window->lvObjects->topLevelItemCount();
        window->reject();
    });
    probeg->click();
    EXPECT_EQ(rows, 1);
}

TEST_F(ReportsWiringTest, SatListPrintsThroughThePreviewAndExportsOneColumn)
{
    const TForm1::PeriodEdits e = form1->periodEdits();
    e.beginDate->setDate(QDate(2024, 3, 5));
    e.beginTime->setTime(QTime(0, 0));
    e.endDate->setDate(QDate(2024, 3, 5));
    e.endTime->setTime(QTime(18, 0));
    TrackMonitor& track = wired->monitor().monitor;
    TrackPoint stop;
    stop.message = kCodeStop;
    stop.t = EncodeDate(2024, 3, 5) + 0.5;
    track.selection.trackPoints.push_back(stop);
    track.points.refresh_points_gps();
    ASSERT_EQ(track.points.rowCount(), 1);

    PointListPanel* list = wired->monitor().panel();
    ASSERT_NE(list, nullptr);
    QString title;
    int lines = -1;
    QTimer::singleShot(0, [&] {
        if (auto* preview = qobject_cast<TfmPreview*>(QApplication::activeModalWidget())) {
            title = preview->document().title();
            lines = preview->pageCount();
            preview->btCloseClick();
        }
    });
    list->btPrintGPS->click();
    EXPECT_EQ(title, QStringLiteral("SAT-данные за период"));
    EXPECT_EQ(lines, 1);

    list->AdvGlowButton30->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(home.path() + QStringLiteral("/exports/"))) << opened[0].toStdString();
    EXPECT_TRUE(QFile::exists(opened[0]));
}

TEST_F(ReportsWiringTest, TheWaybillPrintsItsFormThroughThePreview)
{
    const ReportsPanel::Page& page = *panel().pageOfPeriodTag(4);
    auto* btTravel = page.page->findChild<QToolButton*>(QStringLiteral("btTravel"));
    ASSERT_NE(btTravel, nullptr);
    QString title;
    int pages = -1;
    QPageSize::PageSizeId paper = QPageSize::Custom;
    bool travelShown = false;
    // Later than the window's own first event processing while it shows.
    QTimer::singleShot(200, [&] {
        auto* travel = qobject_cast<TfmTravel*>(QApplication::activeModalWidget());
        if (!travel)
            return;
        travelShown = true;
        QTimer::singleShot(0, [&] {
            if (auto* preview = qobject_cast<TfmPreview*>(QApplication::activeModalWidget())) {
                title = preview->document().title();
                pages = preview->pageCount();
                paper = preview->document().pageLayout().pageSize().id();
                preview->btCloseClick();
            }
        });
        travel->AdvGlowButton1->click();
        travel->reject();
    });
    btTravel->click();
    EXPECT_TRUE(travelShown);
    EXPECT_EQ(title, QStringLiteral("Путевой лист"));
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(paper, QPageSize::A4);
    // The form's layout copy is made in the data root on first use.
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("travel_form.txt"))));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Opens the URLs QDesktopServices is asked to open, in place of the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// Every Excel export says where its file went: a status-log line with the
// path. Where no program opens the file, the user is told so once and is
// offered the folder; where one opens it, nothing more is asked.
TEST_F(ReportsWiringTest, ExportsSayWhereTheFileWentAndOfferTheFolderWhenNothingOpensIt)
{
    UrlRecorder folders;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &folders, "open");
    struct Unset {
        ~Unset() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    } unset;
    QList<BalloonMessage> asked;
    app->balloon.setTestHook([&asked](const BalloonMessage& m) {
        asked << m;
        return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
    });
    bool programThere = false;
    wired->reports().opener = [&](const QString& path) {
        opened << path;
        return programThere;
    };
    const auto logText = [this] {
        QStringList out;
        for (int i = 0; i < app->statusLog.lineCount(); ++i)
            out << app->statusLog.line(i);
        return out.join(u'\n');
    };
    const QString exports = home.path() + QStringLiteral("/exports");

    // The movement report's Excel file, no spreadsheet program.
    const ReportsPanel::Page& movement = *panel().pageOfPeriodTag(4);
    panel().itExcel1Click(movement.exportTag);
    ASSERT_EQ(opened.size(), 1);
    const QString first = opened[0];
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(logText().contains(first)) << logText().toStdString();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].buttons, BalloonButtons::YesNo);
    EXPECT_TRUE(asked[0].text.contains(first)) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(restr(1547))) << asked[0].text.toStdString();  // no program for it
    EXPECT_EQ(folders.opened, QStringList{exports});  // answered Yes: the folder

    // The shifts grid's: the missing program is not said again.
    ShiftsPanel* shifts = wired->shifts().panel();
    ASSERT_NE(shifts, nullptr);
    shifts->Excel1->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(logText().contains(opened[1])) << logText().toStdString();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].text.contains(opened[1]));
    EXPECT_FALSE(asked[1].text.contains(restr(1547))) << asked[1].text.toStdString();

    // A program opens the file: the log line, no question.
    programThere = true;
    panel().itExcel1Click(movement.exportTag);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(logText().contains(opened[2]));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(folders.opened.size(), 2);
}

// A grid saved to CSV says where the file went, as the Excel files do: the
// status-log line with the path and a message naming it that offers its
// folder (the reports' panels, the shifts grid, the runs reports and the
// fills and drains window call this after writing the file).
TEST_F(ReportsWiringTest, ACsvFileSaysWhereItWent)
{
    UrlRecorder folders;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &folders, "open");
    struct Unset {
        ~Unset() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    } unset;
    QList<BalloonMessage> asked;
    app->balloon.setTestHook([&asked](const BalloonMessage& m) {
        asked << m;
        return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::No);
    });
    const auto logText = [this] {
        QStringList out;
        for (int i = 0; i < app->statusLog.lineCount(); ++i)
            out << app->statusLog.line(i);
        return out.join(u'\n');
    };
    const QString path = home.filePath(QStringLiteral("movement.csv"));
    wired->reports().csvSaved(path);
    const QString native = QDir::toNativeSeparators(path);
    EXPECT_TRUE(logText().contains(native)) << logText().toStdString();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].buttons, BalloonButtons::YesNo);
    EXPECT_TRUE(asked[0].text.contains(native)) << asked[0].text.toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(folders.opened.isEmpty());  // answered No
}

}  // namespace
}  // namespace corvane

#include "reports_wiring_test.moc"
