// The track's export for Google Earth and OziExplorer byte for byte, and
// the OziExplorer import into the private server: our own file back, a
// foreign file's break marks, a rejected header, a cut file and a bad line,
// data-source mode 6, the messages window's lines, an import stopped
// between batches, the import's worker while another workstation holds the
// table, and the dialog's import button while an import runs.
#include "data/schema.h"
#include "monitor/plt_import.h"
#include "monitor/plt_import_job.h"
#include "monitor/plt_reader.h"
#include "monitor/track_export.h"
#include "monitor/windows/tfmexpimp.h"
#include "shell/daycount.h"
#include "tests/monitor/track_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QBuffer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace corvane {
namespace CORVANE_TU {

using test::PointSpec;

// Newest first as loaded: two positions, a stop, a device message, a
// position with a negative height and tiny coordinates.
TrackPoints fixtureTrack()
{
    return test::makePoints({
        {.sec = 3725, .lat = 55.75, .lon = 37.62, .speed = 30, .height = 120},
        {.sec = 3600, .lat = 55.7512345, .lon = 37.6212345, .height = 0, .code = 253},
        {.sec = 3500, .lat = 55.7, .lon = 37.6, .code = 121},
        {.sec = 61, .lat = -33.5, .lon = -70.000001, .speed = 10, .height = -5},
        {.sec = 1, .lat = 0.000001, .lon = 0.0000015, .height = 0},
    });
}

const char kKmlNewestFirst[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>Tarvisk</name><visibility>1</visibility><Folder>"
    "<name>Data source: database of Tarvisk</name><visibility>1</visibility><Placemark><name>Route: "
    "05-03-2024 00:00:00-05-03-2024 23:59:59</name><Style><LineStyle><color>FFFF0000</color><width>3</width>"
    "</LineStyle></Style><LineString><coordinates>37.62,55.75,0 -70.000001,-33.5,0 1.5E-6,1E-6,0 "
    "</coordinates></LineString></Placemark></Folder></Document></kml>\r\n";

QByteArray pltHeader(int count)
{
    return QByteArray("OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
                      "0,3,8323298,Source: Tarvisk               ,0,0,2,8421376\r\n")
        + QByteArray::number(count) + "\r\n";
}

// A file of `n` points a second apart, each at its own latitude.
QByteArray manyPoints(int n)
{
    QByteArray file = pltHeader(n);
    for (int i = 0; i < n; ++i)
        file += QByteArray::number(50 + i * 0.001, 'f', 3) + ",30.0,0,0," + QByteArray::number(45356.0 + i / 86400.0, 'f', 9)
            + "\r\n";
    return file;
}

// 5 March 2024 is day 45356.
const QByteArray kPltLines[] = {
    "55.750000000,37.620000000,0,393.700787401575,45356.0431134259,05-\xec\xe0\xf0-24,01:02:05\r\n",
    "-33.500000000,-70.000001000,0,-16.4041994750656,45356.0007060185,05-\xec\xe0\xf0-24,00:01:01\r\n",
    "0.000001000,0.000001500,0,0.000000000,45356.0000115741,05-\xec\xe0\xf0-24,00:00:01\r\n",
};

TEST(TrackExport, KmlHoldsThePositionsOnlyInTheirOrder)
{
    const TrackPoints track = fixtureTrack();
    const QString period = kmlPeriodText(test::at(0), test::at(86399));
    EXPECT_EQ(kmlText(track, false, period), QByteArray(kKmlNewestFirst));
    const QByteArray sorted = kmlText(track, true, period);
    EXPECT_TRUE(sorted.contains("<coordinates>1.5E-6,1E-6,0 -70.000001,-33.5,0 37.62,55.75,0 </coordinates>"))
        << sorted.constData();
}

TEST(TrackExport, PltIsCp1251WithFeetPaddedNumbersAndOneLinePerPosition)
{
    const TrackPoints track = fixtureTrack();
    const QByteArray newest = pltText(track, false);
    EXPECT_EQ(newest, pltHeader(3) + kPltLines[0] + kPltLines[1] + kPltLines[2]);
    const QByteArray oldest = pltText(track, true);
    EXPECT_EQ(oldest, pltHeader(3) + kPltLines[2] + kPltLines[1] + kPltLines[0]);
    // M positions: line 6 is M and the file has 6 + M lines.
    EXPECT_EQ(oldest.count("\r\n"), 6 + 3);
    EXPECT_EQ(oldest.count('\n'), oldest.count("\r\n"));
}

TEST(TrackExport, ATrackWithoutPositionsWritesNoPoint)
{
    const TrackPoints stops = test::makePoints({{.sec = 10, .code = 253}, {.sec = 5, .code = 254}});
    EXPECT_TRUE(exportedPositions(stops, false).empty());
    EXPECT_EQ(pltText(stops, false), pltHeader(0));
}

// The reader alone: break marks, feet, missing altitude, count 0.
TEST(PltReading, FieldsAreTrimmedBreakMarksKeptAndFeetConverted)
{
    QByteArray file = pltHeader(4)
        + "55.5, 37.5 ,1, 328.08399,45356.5,,\r\n"
          "55.6,37.6, 0 ,-777,45356.6,,\r\n"
          "55.7,37.7,2,0,45356.7\r\n"
          "55.8,37.8,0,3.3,45356.8\r\n";
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    PltReader reader(buffer);
    ASSERT_EQ(reader.readHeader(), PltReader::Header::Ok);
    PltPoint p;
    ASSERT_EQ(reader.next(p), PltReader::Line::Point);
    EXPECT_EQ(p.lat, 55.5);
    EXPECT_EQ(p.height, 100);  // Round(328.08399 x 0.3048)
    ASSERT_EQ(reader.next(p), PltReader::Line::Point);
    EXPECT_EQ(p.height, 0);  // no altitude
    EXPECT_EQ(reader.next(p), PltReader::Line::Skipped);
    ASSERT_EQ(reader.next(p), PltReader::Line::Point);
    EXPECT_EQ(p.height, 1);
    EXPECT_EQ(reader.next(p), PltReader::Line::End);
}

// The import run on the test's thread (PltImportSteps) and on its worker
// (PltImportProgress, told on the test's thread): both record the message
// window's lines and the progress of every batch.
class PltImport : public test::SchemaDatabaseTest, public PltImportSteps, public PltImportProgress {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        target.idObj = 7;
        target.tzOffset = -3.0 / 24;  // UTC+3
        target.nowLocal = EncodeDate(2024, 3, 6) + 0.5;
    }

    bool messageLogOn() override { return log; }
    void addtotable(const mess_auto_array& entries) override { lines += entries; }
    void progress(int n, int c) override
    {
        steps.push_back({n, c});
        if (int(steps.size()) == stopAtStep)
            stop = true;
    }
    void batchDone(const mess_auto_array& entries, int n, int c) override
    {
        addtotable(entries);
        progress(n, c);
    }
    bool stopAsked() override { return stop; }

    PltImportResult run(QByteArray bytes)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return importPlt(buffer, db(), target, this);
    }

    static std::unique_ptr<QIODevice> device(const QByteArray& bytes)
    {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }

    struct Row {
        QString date, time;
        double lat, lon;
        qint64 height;
    };
    std::vector<Row> rows(const QString& table = QStringLiteral("gps_coords"))
    {
        std::vector<Row> out;
        const bool perObject = table != QLatin1String("gps_coords");
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(perObject ? QStringLiteral("SELECT DATE(mtime), TIME(mtime), lat, lon, height FROM ") + table
                                           + QStringLiteral(" ORDER BY mtime")
                                     : QStringLiteral("SELECT date, time, lat, lon, height FROM gps_coords "
                                                      "WHERE id_obj=7 AND message=255 ORDER BY date, time")));
        while (q.next())
            out.push_back({q.value(0).toDate().toString(Qt::ISODate), q.value(1).toString(), q.value(2).toDouble(),
                           q.value(3).toDouble(), q.value(4).toLongLong()});
        return out;
    }

    // A statement of another connection waits for a held table.
    bool waitingForTheTable()
    {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                     "WHERE STATE LIKE 'Waiting for table%'"))
            && q.next() && q.value(0).toInt() > 0;
    }

    PltImportTarget target;
    bool log = false;
    mess_auto_array lines;
    std::vector<std::pair<int, int>> steps;
    bool stop = false;
    int stopAtStep = 0;  // the progress (from 1) after which a stop is asked
};

TEST_F(PltImport, OurOwnExportComesBackWithItsStoredTimesPlacesAndHeights)
{
    const TrackPoints track = fixtureTrack();
    const PltImportResult r = run(pltText(track, false));
    EXPECT_EQ(r.end, PltImportResult::End::Done);
    EXPECT_EQ(r.stored, 3);
    EXPECT_EQ(r.failed, 0);
    const auto got = rows();
    ASSERT_EQ(got.size(), 3u);
    const std::vector<const TrackPoint*> want = exportedPositions(track, true);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].date, QStringLiteral("2024-03-05"));
        EXPECT_EQ(got[i].time, timeText(want[i]->t)) << i;
        EXPECT_DOUBLE_EQ(got[i].lat, want[i]->lat) << i;
        EXPECT_DOUBLE_EQ(got[i].lon, want[i]->lon) << i;
        EXPECT_EQ(got[i].height, want[i]->height) << i;
    }
}

TEST_F(PltImport, AForeignFilesFirstPointsOfSegmentsAreKept)
{
    const PltImportResult r = run(pltHeader(0)
                                  + "55.750000,37.620000,1,393.7,45356.5,,\r\n"
                                    "55.751235,37.621234,0,-777.0,45356.5000116,,\r\n"
                                    "55.752000,37.622000,1,0,45356.6,,\r\n");
    EXPECT_EQ(r.stored, 3) << r.summary().toStdString();
    const auto got = rows();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].height, 120);
    EXPECT_EQ(got[1].height, 0);
    EXPECT_EQ(got[1].time, QStringLiteral("12:00:01"));
}

TEST_F(PltImport, AWrongHeaderStoresNothingAndSaysRejected)
{
    QByteArray wrong = pltHeader(1) + "55.7,37.6,0,0,45356.5\r\n";
    wrong.replace("WGS 84", "Pulkovo 1942");
    const PltImportResult r = run(wrong);
    EXPECT_EQ(r.end, PltImportResult::End::Rejected);
    EXPECT_TRUE(r.summary().contains(QStringLiteral("отклонён")));
    EXPECT_TRUE(rows().empty());
}

TEST_F(PltImport, ACutFileAndABadLineKeepTheRowsBefore)
{
    struct Case {
        const char* name;
        QByteArray tail;
        PltImportResult::End end;
    } cases[] = {
        {"cut", "", PltImportResult::End::Cut},
        {"few fields", "55.9,37.9,0\r\n", PltImportResult::End::BadLine},
        {"not a number", "55.9,37.9,0,0,tomorrow\r\n", PltImportResult::End::BadLine},
        {"comma decimals", "55,9;37,9;0;0;45356,9\r\n", PltImportResult::End::BadLine},
    };
    for (const Case& c : cases) {
        QSqlQuery(db()).exec(QStringLiteral("DELETE FROM gps_coords"));
        const PltImportResult r = run(pltHeader(5) + "55.1,37.1,0,0,45356.1\r\n55.2,37.2,0,0,45356.2\r\n" + c.tail);
        EXPECT_EQ(r.end, c.end) << c.name;
        EXPECT_EQ(r.stored, 2) << c.name;
        EXPECT_EQ(rows().size(), 2u) << c.name;
        EXPECT_TRUE(r.summary().contains(QStringLiteral("записано 2 из 5"))) << r.summary().toStdString();
    }
}

// The import stopped at a bad line; the corrected file imported again
// stores only the points that were missing, in either table form. The
// same points of another object are not taken for them. The stop's reason
// is in the language of the message around it, not in English.
TEST_F(PltImport, AFileImportedAgainAfterABadLineStoresEachPointOnce)
{
    const QByteArray head = "55.1,37.1,0,0,45356.1\r\n55.2,37.2,0,0,45356.2\r\n";
    const QByteArray rest = "55.3,37.3,0,0,45356.3\r\n55.4,37.4,0,0,45356.4\r\n";
    for (const bool perObject : {false, true}) {
        SCOPED_TRACE(perObject ? "own table" : "gps_coords");
        target.perObjectTable = perObject;
        const QString table = perObject ? QStringLiteral("sgps_coords7") : QStringLiteral("gps_coords");
        // The whole file as another object's track.
        target.idObj = 8;
        ASSERT_EQ(run(pltHeader(4) + head + rest).stored, 4);
        target.idObj = 7;
        const PltImportResult stopped = run(pltHeader(4) + head + "55.3,37.3,0\r\n" + rest.mid(23));
        ASSERT_EQ(stopped.end, PltImportResult::End::BadLine);
        EXPECT_EQ(stopped.stored, 2);
        EXPECT_TRUE(stopped.summary().contains(QStringLiteral("меньше пяти полей"))) << stopped.summary().toStdString();
        EXPECT_FALSE(stopped.summary().contains("fields")) << stopped.summary().toStdString();

        const PltImportResult again = run(pltHeader(4) + head + rest);
        EXPECT_EQ(again.end, PltImportResult::End::Done);
        EXPECT_EQ(again.stored, 2);
        EXPECT_EQ(again.present, 2);
        EXPECT_TRUE(again.summary().contains(QStringLiteral("уже были в базе 2"))) << again.summary().toStdString();
        const auto got = rows(table);
        ASSERT_EQ(got.size(), 4u);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i].lat, 55.1 + 0.1 * double(i)) << i;

        // A third run stores nothing new.
        EXPECT_EQ(run(pltHeader(4) + head + rest).stored, 0);
        EXPECT_EQ(rows(table).size(), 4u);
        ASSERT_TRUE(QSqlQuery(db()).exec("DELETE FROM gps_coords"));
    }
}

TEST_F(PltImport, PointsWhosePresenceCannotBeCheckedAreNotStoredAndTheReasonIsSaid)
{
    // A seat that may add positions but not read their places: the check
    // for points stored before fails while the INSERT would succeed.
    const QByteArray file = pltHeader(2) + "55.1,37.1,0,0,45356.1\r\n55.2,37.2,0,0,45356.2\r\n";
    ASSERT_EQ(run(file).stored, 2);
    QSqlQuery root(db());
    ASSERT_TRUE(root.exec(QStringLiteral("DROP USER IF EXISTS cvplt_seat@localhost")));
    ASSERT_TRUE(root.exec(QStringLiteral("CREATE USER cvplt_seat@localhost IDENTIFIED BY 'pw'")));
    ASSERT_TRUE(root.exec(QStringLiteral("GRANT INSERT, SELECT (id, id_obj, message, satellite, contr, date, time) ON %1.gps_coords "
                                         "TO cvplt_seat@localhost").arg(dbName())));
    PltImportResult r;
    {
        QSqlDatabase seat = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("plt_seat"));
        configure(seat);
        seat.setUserName(QStringLiteral("cvplt_seat"));
        seat.setPassword(QStringLiteral("pw"));
        ASSERT_TRUE(seat.open()) << seat.lastError().text().toStdString();
        QByteArray bytes = file;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        r = importPlt(buffer, seat, target, this);
        seat.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plt_seat"));
    ASSERT_TRUE(root.exec(QStringLiteral("DROP USER cvplt_seat@localhost")));
    EXPECT_EQ(r.stored, 0);
    EXPECT_EQ(r.failed, 2);
    EXPECT_TRUE(r.summary().contains(QStringLiteral("не удалось проверить, какие точки уже есть в базе")))
        << r.summary().toStdString();
    EXPECT_EQ(rows().size(), 2u);  // the first import's points, once
}

TEST_F(PltImport, ModeSixWritesTheObjectsOwnTable)
{
    target.perObjectTable = true;
    const PltImportResult r = run(pltText(fixtureTrack(), true));
    EXPECT_EQ(r.stored, 3);
    EXPECT_EQ(rows(QStringLiteral("sgps_coords7")).size(), 3u);
    EXPECT_TRUE(rows().empty());
}

TEST_F(PltImport, TheMessagesWindowGetsOneLinePerStoredPointAtTheShownTime)
{
    log = true;
    const PltImportResult r = run(pltHeader(2) + "55.75,37.62,0,393.700787401575,45356.5\r\n"
                                                 "-33.5,-70.25,0,-777,45356.25\r\n");
    ASSERT_EQ(r.stored, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, QStringLiteral(" N55.75 E37.62 alt=120 sp=0 sat=7 key=On (Online)"));
    EXPECT_EQ(lines[1].text, QStringLiteral(" S33.5 W70.25 alt=0 sp=0 sat=7 key=On (Online)"));
    EXPECT_DOUBLE_EQ(lines[0].msgTime, 45356.5 + 3.0 / 24);
    EXPECT_EQ(lines[0].idObj, 7);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::make_pair(2, 2));
}

TEST_F(PltImport, ManyPointsGoInBatchesAndARefusedRowIsCounted)
{
    const QByteArray file = manyPoints(1201);
    QSqlQuery(db()).exec(QStringLiteral("ALTER TABLE gps_coords ADD UNIQUE KEY one_lat (lat)"));
    QSqlQuery(db()).exec(QStringLiteral("INSERT INTO gps_coords (id_obj, lat) VALUES (8, 50.6)"));
    const PltImportResult r = run(file);
    EXPECT_EQ(r.end, PltImportResult::End::Done);
    EXPECT_EQ(r.stored, 1200);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(rows().size(), 1200u);
    EXPECT_TRUE(r.summary().contains(QStringLiteral("не записано 1")));
}

// A stop asked before the file is read stores nothing; one asked during a
// batch stops after it: the batches before are stored whole and nothing
// after them. The file imported again afterwards adds only the points that
// were missing.
TEST_F(PltImport, AStopAskedDuringTheImportStopsItBetweenBatches)
{
    const QByteArray file = manyPoints(1201);
    struct Case {
        const char* name;
        int stopAtStep;  // 0: asked before the import
        int stored;
        int line;
        const char* said;
    } cases[] = {
        {"before the file is read", 0, 0, 0, "импорт остановлен до чтения файла: программа закрывается; ничего не записано"},
        {"after the first batch", 1, 500, 506, "записано 500 из 1201, пропущено 0, не записано 0; импорт остановлен после строки 506"},
        {"after the second batch", 2, 1000, 1006, "записано 1000 из 1201, пропущено 0, не записано 0; импорт остановлен после строки 1006"},
    };
    log = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("DELETE FROM gps_coords")));
        steps.clear();
        lines.clear();
        stopAtStep = c.stopAtStep;
        stop = c.stopAtStep == 0;
        const PltImportResult r = run(file);
        EXPECT_EQ(r.end, PltImportResult::End::Stopped);
        EXPECT_EQ(r.stored, c.stored);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(steps.size(), size_t(c.stopAtStep)) << "no batch after the stop";
        EXPECT_EQ(rows().size(), size_t(c.stored));
        EXPECT_EQ(int(lines.size()), c.stored) << "the messages window shows what was stored";
        EXPECT_TRUE(r.summary().contains(QString::fromUtf8(c.said))) << r.summary().toStdString();

        stop = false;
        stopAtStep = 0;
        const PltImportResult again = run(file);
        EXPECT_EQ(again.end, PltImportResult::End::Done);
        EXPECT_EQ(again.stored, 1201 - c.stored);
        EXPECT_EQ(again.present, c.stored);
        EXPECT_EQ(rows().size(), 1201u);
    }
}

// The import's worker while another workstation holds gps_coords: the call
// returns at once and the test's thread goes on (its events run, nothing is
// told); once the table is freed every point lands, the message window and
// the progress are told in order, and the end says what a direct import
// says.
TEST_F(PltImport, AHeldTableKeepsTheWorkerWaitingAndEveryPointLandsOnceFreed)
{
    log = true;
    PltImportJob job;
    std::optional<PltImportResult> ended;
    QObject::connect(&job, &PltImportJob::finished, &job, [&](const PltImportResult& r) { ended = r; });
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"));
    ASSERT_TRUE(lock.locked());
    ASSERT_TRUE(job.start(device(manyPoints(1201)), target, params(), this));
    EXPECT_TRUE(job.running());
    EXPECT_FALSE(job.start(device(manyPoints(1)), target, params(), this)) << "one import at a time";
    test::PostedEvents posted;
    posted.post();
    ASSERT_TRUE(test::runEventsUntil([this] { return waitingForTheTable(); }));
    EXPECT_EQ(posted.ran, 1);
    EXPECT_TRUE(job.running());
    EXPECT_FALSE(ended);
    EXPECT_TRUE(steps.empty());

    lock.release();
    ASSERT_TRUE(test::runEventsUntil([&] { return ended.has_value(); }));
    EXPECT_FALSE(job.running());
    EXPECT_EQ(ended->end, PltImportResult::End::Done);
    EXPECT_EQ(ended->summary(),
              QStringLiteral("Импорт трека из файла \"OziExplorer\": записано 1201 из 1201, пропущено 0, не записано 0"));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{500, 1201}, {1000, 1201}, {1201, 1201}}));
    ASSERT_EQ(lines.size(), 1201);
    EXPECT_EQ(lines[0].text, QStringLiteral(" N50 E30 alt=0 sp=0 sat=7 key=On (Online)"));
    const auto got = rows();
    ASSERT_EQ(got.size(), 1201u);
    EXPECT_DOUBLE_EQ(got.back().lat, 51.2);
}

// The program's end while the table is held: the import stops after the
// batch it waits in (the wait cut, the batch's rows counted failed) and
// says so; nothing is stored, and the file imported once the table is free
// stores every point.
TEST_F(PltImport, TheEndStopsAnImportWaitingForAHeldTable)
{
    PltImportJob job;
    std::optional<PltImportResult> ended;
    QObject::connect(&job, &PltImportJob::finished, &job, [&](const PltImportResult& r) { ended = r; });
    {
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 60000);
        ASSERT_TRUE(lock.locked());
        ASSERT_TRUE(job.start(device(manyPoints(1201)), target, params(), this));
        ASSERT_TRUE(test::runEventsUntil([this] { return waitingForTheTable(); }));
        EXPECT_TRUE(job.finishBeforeExit(10000));
        EXPECT_FALSE(job.running());
        ASSERT_TRUE(ended.has_value());
        EXPECT_EQ(ended->end, PltImportResult::End::Stopped);
        EXPECT_EQ(ended->stored, 0);
        EXPECT_EQ(ended->failed, 500);
        EXPECT_EQ(ended->line, 506);
        EXPECT_TRUE(ended->summary().contains(QStringLiteral("импорт остановлен после строки 506")))
            << ended->summary().toStdString();
    }
    EXPECT_TRUE(rows().empty());

    ended.reset();
    ASSERT_TRUE(job.start(device(manyPoints(1201)), target, params(), this));
    ASSERT_TRUE(test::runEventsUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(ended->end, PltImportResult::End::Done);
    EXPECT_EQ(ended->stored, 1201);
    EXPECT_EQ(rows().size(), 1201u);
}

// Without a database, or with one that does not open, the worker reads the
// header and ends NoDatabase; a rejected file is still said to be rejected.
TEST_F(PltImport, TheWorkerWithoutADatabaseSaysSo)
{
    ConnectionParams nowhere = params();
    nowhere.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    QByteArray wrong = pltHeader(1) + "55.7,37.6,0,0,45356.5\r\n";
    wrong.replace("WGS 84", "Pulkovo 1942");
    struct Case {
        const char* name;
        std::optional<ConnectionParams> params;
        QByteArray file;
        PltImportResult::End end;
    } cases[] = {
        {"no database", std::nullopt, manyPoints(3), PltImportResult::End::NoDatabase},
        {"a connection that does not open", nowhere, manyPoints(3), PltImportResult::End::NoDatabase},
        {"no database, a wrong header", std::nullopt, wrong, PltImportResult::End::Rejected},
    };
    PltImportJob job;
    std::optional<PltImportResult> ended;
    QObject::connect(&job, &PltImportJob::finished, &job, [&](const PltImportResult& r) { ended = r; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ended.reset();
        ASSERT_TRUE(job.start(device(c.file), target, c.params, this));
        ASSERT_TRUE(test::runEventsUntil([&] { return ended.has_value(); }));
        EXPECT_EQ(ended->end, c.end);
        EXPECT_EQ(ended->stored, 0);
    }
    EXPECT_TRUE(rows().empty());
}

// The main window of the dialog's import: the chosen file is `path`, every
// call is counted, and `atProgress` runs at each batch's progress (told
// while the import runs).
class ImportHost final : public TrackExchangeHost, public TrackFileChooser {
public:
    ImportHost(ConnectionParams params, const PltImportTarget& target, QString path)
        : params_(std::move(params)), target_(target), path_(std::move(path))
    {
    }

    const TrackPoints& trackPoints() override { return track_; }
    std::pair<double, double> selectionPeriod() override { return {}; }
    PltImportTarget importTarget() override { return target_; }
    std::optional<ConnectionParams> importConnection() override { return params_; }
    PltImportJob& pltImport() override { return job_; }
    void importing(bool on) override { importingCalls.push_back(on); }
    void complete(const QString&) override { ++completed; }
    void status(const QString& line) override { statusLines << line; }
    void warning(const QString&) override { ++warnings; }
    void fileFailed(const QString&) override { ++failures; }
    bool messageLogOn() override { return true; }
    void addtotable(const mess_auto_array&) override {}
    void progress(int, int) override
    {
        if (atProgress)
            atProgress();
    }
    QString choose(TrackFile which) override
    {
        EXPECT_EQ(which, TrackFile::PltToRead);
        ++chosen;
        return path_;
    }

    // The import begun last has told its end.
    bool ended() const { return int(importingCalls.size()) % 2 == 0; }

    std::function<void()> atProgress;
    int chosen = 0;  // imports begun: each asks for its file first
    std::vector<bool> importingCalls;
    int completed = 0;
    int warnings = 0;
    int failures = 0;
    QStringList statusLines;

private:
    ConnectionParams params_;
    PltImportTarget target_;
    QString path_;
    TrackPoints track_;
    PltImportJob job_;
};

class PltImportDialog : public PltImport {
protected:
    void SetUp() override
    {
        PltImport::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("track.plt"));
    }
    void write(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QTemporaryDir dir;
    QString path;
};

// The click returns at once with the button off; while the import runs
// neither a click on it nor a call of its handler begins a second import;
// once it ends the button is on again.
TEST_F(PltImportDialog, TheImportButtonIsOffWhileAnImportRunsAndAClickThenBeginsNoOther)
{
    write(manyPoints(1201));
    ImportHost host(params(), target, path);
    TfmExpImp dialog;
    dialog.setHost(&host);
    dialog.setFileChooser(&host);
    std::vector<bool> enabledAt;
    host.atProgress = [&] {
        enabledAt.push_back(dialog.AdvGlowButton1->isEnabled());
        dialog.AdvGlowButton1->click();
        dialog.AdvGlowButton1Click();
    };
    dialog.AdvGlowButton1->click();
    EXPECT_FALSE(dialog.AdvGlowButton1->isEnabled());
    EXPECT_TRUE(dialog.importRunning());
    dialog.AdvGlowButton1Click();
    ASSERT_TRUE(test::runEventsUntil([&] { return !dialog.importRunning(); }));
    EXPECT_EQ(host.chosen, 1) << "no import began during the first";
    EXPECT_EQ(enabledAt, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(host.importingCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.completed, 1);
    EXPECT_EQ(rows().size(), 1201u);
    EXPECT_TRUE(dialog.AdvGlowButton1->isEnabled());
}

// However the import ends, the button is on again and a click begins the
// next import.
TEST_F(PltImportDialog, TheButtonComesBackHoweverTheImportEnds)
{
    QByteArray wrongHeader = pltHeader(1) + "55.7,37.6,0,0,45356.5\r\n";
    wrongHeader.replace("WGS 84", "Pulkovo 1942");
    QByteArray badCount = pltHeader(1) + "55.7,37.6,0,0,45356.5\r\n";
    badCount.replace("\r\n1\r\n", "\r\none\r\n");
    struct Case {
        const char* name;
        QByteArray file;
        bool endWhileHeld;  // the program's end while another workstation holds the table
        const char* said;  // in the status line
    } cases[] = {
        {"done", manyPoints(600), false, "записано 600 из 600"},
        {"a wrong header", wrongHeader, false, "заголовок не"},
        {"a count that is no number", badCount, false, "нет числа точек"},
        {"a cut file", pltHeader(5) + "55.1,37.1,0,0,45356.1\r\n", false, "обрывается на строке"},
        {"the program's end", manyPoints(1201), true, "остановлен после строки 506"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("DELETE FROM gps_coords")));
        write(c.file);
        ImportHost host(params(), target, path);
        TfmExpImp dialog;
        dialog.setHost(&host);
        dialog.setFileChooser(&host);
        if (c.endWhileHeld) {
            test::TableLock lock(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 60000);
            ASSERT_TRUE(lock.locked());
            dialog.AdvGlowButton1->click();
            ASSERT_TRUE(test::runEventsUntil([this] { return waitingForTheTable(); }));
            EXPECT_TRUE(host.pltImport().finishBeforeExit(10000));
        } else {
            dialog.AdvGlowButton1->click();
        }
        ASSERT_TRUE(test::runEventsUntil([&] { return host.ended(); }));
        ASSERT_EQ(host.statusLines.size(), 1);
        EXPECT_TRUE(host.statusLines[0].contains(QString::fromUtf8(c.said))) << host.statusLines[0].toStdString();
        EXPECT_EQ(host.importingCalls, (std::vector<bool>{true, false}));
        EXPECT_TRUE(dialog.AdvGlowButton1->isEnabled());

        write(manyPoints(1));
        dialog.AdvGlowButton1->click();
        EXPECT_EQ(host.chosen, 2) << "the next click begins an import";
        ASSERT_TRUE(test::runEventsUntil([&] { return host.ended(); }));
        EXPECT_EQ(host.importingCalls.size(), 4u);
    }
}

// The dialog deleted while its import runs: the import goes on to its end
// and is reported to the main window, and the gone dialog is not touched.
TEST_F(PltImportDialog, ADialogDeletedDuringItsImportIsLeftAloneAndTheImportStillReports)
{
    write(manyPoints(1201));
    ImportHost host(params(), target, path);
    auto* dialog = new TfmExpImp;
    dialog->setHost(&host);
    dialog->setFileChooser(&host);
    host.atProgress = [&] {
        host.atProgress = nullptr;
        delete dialog;
    };
    dialog->AdvGlowButton1Click();
    ASSERT_TRUE(test::runEventsUntil([&] { return host.ended(); }));
    EXPECT_EQ(host.importingCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.completed, 1);
    EXPECT_EQ(host.statusLines.size(), 1);
    EXPECT_EQ(rows().size(), 1201u);
}

}  // namespace
}  // namespace corvane
