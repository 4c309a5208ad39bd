// The shifts panel and summary report 5 against the private server: the
// grid texts and header, the zero-mileage switch, the click on a shift,
// the recompute with its break, the compact and expanded exports read back
// by openpyxl, the prints as PDF text and pictures, and report 5's layouts,
// list modes and failures.
#include "analysis/races.h"
#include "analysis/report5.h"
#include "analysis/windows/report5_page.h"
#include "analysis/windows/reports_panel.h"
#include "analysis/windows/shifts_panel.h"
#include "data/schema.h"
#include "shell/daycount.h"
#include "shell/durations.h"
#include "shell/settings.h"
#include "tests/analysis/report_pages_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/test_caps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimeEdit>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <iostream>

namespace corvane::test {
namespace CORVANE_TU {

// Drives the shifts panel and the summary report page over rows in a test database, with the
// fixture itself acting as their host. What the panel or page asks for comes from the fixture's
// fields, such as the data source, the object and the connection; what they announce ends up in
// its lists, counters and flags. Reads are answered later through the event loop, so a test starts
// an action, runs events until the panel or page is idle and only then looks at the grid. Exports
// and prints are checked on the files they produce. Times are counted in days, which makes a
// minute 1/1440.
constexpr double kMinute = 1.0 / 1440;

// Every cell of the sheet with its value and borders.
QJsonObject sheetCells(const QString& path)
{
    // Values are turned into text and missing values or borders into empty strings, so the C++
    // side compares strings only. A workbook without the sheet of this name raises an error and
    // ends the script with a non-zero code.
    static const char* script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Отчёт"]
cells = {}
for row in ws.iter_rows():
    for c in row:
        b = c.border
        cells[c.coordinate] = {"value": "" if c.value is None else str(c.value),
            "left": b.left.style or "", "right": b.right.style or "",
            "top": b.top.style or "", "bottom": b.bottom.style or ""}
print(json.dumps({"cells": cells, "rows": ws.max_row, "columns": ws.max_column}))
)PY";
    QProcess py;
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    py.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // A timeout or a failed script is recorded and an empty object returned, so the test goes on
    // and its later lookups give empty strings.
    if (!py.waitForFinished(testCapMs(kHangCapMs)) || py.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl: " << py.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Looking up a missing key in Qt's JSON objects gives an empty value, so an absent cell reads the
// same as a cell without that border. A check for "no line" therefore means something only next to
// one that finds content in the same rows.
QString at(const QJsonObject& book, const QString& cell, const char* what = "value")
{
    return book.value(QStringLiteral("cells")).toObject().value(cell).toObject().value(QLatin1String(what)).toString();
}

QString pdfText(const TextReport& report, const QString& pdf, const char* picture)
{
    // The print time is fixed, so the document does not depend on the clock.
    const ReportDocument doc = ReportDocument::prepare(report, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    if (!doc.writePdf(pdf)) {
        ADD_FAILURE() << "pdf not written";
        return {};
    }
    QProcess text;
    // With -layout the columns stay side by side on a text line, which the pattern for a shift's
    // number and start needs; the final "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    // The pictures go beside the test program and not into the temporary folder, so they can still
    // be looked at after the run.
    const QString png = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(picture);
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, png});
    // pdftoppm pads page numbers to the width of the page count, so the name ending in -1 holds
    // for documents of up to nine pages.
    EXPECT_TRUE(QFile::exists(png + QStringLiteral("-1.png")));
    std::cout << picture << " pages: " << png.toStdString() << "-N.png" << std::endl;
    return QString::fromUtf8(text.readAllStandardOutput());
}

class ShiftsPageTest : public ReportPagesTest, public ShiftsHost, public ReportsHost, public Report5Host {
protected:
    void SetUp() override
    {
        ReportPagesTest::SetUp();
        // A fatal assertion in the base SetUp() leaves only that function, so it has to be looked
        // for here before the panel is built on a database that may not be there.
        if (HasFatalFailure())
            return;
        // The expected grid texts depend on these four settings, so they are fixed here instead of
        // resting on the defaults. Tests change them later and expect the panel to follow at its
        // next read.
        settings.speedInKmh = true;
        settings.avgSpeedWithStops = false;
        settings.engineHoursByIgnition = true;
        settings.showZeroMileageShifts = false;
        panel = std::make_unique<ShiftsPanel>(settings);
        panel->setHost(this);
        panel->setOutput(this);
        panel->setStartDate(day());
    }
    void TearDown() override
    {
        // The panel goes first, while the host it points to and the base fixture are still whole.
        panel.reset();
        ReportPagesTest::TearDown();
    }

    // A shift row with stored times three hours before the local ones.
    RaceRow race(double localDay, double path, double motion)
    {
        RaceRow r;
        r.idObj = 12;
        // Planned times: 15:00 stored is 18:00 local, and 22:59:59 is 01:59:59 of the next day. A
        // click on the shift loads the window that starts here.
        r.begin = localDay + EncodeTime(15, 0, 0, 0);
        r.end = localDay + EncodeTime(22, 59, 59, 0);
        // Actual times: 16:50 and 17:20 stored are shown as 19:50 and 20:20, and the half hour
        // between them is the length below.
        r.beginr = localDay + EncodeTime(16, 50, 0, 0);
        r.endr = localDay + EncodeTime(17, 20, 0, 0);
        r.length = 30 * kMinute;
        r.length_r = motion;
        // Speeds are stored in knots: 30 × 1.852 gives the 55.56 km/h expected in the grid and the
        // exports.
        r.speed = 30;
        r.speed_sr = 30;
        r.path = path;
        r.hours = 0.5;
        r.fuel = 7.891;
        r.smena = 2;
        // Without motion there are no engine hours by ignition either, which makes the grid fall
        // back to the hours field.
        r.moto = motion > 0 ? 30 * kMinute : 0;
        // The grid shows fuel1 as the amount at the end and fuel2 as the one at the start: "Кон.:
        // 40" and "Нач.: 55".
        r.fuel1 = 40;
        r.fuel2 = 55;
        return r;
    }
    // Of the four rows two are shown by default, those of 1 and 3 March. The assertions leave only
    // this helper when an insert fails, so the calling test still goes on.
    void fixtureRaces()
    {
        RaceRow a = race(day(), 12.345, 10 * kMinute);
        a.signal = true;
        a.battery = true;
        ASSERT_TRUE(insertRace(db(), a));
        ASSERT_TRUE(insertRace(db(), race(day() + 1, 0, 0)));       // no distance
        ASSERT_TRUE(insertRace(db(), race(day() - 1, 5, 0)));       // before dt1_1
        RaceRow d = race(day() + 2, 8.5, 0);
        d.hours = 0;
        ASSERT_TRUE(insertRace(db(), d));
    }
    // The panel's reads answered (and what follows them done).
    void settle()
    {
        // Waiting too long is recorded as a failure, but the test continues with whatever the grid
        // holds.
        EXPECT_TRUE(runEventsUntil([this] { return !panel->reading(); }));
    }
    void showRaces()
    {
        panel->show_races();
        settle();
    }
    // A cell without an item reads as empty text, so a blank grid and a missing row look alike
    // here; tests check rowCount() where the difference matters.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* i = panel->sgRaces->item(row, column);
        return i ? i->text() : QString();
    }

    // ShiftsHost
    ConnectionParams shiftsConnection() override
    {
        // Asked for anew at each call, so a test can break the connection after the panel has been
        // built and filled.
        ConnectionParams p = params();
        if (brokenConnection)
            p.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
        return p;
    }
    DataSource shiftsDataSource() override { return source; }
    TimeRule shiftsTimeRule() override { return rule; }
    std::optional<obj> shiftsObject() override { return selected; }
    FilterContext shiftsFilter() override
    {
        FilterContext f;
        f.gpsFilterOn = false;
        f.nowStored = EncodeDate(2030, 1, 1);
        return f;
    }
    void saveParams() override { ++saves; }
    void loadWindow(double b, double e) override { windows.push_back({b, e}); }
    void reloadMessages() override { ++reloads; }
    void longOperation(bool on) override
    {
        // Starting a long operation clears a break left from the one before, which would otherwise
        // end the new run at its first poll.
        if (on)
            breakFlag = false;
        longOn = on;
    }
    void requestBreak() override { breakFlag = true; }
    // With breakAfterDays = 2 the polls numbered 1 and 2 say no and the third says yes, so two
    // days get done. With 0 the short-circuit stops the counting, and only requestBreak() can
    // raise the flag.
    bool breakRequested() override
    {
        // "Прервать" pressed while the second day is computed.
        if (breakAfterDays > 0 && ++breakPolls > breakAfterDays)
            breakFlag = true;
        return breakFlag;
    }
    void statusLine(const QString& text) override { status << text; }
    void shiftsNotice(const QString& text) override { notices << text; }
    double nowLocal() override { return now; }
    double selectionStartDate() override { return day() - 7; }

    // ReportsHost
    PeriodSources periodSources() override { return {}; }
    void showReport(const TextReport& report) override { shown = report; }
    QString chooseCsvFile() override { return dir.filePath(QStringLiteral("r.csv")); }
    QString exportsFolder() override { return dir.path() + QLatin1Char('/'); }
    void openFile(const QString& path) override { opened << path; }
    void csvSaved(const QString& path) override { saved << path; }
    void exportFailed(const QString& message) override { failures << message; }

    // Report5Host
    ConnectionParams summaryConnection() override { return shiftsConnection(); }
    DataSource summaryDataSource() override { return source; }
    TimeRule summaryTimeRule() override { return rule; }
    std::vector<obj> summaryObjects() override { return objects; }
    std::optional<obj> summarySelected() override { return selected; }
    FilterContext summaryFilter() override { return shiftsFilter(); }
    // Goes into the same list as statusLine(), so a test that counts status lines counts both
    // kinds.
    void summaryFailed(const QString& text) override { status << text; }

    Settings settings;
    bool brokenConnection = false;
    QStringList notices;
    std::unique_ptr<ShiftsPanel> panel;
    std::vector<std::pair<double, double>> windows;
    int saves = 0;
    int reloads = 0;
    bool longOn = false;
    bool breakFlag = false;
    int breakAfterDays = 0;
    int breakPolls = 0;
    QStringList status;
    // Noon of 4 March 2024, half a day being 0.5. It closes the period in the header and makes 4
    // March the last day of a recompute.
    double now = EncodeDate(2024, 3, 4) + 0.5;
    TextReport shown;
    QStringList opened;
    QStringList saved;  // CSV files written
    QTemporaryDir dir;
    std::vector<obj> objects;
};

TEST_F(ShiftsPageTest, GridTextsNewestOnTopAndTheHeader)
{
    fixtureRaces();
    showRaces();
    // Two shown shifts (the one without distance and the one before the
    // start date stay out): four rows, the newest on top with counter 2.
    ASSERT_EQ(panel->sgRaces->rowCount(), 4);
    // Counters grow with time while the rows run backwards, so the newest of the two shifts is
    // number 2 and stands in rows 0 and 1.
    EXPECT_EQ(cell(0, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("03-03-2024 19:50:00 Вс"));
    // No motion and the mean over the time in motion: the mean is the
    // distance; no engine hours by ignition: the hours with "ч".
    EXPECT_EQ(cell(1, 3), QStringLiteral("Ср:8.5 км/ч"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("0ч"));

    EXPECT_EQ(cell(2, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("01-03-2024 19:50:00 Пт"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("01-03-2024 20:20:00 Пт"));
    EXPECT_EQ(cell(2, 2), SecToLen(30 * kMinute));
    EXPECT_EQ(cell(3, 2), QStringLiteral("Дв:") + SecToLen(10 * kMinute));
    EXPECT_EQ(cell(2, 3), QStringLiteral("Макс:55.56 км/ч"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("Ср:74.07 км/ч"));  // 12.345 km in 10 minutes
    // The expected text is 12.34 and not 12.35 for 12.345 km; the expanded export has to give the
    // same digits.
    EXPECT_EQ(cell(2, 4), QStringLiteral("12.34км"));
    EXPECT_EQ(cell(3, 4), SecToLen(30 * kMinute));  // engine hours by ignition
    EXPECT_EQ(cell(2, 5), QStringLiteral("7.89"));
    EXPECT_EQ(cell(2, 6), QStringLiteral("Нач.: 55"));
    EXPECT_EQ(cell(3, 6), QStringLiteral("Кон.: 40"));
    EXPECT_EQ(cell(3, 0), QString());
    // There is one entry per shift and not per grid row: index 1 is the older shift in rows 2 and
    // 3, whose stored battery mark comes out as power.
    ASSERT_EQ(panel->racesRowFlags().size(), 2u);
    EXPECT_TRUE(panel->racesRowFlags()[1].power);
    EXPECT_TRUE(panel->racesRowFlags()[1].signal);
    EXPECT_FALSE(panel->racesRowFlags()[0].power);
    // Records count from 1 at the top, so the newest shift is selected after a read.
    EXPECT_EQ(panel->racesSelectedRecord(), 1);

    const QStringList header = panel->headerLines();
    ASSERT_GE(header.size(), 6);
    // The period runs from the panel's start date to the host's nowLocal().
    EXPECT_EQ(header[0], QStringLiteral("Период:01-03-2024 - 04-03-2024 12:00:00"));
    EXPECT_EQ(header[1], QStringLiteral("Объект (автомобиль) №12, \"Камаз\", гос.номер:А123ВС"));
    // The line is counted from the end, third from last. mid() gives a list of one, hence the
    // comparison with a list.
    EXPECT_EQ(header.mid(header.size() - 3, 1), QStringList{QStringLiteral("Пропаданий сигнала GSM:0сообщений")});

    // With the unit "миль/ч" the maximum is in knots.
    settings.speedInKmh = false;
    showRaces();
    EXPECT_EQ(cell(2, 3), QStringLiteral("Макс:30 миль/ч"));

    // The zero-mileage shift is shown when asked for.
    settings.showZeroMileageShifts = true;
    showRaces();
    // Three shifts of two rows each: the one without distance joins in, while the one of 29
    // February stays out because of the start date.
    EXPECT_EQ(panel->sgRaces->rowCount(), 6);
}

TEST_F(ShiftsPageTest, AClickLoadsThePlannedWindowOfThatShiftById)
{
    fixtureRaces();
    showRaces();
    // Rows count from 1 in this call: 3 and 4 are the older shift's pair, so 4 selects record 2,
    // and the 1 used further down means the newest shift.
    panel->sgRacesClickCell(4);  // the second row of shift 2 (the older)
    EXPECT_EQ(panel->racesSelectedRecord(), 2);
    settle();
    ASSERT_EQ(windows.size(), 1u);
    // This is the planned start, 15:00 stored plus three hours, and not the actual 19:50. The
    // tolerance of 0.000001 day is about 0.09 seconds.
    EXPECT_NEAR(windows[0].first, day() + EncodeTime(18, 0, 0, 0), 1e-6);
    // A row deleted meanwhile stops the click quietly.
    exec(QStringLiteral("DELETE FROM races"));
    // The grid still shows the shift, but the click reads the row from the table again, finds none
    // and asks for no window.
    panel->sgRacesClickCell(1);
    settle();
    EXPECT_EQ(windows.size(), 1u);
}

TEST_F(ShiftsPageTest, RecomputeWritesTheDaysAndTheBreakKeepsThoseDone)
{
    // Messages of shift II on 1 March (stored 3 hours earlier).
    exec(QStringLiteral(
        "INSERT INTO gps_coords (id_obj, date, time, speed, message, starter, online, lon, lat, satellite) VALUES "
        "(12, '2024-03-01', '17:10:00', 30, 255, 0, 1, 37.2, 55.1, 9),"
        "(12, '2024-03-01', '17:00:00', 30, 255, 0, 1, 37.1, 55.1, 9)"));
    // Shift II runs from 18:00 to 01:59:59, its end being smaller than its start because it passes
    // midnight. The two messages above fall at 20:00 and 20:10 local time, inside it.
    settings.shift2On = true;
    settings.shift2Start = EncodeTime(18, 0, 0, 0);
    settings.shift2End = EncodeTime(1, 59, 59, 0);
    // The start date is 2 March, yet the recompute begins a day earlier: the days are 1, 2, 3 and
    // 4 March.
    panel->setStartDate(day() + 1);
    breakAfterDays = 2;
    // The click only starts the work and returns, so the lock and the disabled button can be seen
    // before any event has run.
    panel->AdvGlowButton12->click();
    // The button waits while the days are computed.
    EXPECT_TRUE(longOn);
    EXPECT_FALSE(panel->AdvGlowButton12->isEnabled());
    settle();
    EXPECT_FALSE(longOn);
    EXPECT_TRUE(panel->AdvGlowButton12->isEnabled());
    EXPECT_EQ(reloads, 1);
    std::vector<RaceRow> rows;
    ASSERT_TRUE(readRaces(db(), 12, 0, true, rows));
    ASSERT_EQ(rows.size(), 2u);  // 1 and 2 March of the four days up to 4 March
    // Only 1 March has messages, two points 0.1 degrees of longitude apart, so its row must have a
    // distance.
    EXPECT_GT(rows[0].path, 0);

    // Without the break every day up to today.
    breakAfterDays = 0;
    panel->setStartDate(day() + 1);
    panel->AdvGlowButton12->click();
    settle();
    ASSERT_TRUE(readRaces(db(), 12, 0, true, rows));
    // Four rows and not six: the two days kept from the interrupted run are replaced by the second
    // one, not added again.
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_TRUE(status.isEmpty()) << status.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ShiftsPageTest, TheStoreReadsRowsAndSaysWhyWhenItsConnectionFails)
{
    fixtureRaces();
    ShiftsStore store;
    struct Rows {
        quint64 ticket = 0;
        bool ok = false;
        std::vector<RaceRow> rows;
        QString error;
    };
    std::vector<Rows> read;
    std::vector<std::pair<quint64, std::optional<SignalLosses>>> losses;
    // The ticket returned by a request comes back with its answer, which is how answers are told
    // apart when several requests are under way.
    QObject::connect(&store, &ShiftsStore::racesRead,
                     [&](quint64 t, bool ok, const std::vector<RaceRow>& rows, const QString& error) {
                         read.push_back({t, ok, rows, error});
                     });
    QObject::connect(&store, &ShiftsStore::lossesRead,
                     [&](quint64 t, const std::optional<SignalLosses>& l, const QString&) { losses.push_back({t, l}); });
    ConnectionParams nowhere = params();
    nowhere.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    const quint64 failing = store.readRaces(nowhere, 12, 0, true);
    const quint64 good = store.readRaces(params(), 12, 0, true);
    const quint64 noLosses = store.readLosses(nowhere, source, 12, {0, EncodeDate(2030, 1, 1)});
    const quint64 someLosses = store.readLosses(params(), source, 12, {0, EncodeDate(2030, 1, 1)});
    // The two kinds of answer are waited for together, as nothing here fixes their order relative
    // to each other. Within one kind the checks below expect the order of the requests, even
    // though the first one fails.
    ASSERT_TRUE(runEventsUntil([&] { return read.size() == 2 && losses.size() == 2; }));
    EXPECT_EQ(read[0].ticket, failing);
    EXPECT_FALSE(read[0].ok);
    EXPECT_FALSE(read[0].error.isEmpty());
    EXPECT_TRUE(read[0].rows.empty());
    EXPECT_EQ(read[1].ticket, good);
    EXPECT_TRUE(read[1].ok) << read[1].error.toStdString();
    // The store hands over all four rows; leaving out shifts without distance or before the start
    // date is the panel's work.
    EXPECT_EQ(read[1].rows.size(), 4u);
    EXPECT_EQ(losses[0].first, noLosses);
    // No value means the losses could not be counted. The good connection gives a value even
    // though object 12 has no messages.
    EXPECT_FALSE(losses[0].second.has_value());
    EXPECT_EQ(losses[1].first, someLosses);
    EXPECT_TRUE(losses[1].second.has_value());
}

TEST_F(ShiftsPageTest, AHeldTableKeepsThePanelAliveAndTheGridFollowsItsRelease)
{
    fixtureRaces();
    // The lock is held by the fixture's own connection and the panel reads over another, which
    // therefore waits. Until the unlock MySQL lets this connection use no table but races, so the
    // rows had to be inserted before.
    exec(QStringLiteral("LOCK TABLES races WRITE"));
    panel->show_races();
    runEventsFor(200);
    EXPECT_TRUE(panel->reading());
    EXPECT_EQ(cell(0, 0), QString());
    exec(QStringLiteral("UNLOCK TABLES"));
    settle();
    EXPECT_EQ(panel->sgRaces->rowCount(), 4);
    EXPECT_EQ(cell(0, 0), QStringLiteral("2"));
}

TEST_F(ShiftsPageTest, AFailingConnectionIsSaidAndNeverShownAsNoShifts)
{
    fixtureRaces();
    showRaces();
    // The grid has to be full first; otherwise the empty cell below would not show that the old
    // shifts were taken away.
    ASSERT_EQ(panel->sgRaces->rowCount(), 4);
    brokenConnection = true;
    status.clear();
    showRaces();
    EXPECT_EQ(cell(0, 0), QString());
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status[0].startsWith(QStringLiteral("Смены не прочитаны: "))) << status[0].toStdString();

    // The recompute: said in the log, the button and the lock given back.
    settings.shift2On = true;
    status.clear();
    panel->AdvGlowButton12->click();
    settle();
    EXPECT_FALSE(longOn);
    EXPECT_TRUE(panel->AdvGlowButton12->isEnabled());
    // Only the first line is pinned down, so further lines after the recompute's own are allowed.
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status[0].startsWith(QStringLiteral("Пересчет смен не выполнен: "))) << status[0].toStdString();
}

TEST_F(ShiftsPageTest, SignalLossesThatCannotBeCountedLeaveTheHeaderEmptyAndAreSaid)
{
    // One message table per object, and object 12 has none: the shifts
    // are read, their header's counts are not.
    fixtureRaces();
    // Only the messages move to per-object tables with this source; the shifts still come from the
    // common races table.
    source = DataSource::Service5;
    showRaces();
    ASSERT_EQ(panel->sgRaces->rowCount(), 4);
    // Counts that could not be read leave the header out altogether, since zeros would look like a
    // period without losses.
    EXPECT_TRUE(panel->headerLines().isEmpty());
    EXPECT_TRUE(panel->richrep2->toPlainText().isEmpty());
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status[0].startsWith(QStringLiteral("Заголовок смен не построен: "))) << status[0].toStdString();

    // With the table the header comes back.
    exec(perObjectTableStatement(12));
    status.clear();
    showRaces();
    EXPECT_FALSE(panel->headerLines().isEmpty());
    EXPECT_TRUE(status.isEmpty());
}

TEST_F(ShiftsPageTest, AnAnswerAfterTheObjectChangedOrThePanelWentIsNotShown)
{
    fixtureRaces();
    panel->show_races();
    // Changing the object drops the read under way: its answer may still arrive during the wait,
    // but it must fill neither the grid nor the rows.
    panel->objectChanging();
    runEventsFor(200);
    EXPECT_FALSE(panel->reading());
    EXPECT_EQ(cell(0, 0), QString());
    EXPECT_TRUE(panel->rows().empty());

    // The panel goes while its read and a click's read are on the way.
    showRaces();
    panel->sgRacesClickCell(1);
    panel->show_races();
    // Two reads are open at this point, the click's and the grid's, and neither may reach the
    // deleted panel or load a window. TearDown() resets the pointer again, which does nothing on
    // an empty one.
    panel.reset();
    runEventsFor(200);
    EXPECT_TRUE(windows.empty());
}

TEST_F(ShiftsPageTest, SettingsApplyAndEnableRules)
{
    // setChecked() does not emit clicked(), so the test calls the click handler itself. Index 2 is
    // the third shift, matching shift3On in the settings.
    panel->chSmena[2]->setChecked(true);
    panel->chSmenaClick();
    EXPECT_TRUE(panel->dtB[2]->isEnabled());
    EXPECT_FALSE(panel->dtB[0]->isEnabled());
    panel->chContr2->setChecked(true);
    panel->chContr2Click();  // chContr1 is off: chContr2 goes off too
    EXPECT_FALSE(panel->chContr2->isChecked());
    EXPECT_FALSE(panel->cbContr2->isEnabled());
    panel->chPathZero->setChecked(true);
    // The button carries the controls over into the settings, marks the shifts as configured and
    // has the host save once.
    panel->TeButton18->click();
    settle();
    EXPECT_TRUE(settings.shift3On);
    EXPECT_TRUE(settings.showZeroMileageShifts);
    EXPECT_EQ(settings.shiftsConfigured, 1);
    EXPECT_EQ(saves, 1);
}

TEST_F(ShiftsPageTest, CompactAndExpandedExportsPrintAndCsv)
{
    fixtureRaces();
    showRaces();
    // Compact: header lines, then the grid; every shift's pair framed.
    panel->export_races(true, false);
    ASSERT_EQ(opened.size(), 1) << failures.join(QLatin1Char('\n')).toStdString();
    QJsonObject book = sheetCells(opened.back());
    // The sheet starts with h header lines, so the column titles are in row h + 1 and the four
    // grid rows in h + 2 to h + 5.
    const int h = int(panel->headerLines().size());
    // Columns count from 0 and rows from 1: ref(6, 5) is "G5". One letter is enough for the 13
    // columns used here.
    const auto ref = [](int column, int row) { return QString(QChar('A' + column)) + QString::number(row); };
    EXPECT_EQ(at(book, ref(0, h + 1)), QStringLiteral("См.,№"));
    EXPECT_EQ(at(book, ref(0, h + 3)), QStringLiteral("2"));  // the shift number in the second row
    for (int k = 1; k <= 2; ++k) {
        // k = 1 gives rows h + 2 and h + 3, k = 2 gives h + 4 and h + 5: one pair per shift.
        const int first = h + 2 * k;
        EXPECT_EQ(at(book, ref(2, first), "top"), QStringLiteral("thin")) << k;
        EXPECT_EQ(at(book, ref(2, first), "bottom"), QString()) << k;  // no line inside the pair
        EXPECT_EQ(at(book, ref(2, first + 1), "top"), QString()) << k;
        EXPECT_EQ(at(book, ref(2, first + 1), "left"), QStringLiteral("thin")) << k;
    }
    // The whole table has a medium outer frame, checked at its first column and at its last
    // corner, column G of row h + 5.
    EXPECT_EQ(at(book, ref(0, h + 3), "left"), QStringLiteral("medium"));
    EXPECT_EQ(at(book, ref(6, h + 5), "bottom"), QStringLiteral("medium"));
    EXPECT_EQ(at(book, ref(6, h + 5), "right"), QStringLiteral("medium"));

    // Expanded: 13 columns, one line per shift, lines inside; the speeds
    // from the values also with the unit "миль/ч".
    settings.speedInKmh = false;
    showRaces();
    // The value of h is reused, as a change of the speed unit must not change the number of header
    // lines. With one line per shift the newest is now in row h + 2 and the older one in h + 3.
    panel->export_races(false, false);
    ASSERT_EQ(opened.size(), 2);
    book = sheetCells(opened.back());
    EXPECT_EQ(book.value(QStringLiteral("columns")).toInt(), 13);
    EXPECT_EQ(at(book, ref(0, h + 1)), QStringLiteral("№ п/п"));
    EXPECT_EQ(at(book, ref(6, h + 1)), QStringLiteral("Скорость максимальная (км/ч)"));
    EXPECT_EQ(at(book, ref(11, h + 1)), QStringLiteral("Топливо, л.Нач.:"));
    // The setting now asks for knots, yet the column is titled km/h and keeps 30 × 1.852 = 55.56.
    EXPECT_EQ(at(book, ref(6, h + 3)), QStringLiteral("55.56"));
    EXPECT_EQ(at(book, ref(7, h + 3)), QStringLiteral("74.07"));
    EXPECT_EQ(at(book, ref(8, h + 3)), QStringLiteral("12.34"));
    EXPECT_EQ(at(book, ref(3, h + 2), "bottom"), QStringLiteral("thin"));
    EXPECT_EQ(at(book, ref(3, h + 3), "top"), QStringLiteral("thin"));

    // CSV of the expanded layout: cp1251, ";" and CRLF.
    panel->export_races(false, true);
    // Opened without text mode, so the line ends are compared as the bytes written. The fields
    // looked for are plain ASCII and do not depend on the code page.
    QFile csv(dir.filePath(QStringLiteral("r.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_TRUE(bytes.contains("\"55.56\";\"74.07\";\"12.34\""));

    // The print: the shift numbers and the pair colours.
    settings.speedInKmh = true;
    showRaces();
    panel->AdvGlowButton28->click();
    EXPECT_EQ(shown.templ, QStringLiteral("fr2"));
    // Index of the grey title line. The first shift's pair follows at first + 1 and first + 2, the
    // second at first + 3 and first + 4, which is why the size must exceed first + 4.
    const int first = int(panel->headerLines().size()) + 1;
    ASSERT_GT(shown.lines.size(), first + 4);
    EXPECT_EQ(shown.lines[first].background, QColor(192, 192, 192));
    EXPECT_EQ(shown.lines[first + 1].background, QColor(253, 253, 184));
    EXPECT_EQ(shown.lines[first + 2].background, QColor(253, 253, 184));
    EXPECT_EQ(shown.lines[first + 3].background, QColor(219, 253, 254));
    const QString printed = pdfText(shown, dir.filePath(QStringLiteral("fr2.pdf")), "shifts_print");
    EXPECT_TRUE(printed.contains(QStringLiteral("Объект (автомобиль) №12")));
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("1\\s+01-03-2024 19:50:00 Пт"))))
        << printed.toStdString();
}

// Puts the summary page on top of the shifts fixture, whose host fields, recorded lists and
// connection switch serve both. The list offers objects 12, 13 and 14: the first reckons fuel by
// norm, the second has no messages and the third has a fuel counter. Tests tick entries by
// position, run build5() and read the grid through cell5().
class Report5Test : public ShiftsPageTest {
protected:
    void SetUp() override
    {
        ShiftsPageTest::SetUp();
        if (HasFatalFailure())
            return;
        obj a = object();
        a.charge_fuel = 30;
        obj b = object();
        b.id_obj = 13;
        b.name = QStringLiteral("ГАЗ");
        b.gos_number = QStringLiteral("В777ОР");
        obj c = b;
        c.id_obj = 14;
        c.drt_coef = 1;
        objects = {a, b, c};
        reports.setHost(this);
        page = std::make_unique<Report5Page>(reports, settings, *this);
        setPeriod(reports, 5, day(), day() + EncodeTime(23, 59, 59, 0));
        exec(QStringLiteral(
            "INSERT INTO gps_coords (id_obj, date, time, speed, message, starter, online, lon, lat, satellite) "
            "VALUES "
            "(12, '2024-03-01', '07:20:00', 0, 255, 0, 1, 37.2, 55.1, 9),"
            "(12, '2024-03-01', '07:10:00', 30, 255, 0, 1, 37.2, 55.1, 9),"
            "(12, '2024-03-01', '07:00:00', 30, 255, 0, 1, 37.1, 55.1, 9),"
            "(14, '2024-03-01', '07:00:00', 20, 255, 0, 1, 37.1, 55.1, 9),"
            "(14, '2024-03-01', '07:30:00', 20, 255, 0, 1, 37.0, 55.1, 9),"
            "(14, '2024-03-01', '07:15:00', 400, 5, 0, 1, 0, 0, 0)"));
        // Showing the report's own page turns the list from drivers into tickable objects, so this
        // comes after the objects are set and the page is built.
        reports.AdvOfficePager3->setCurrentIndex(Report5Page::kPage);
    }
    void check(int i, bool on)
    {
        reports.lbDrivers->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // btRep5, and the run to its end (the button waits meanwhile).
    void build5()
    {
        page->btRep5->click();
        EXPECT_FALSE(page->btRep5->isEnabled());
        EXPECT_TRUE(runEventsUntil([this] { return !page->running(); }));
        EXPECT_TRUE(page->btRep5->isEnabled());
    }
    // The grid belongs to the reports panel and not to the page, so it can still be read after the
    // page has been deleted.
    ReportGridView& grid() { return *reports.page(Report5Page::kPage).grid; }
    QString cell5(int r, int c) { return grid().cellText(r, c); }

    ReportsPanel reports;
    // Declared after the panel it is built on, and therefore destroyed before it.
    std::unique_ptr<Report5Page> page;
};

TEST_F(Report5Test, CheckedObjectsGiveContiguousRowsInBothLayouts)
{
    ASSERT_EQ(reports.lbDrivers->count(), 3);
    EXPECT_EQ(reports.lbDrivers->item(1)->text(), QStringLiteral("13: \"ГАЗ\" гос.номер:В777ОР"));
    check(0, true);
    check(2, true);
    build5();
    // Object 13 in between is not ticked and leaves no gap: object 14 takes row 1.
    ASSERT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(grid().columnCount(), 9);
    EXPECT_EQ(cell5(0, 0), QStringLiteral("12: \"Камаз\", гос:А123ВС"));
    EXPECT_EQ(cell5(1, 0), QStringLiteral("14: \"ГАЗ\", гос:В777ОР"));
    EXPECT_EQ(cell5(0, 3), QStringLiteral("55.56 км/ч"));
    // No counter: the driving norm (30 l/100 km) and the idle norm.
    EXPECT_TRUE(cell5(0, 7).endsWith(QStringLiteral("литров")));
    // The exact amount follows from the distance and the norms, so only the unit and a value other
    // than zero are checked.
    EXPECT_NE(cell5(0, 7), QStringLiteral("0литров"));
    // A counter: its amount as working fuel, idle 0.
    EXPECT_EQ(cell5(1, 7), QStringLiteral("40литров"));
    EXPECT_EQ(cell5(1, 8), QStringLiteral("0литров"));

    // The brief layout uses two rows per object and 5 columns, so object 12 has rows 0 and 1 and
    // object 14 rows 2 and 3.
    page->rbRep5_2->click();
    build5();
    ASSERT_EQ(grid().rowCount(), 4);
    EXPECT_EQ(grid().columnCount(), 5);
    EXPECT_EQ(cell5(0, 0), QStringLiteral("12"));
    EXPECT_EQ(cell5(1, 0), QStringLiteral("гос:А123ВС"));
    EXPECT_EQ(cell5(2, 0), QStringLiteral("14"));
    EXPECT_EQ(cell5(3, 4), QStringLiteral("0литров"));

    // The brief sheet: the period line, an empty row, every object's pair
    // framed without a line inside it.
    reports.itExcel1Click(5);
    ASSERT_EQ(opened.size(), 1) << failures.join(QLatin1Char('\n')).toStdString();
    const QJsonObject book = sheetCells(opened.back());
    EXPECT_TRUE(at(book, QStringLiteral("A1")).startsWith(QStringLiteral("Период:01-03-2024")));
    EXPECT_EQ(at(book, QStringLiteral("A3")), QStringLiteral("Объект"));
    EXPECT_EQ(at(book, QStringLiteral("B4"), "top"), QStringLiteral("thin"));
    EXPECT_EQ(at(book, QStringLiteral("B4"), "bottom"), QString());
    // Row 3 holds the titles, rows 4 and 5 object 12, rows 6 and 7 object 14. E7 is thus the last
    // corner and carries the thick frame.
    EXPECT_EQ(at(book, QStringLiteral("B6"), "top"), QStringLiteral("thin"));
    EXPECT_EQ(at(book, QStringLiteral("E7"), "bottom"), QStringLiteral("medium"));

    // The print, by pairs of rows.
    const TextReport report = reports.printReport(5);
    EXPECT_EQ(report.templ, QStringLiteral("fr7"));
    // Print lines count from 0, so index 3 is what the sheet has in row 4: the first object's pair
    // is 3 and 4, and 5 begins the second.
    EXPECT_EQ(report.lines[3].background, QColor(253, 253, 184));
    EXPECT_EQ(report.lines[4].background, QColor(253, 253, 184));
    EXPECT_EQ(report.lines[5].background, QColor(219, 253, 254));
    const QString printed = pdfText(report, dir.filePath(QStringLiteral("fr7.pdf")), "report5_print");
    EXPECT_TRUE(printed.contains(QStringLiteral("гос:А123ВС"))) << printed.toStdString();
}

TEST_F(Report5Test, TheLayoutCannotChangeUnderARunningReport)
{
    check(0, true);
    check(2, true);
    page->btRep5->click();
    ASSERT_TRUE(page->running());
    // The click comes while the run is filling a full-layout grid. Were it accepted, rows of one
    // layout would be printed or exported by the rules of the other.
    page->rbRep5_2->click();
    ASSERT_TRUE(runEventsUntil([this] { return !page->running(); }));
    // The grid, the radios and what the print and the sheet take are all
    // the full layout the run was started in.
    EXPECT_TRUE(page->rbRep5_1->isChecked());
    EXPECT_FALSE(reports.summaryBrief);
    ASSERT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(grid().columnCount(), 9);
    // Afterwards the layout can be changed again.
    page->rbRep5_2->click();
    EXPECT_TRUE(reports.summaryBrief);
    // The new layout shows at once in the column count, without building the report again.
    EXPECT_EQ(grid().columnCount(), 5);
}

TEST_F(Report5Test, TheListModesKeepTheirTicks)
{
    check(1, true);
    reports.AdvOfficePager3->setCurrentIndex(0);
    // Driver mode: the selected object's driver (none stored here).
    EXPECT_EQ(reports.lbDrivers->count(), int(object().drivers.size()));
    reports.AdvOfficePager3->setCurrentIndex(1);  // between report pages: nothing changes
    // The list was filled with drivers meanwhile, so the objects are put back with the ticks
    // remembered from before.
    reports.AdvOfficePager3->setCurrentIndex(Report5Page::kPage);
    ASSERT_EQ(reports.lbDrivers->count(), 3);
    EXPECT_EQ(reports.lbDrivers->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(reports.lbDrivers->item(1)->checkState(), Qt::Checked);
    // This argument turns the ticks over: item 0 goes from off to on and item 1 from on to off.
    page->btS3Click(2);
    EXPECT_EQ(reports.lbDrivers->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(reports.lbDrivers->item(1)->checkState(), Qt::Unchecked);
}

TEST_F(Report5Test, AFailureMidwayStopsWithOneLineAndKeepsTheRowsDone)
{
    // One message table per object; the third object's is missing.
    source = DataSource::Service5;
    exec(perObjectTableStatement(12));
    // The per-object table keeps date and time together in mtime, unlike the separate columns of
    // gps_coords.
    exec(QStringLiteral("INSERT INTO sgps_coords12 (mtime, speed, message, starter, online, lon, lat, satellite) "
                        "VALUES ('2024-03-01 07:10:00', 30, 255, 0, 1, 37.2, 55.1, 9),"
                        "('2024-03-01 07:00:00', 30, 255, 0, 1, 37.1, 55.1, 9)"));
    check(0, true);
    check(2, true);
    build5();
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status.front().contains(QStringLiteral("14")));
    EXPECT_TRUE(page->btRep5->isEnabled());
    // Object 12 was done before the run stopped at 14, and its row stays.
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(cell5(0, 3), QStringLiteral("55.56 км/ч"));
}

TEST_F(Report5Test, TheStoreComputesAnObjectAndSaysWhyWhenItsConnectionFails)
{
    SummaryStore store;
    struct Answer {
        quint64 ticket;
        bool ok;
        WindowFigures figures;
        QString error;
    };
    std::vector<Answer> answers;
    QObject::connect(&store, &SummaryStore::computed,
                     [&](quint64 t, bool ok, const WindowFigures& f, const QString& e) { answers.push_back({t, ok, f, e}); });
    // Built as the page would for object 12 over the whole of 1 March, so the store can be tested
    // without any window.
    const WindowRequest request = report5Request(objects[0], settings, source,
                                                 {day(), day() + EncodeTime(23, 59, 59, 0)}, rule, shiftsFilter());
    ConnectionParams nowhere = params();
    nowhere.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    const quint64 failing = store.compute(nowhere, request);
    const quint64 good = store.compute(params(), request);
    ASSERT_TRUE(runEventsUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0].ticket, failing);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_FALSE(answers[0].error.isEmpty());
    EXPECT_EQ(answers[1].ticket, good);
    EXPECT_TRUE(answers[1].ok) << answers[1].error.toStdString();
    EXPECT_GT(answers[1].figures.path, 0);
    // All three messages of object 12 count as positions, the one with speed 0 included.
    EXPECT_EQ(answers[1].figures.positions, 3);
}

TEST_F(Report5Test, AFailingConnectionIsSaidAndLeavesTheEmptyGrid)
{
    brokenConnection = true;
    check(0, true);
    check(2, true);
    build5();
    // Two objects are ticked but one line is written: the run ends at the first failure and does
    // not go on to object 14.
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status[0].startsWith(QStringLiteral("Сводный отчет остановлен на объекте 12: "))) << status[0].toStdString();
    // An empty grid still has one blank row, so the row count alone does not tell whether an
    // object was computed; the first cell does.
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(cell5(0, 0), QString());
}

TEST_F(Report5Test, ThePageGoingMidRunLeavesTheGridAlone)
{
    check(0, true);
    check(2, true);
    page->btRep5->click();
    page.reset();
    // Time for an answer still on its way to arrive, which must then change nothing.
    runEventsFor(300);
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(cell5(0, 0), QString());
}

TEST_F(Report5Test, AnObjectWithoutMessagesGivesZeros)
{
    check(1, true);
    build5();
    EXPECT_TRUE(status.isEmpty());
    // Here the single row is a real one for object 13, with zero distance and time, since having
    // no messages is not a failure.
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(cell5(0, 5), QStringLiteral("0км"));
    EXPECT_EQ(cell5(0, 4), QString());  // no divisor: no mean
    EXPECT_EQ(cell5(0, 1), SecToLen(0));
}

}  // namespace
}  // namespace corvane::test
