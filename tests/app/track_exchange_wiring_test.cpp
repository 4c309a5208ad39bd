// The track's export and import and the speed chart in the wired program:
// btExportGoogle opens the dialog over the loaded track and its export
// writes the file with the completion notice; the import without a
// database says so, and the processing box and the controls come back;
// the report page's speed chart button shows the chart on top with the
// loaded track's speeds.
#include "analysis/windows/reports_panel.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "monitor/windows/tfmexpimp.h"
#include "monitor/windows/tfmspeeddiag.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/windows/tform1.h"
#include "tests/app/whole_program_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/test_caps.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

class TrackExchangeWiringTest : public test::WholeProgramTest {
protected:
    void SetUp() override
    {
        WholeProgramTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so without this check
        // the lines below would go on with a half-built program.
        if (HasFatalFailure())
            return;
        dialog = app->window<TfmExpImp>(u"fmExpImp");
        ASSERT_NE(dialog, nullptr);
        dialog->setFileChooser(&files);
        Selection& s = wired->monitor().monitor.selection;
        for (int i = 0; i < 3; ++i) {
            TrackPoint p;
            p.id_obj = 7;
            // One 1440th of a day is a minute: i = 0 gives 00:03 with speed 30 and latitude
            // 55.750, i = 2 gives 00:01 with speed 10 and latitude 55.752. Time and speed fall
            // while latitude rises, so a test can tell from the values which order the points came
            // out in.
            p.t = EncodeDate(2024, 3, 5) + (3 - i) / 1440.0;  // newest first
            p.lat = 55.75 + i * 0.001;
            p.lon = 37.62;
            p.speed = 10 * (3 - i);
            p.message = kCodePosition;
            s.trackPoints.push_back(p);
        }
        s.idObj = 7;
    }

    TfmExpImp* dialog = nullptr;
    // Answers every file dialog with `path` and keeps what was asked.
    struct Files : TrackFileChooser {
        QString choose(TrackFile which) override
        {
            // The answer is the same for reading and writing, so this list is what proves which
            // kind of file was asked for, and that it was asked once.
            asked << which;
            return path;
        }
        QString path;
        QList<TrackFile> asked;
    } files;
};

TEST_F(TrackExchangeWiringTest, TheRibbonButtonOpensTheDialogWhoseExportWritesTheLoadedTrack)
{
    auto* button = form1->findChild<QToolButton*>(QStringLiteral("btExportGoogle"));
    ASSERT_NE(button, nullptr);
    const QString path = home.filePath(QStringLiteral("track"));
    files.path = path;
    bool dialogShown = false;
    // Queued before the click because the click does not return until the dialog is done; the
    // timer fires in the dialog's event loop. The flag is checked right after the click, so it
    // also proves that this callback ran.
    QTimer::singleShot(0, dialog, [&] {
        dialogShown = dialog->isVisible();
        dialog->btOzi->click();
        dialog->AdvGlowButton2->click();
    });
    button->click();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(files.asked, QList<TrackFile>{TrackFile::PltToWrite});
    // The chosen path had no extension; the export is expected to add it.
    QFile f(path + QStringLiteral(".plt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Six header lines and three points make nine; a line end after the last point adds an empty
    // tenth, hence "at least".
    ASSERT_GE(lines.size(), 9);
    // Splitting at the line feed leaves the carriage return on the line. The sixth line holds the
    // number of points.
    EXPECT_EQ(lines[5], QByteArray("3\r"));
    // Latitude comes first here, and 55.75 belongs to the first loaded point, so the file keeps
    // the order of the selection.
    EXPECT_TRUE(lines[6].startsWith("55.750000000,37.620000000,0,")) << lines[6].constData();
    EXPECT_EQ(shown.size(), 1);
}

// A program that reads our file: its standard output; the exit code 0 is
// expected.
QString readBy(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Also false when the program cannot be started, so a missing tool fails the test. A fatal
    // assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(p.waitForFinished(testCapMs(kHangCapMs))) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// GIS tools read the KML the dialog writes: GDAL's ogrinfo (which takes
// only a file whose root is <kml>) and GPSBabel, each with the three points.
class TrackExportInterop : public TrackExchangeWiringTest {};

TEST_F(TrackExportInterop, OgrinfoAndGpsbabelReadTheKmlTheDialogWrites)
{
    const QString path = home.filePath(QStringLiteral("track.kml"));
    files.path = path;
    QTimer::singleShot(0, dialog, [&] {
        // This is the dialog's own button, which picks KML; the ribbon button clicked below has
        // the same name but belongs to the main window.
        dialog->btExportGoogle->click();
        dialog->AdvGlowButton2->click();
    });
    form1->findChild<QToolButton*>(QStringLiteral("btExportGoogle"))->click();
    // The path already ends in .kml and must be used as it is, without a second extension.
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(files.asked, QList<TrackFile>{TrackFile::KmlToWrite});

    const QString info = readBy(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), path});
    EXPECT_EQ(info.count(QStringLiteral("LINESTRING")), 1) << info.toStdString();
    // KML puts longitude before latitude, the reverse of the PLT lines.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("LINESTRING Z \\(37.62 55.75 0,37.62 55.751 0,"
                                                                 "37.62 55.752 0\\)"))))
        << info.toStdString();

    // The final "-" sends the table to standard output, which is what readBy returns.
    const QString csv = readBy(QStringLiteral("gpsbabel"), {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("kml"),
                                                            QStringLiteral("-f"), path, QStringLiteral("-o"),
                                                            QStringLiteral("unicsv"), QStringLiteral("-F"), QStringLiteral("-")});
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << csv.toStdString();  // the header and three points
    EXPECT_TRUE(lines[1].contains(QStringLiteral("55.750000,37.620000"))) << csv.toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("55.752000,37.620000"))) << csv.toStdString();
}

TEST_F(TrackExchangeWiringTest, AnImportWithoutTheDatabaseSaysSoAndGivesTheControlsBack)
{
    QFile f(home.filePath(QStringLiteral("in.plt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
            "0,3,8323298,x,0,0,2,8421376\r\n1\r\n55.7,37.6,0,0,45356.5\r\n");
    // Closing flushes the bytes to disk before the import opens the file by name.
    f.close();
    files.path = f.fileName();
    dialog->AdvGlowButton1Click();
    // The import may still be running when the click handler returns; the checks below hold only
    // once it has ended.
    ASSERT_TRUE(test::runEventsUntil([this] { return !dialog->importRunning(); }));
    EXPECT_FALSE(app->session.processingShown);
    EXPECT_TRUE(form1->findChild<QToolButton*>(QStringLiteral("btSelect"))->isEnabled());
    EXPECT_TRUE(app->statusLog.model()->stringList().join(u'\n').contains(QStringLiteral("нет соединения с базой данных")))
        << app->statusLog.model()->stringList().join(u'\n').toStdString();
}

// An import that stored nothing must not end with the success notice: the
// box says why, as the status log does.
TEST_F(TrackExchangeWiringTest, AnImportThatStoredNothingIsNotReportedAsDone)
{
    // The two files differ only in the version on the first line, 2.0 against 2.1, so that alone
    // decides whether the file is refused or gets as far as the database.
    const struct {
        const char* name;
        QByteArray bytes;
        QString because;
    } cases[] = {
        {"wrong header", "OziExplorer Track Point File Version 2.0\r\nWGS 84\r\nx\r\nx\r\nx\r\n1\r\n"
                         "55.7,37.6,0,0,45356.5\r\n", QStringLiteral("файл отклонён")},
        {"no database", "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nx\r\nx\r\nx\r\n1\r\n"
                        "55.7,37.6,0,0,45356.5\r\n", QStringLiteral("нет соединения с базой данных")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's notice, so that the count of one below and shown[0] belong to
        // this case.
        shown.clear();
        QFile f(home.filePath(QStringLiteral("in.plt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        files.path = f.fileName();
        dialog->AdvGlowButton1Click();
        ASSERT_TRUE(test::runEventsUntil([this] { return !dialog->importRunning(); }));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_NE(shown[0].title, QString::fromUtf8(kTitleDone));
        EXPECT_FALSE(shown[0].text.contains(QStringLiteral("успешно"))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(c.because)) << shown[0].text.toStdString();
    }
}

TEST_F(TrackExchangeWiringTest, TheSpeedChartButtonShowsTheLoadedTrackOnTop)
{
    auto* chart = app->forms.fmSpeedDiag.data();
    ASSERT_NE(chart, nullptr);
    ReportsPanel* panel = wired->reports().panel();
    ASSERT_NE(panel->AdvGlowButton9, nullptr);
    panel->AdvGlowButton9->click();
    EXPECT_TRUE(chart->isVisible());
    EXPECT_TRUE(chart->onTop());
    // The window's own record and the real window flag are checked separately, as one could change
    // without the other.
    EXPECT_TRUE(chart->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(chart->data().points.size(), 3);
    // The track is loaded newest first; x values taken from the times in that order would fall
    // from 00:03 to 00:01 and fail here.
    EXPECT_LT(chart->data().points[0].x(), chart->data().points[2].x());
    chart->close();
    // Closing must also clear the on-top state, not just hide the window.
    EXPECT_FALSE(chart->onTop());
}

}  // namespace
}  // namespace corvane
