// GPSBabel reads the track files we write: the OziExplorer track point file
// (heights in feet, day-count times) and the KML line string, point by
// point; and a track file GPSBabel writes from a GPX file is imported with
// every point.
#include "data/schema.h"
#include "monitor/plt_import.h"
#include "monitor/track_export.h"
#include "shell/daycount.h"
#include "tests/monitor/track_fixture.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/test_caps.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// One track point read back from GPSBabel's GPX output. The height is optional so that a missing
// ele element can be told from a height of 0, which the test track contains.
struct GpxPoint {
    double lat = 0;
    double lon = 0;
    std::optional<double> ele;
    QDateTime time;
};

// gpsbabel -t -i <format> -f <in> -o gpx -F <out>, and the track points read back.
std::vector<GpxPoint> throughGpsbabel(const QString& format, const QString& in, const QString& out)
{
    QProcess p;
    p.start(QStringLiteral("gpsbabel"), {QStringLiteral("-t"), QStringLiteral("-i"), format, QStringLiteral("-f"), in,
                                         QStringLiteral("-o"), QStringLiteral("gpx"), QStringLiteral("-F"), out});
    // This function returns a value, so its checks are EXPECT_ ones: the ASSERT_ macros work only
    // in void functions. After a failed run it goes on and reads whatever the output file holds.
    EXPECT_TRUE(p.waitForFinished(testCapMs(kHangCapMs)));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    QFile f(out);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<GpxPoint> points;
    QXmlStreamReader xml(&f);
    // A parse error also makes atEnd() true, so broken XML ends the loop with the points read so
    // far; the callers' comparison of counts then shows the loss.
    while (!xml.atEnd()) {
        xml.readNext();
        // The ele and time elements follow the start tag of their trkpt, so they go to the last
        // point pushed. The check for an empty list skips a time element standing before the first
        // trkpt, when points.back() has nothing to refer to.
        if (xml.isStartElement() && xml.name() == QLatin1String("trkpt")) {
            GpxPoint g;
            g.lat = xml.attributes().value(QLatin1String("lat")).toDouble();
            g.lon = xml.attributes().value(QLatin1String("lon")).toDouble();
            points.push_back(g);
        } else if (xml.isStartElement() && !points.empty() && xml.name() == QLatin1String("ele")) {
            points.back().ele = xml.readElementText().toDouble();
        } else if (xml.isStartElement() && !points.empty() && xml.name() == QLatin1String("time")) {
            points.back().time = QDateTime::fromString(xml.readElementText(), Qt::ISODateWithMs);
        }
    }
    return points;
}

// Positions, newest first, with edge cases: both signs of latitude and longitude, a place just
// short of the 180th meridian, one near the pole, heights below, at and far above zero, and one
// record with code 253 instead of 255.
TrackPoints interopTrack()
{
    return test::makePoints({
        {.sec = 7325, .lat = 55.7512345, .lon = 37.6212345, .height = 153},
        {.sec = 3600, .lat = 55.75, .lon = 37.62, .code = 253},
        {.sec = 3599, .lat = -33.4567891, .lon = -70.6543219, .height = -12},
        {.sec = 59, .lat = 0.000001, .lon = 179.999999, .height = 0},
        {.sec = 0, .lat = 89.5, .lon = -179.5, .height = 8848},
    });
}

bool gpsbabelThere()
{
    return !QStandardPaths::findExecutable(QStringLiteral("gpsbabel")).isEmpty();
}

TEST(TrackInterop, GpsbabelReadsOurTrackFilePointByPoint)
{
    ASSERT_TRUE(gpsbabelThere()) << "gpsbabel is missing: run tools/install-deps";
    QTemporaryDir dir;
    const TrackPoints track = interopTrack();
    const QString plt = dir.filePath(QStringLiteral("track.plt"));
    QFile f(plt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pltText(track, true));
    // Closing flushes QFile's buffer; gpsbabel is a separate process and could otherwise find the
    // file cut short.
    f.close();
    const std::vector<GpxPoint> read = throughGpsbabel(QStringLiteral("ozi"), plt, dir.filePath(QStringLiteral("p.gpx")));
    // pltText and exportedPositions get the same flag, so the expected list matches what the
    // writer was asked for.
    const std::vector<const TrackPoint*> want = exportedPositions(track, true);
    // The loop indexes both lists with i, so a different count has to stop the test here.
    ASSERT_EQ(read.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(read[i].lat, want[i]->lat, 1e-6) << i;
        EXPECT_NEAR(read[i].lon, want[i]->lon, 1e-6) << i;
        ASSERT_TRUE(read[i].ele.has_value()) << i;
        // The file holds feet, and whole feet would be too coarse: -12 m is -39.37 ft, and -39 ft
        // reads back as -11.89 m, which is 0.11 off.
        EXPECT_NEAR(*read[i].ele, want[i]->height, 0.1) << i;
        const QDateTime stored = fromDayCount(want[i]->t);
        ASSERT_TRUE(read[i].time.isValid()) << i;
        // Compared in whole seconds, since a day fraction such as 59/86400 has no exact binary
        // value.
        EXPECT_EQ(read[i].time.toSecsSinceEpoch(), stored.toSecsSinceEpoch()) << i;
    }
}

TEST(TrackInterop, GpsbabelReadsOurKmlLineStringPointByPoint)
{
    ASSERT_TRUE(gpsbabelThere()) << "gpsbabel is missing: run tools/install-deps";
    QTemporaryDir dir;
    const TrackPoints track = interopTrack();
    const QString kml = dir.filePath(QStringLiteral("track.kml"));
    QFile f(kml);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The period runs from 00:00:00 to 23:59:59 of the base day, 86399 being its last second.
    f.write(kmlText(track, false, kmlPeriodText(test::at(0), test::at(86399))));
    f.close();
    const std::vector<GpxPoint> read = throughGpsbabel(QStringLiteral("kml"), kml, dir.filePath(QStringLiteral("k.gpx")));
    const std::vector<const TrackPoint*> want = exportedPositions(track, false);
    ASSERT_EQ(read.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // Only the place is compared: the coordinates of a KML line string carry no time.
        EXPECT_NEAR(read[i].lat, want[i]->lat, 1e-6) << i;
        EXPECT_NEAR(read[i].lon, want[i]->lon, 1e-6) << i;
    }
}

// GDAL's ogrinfo opens only a KML whose root is <kml>: it reads our line
// string with every position, in the file's order.
TEST(TrackInterop, OgrinfoReadsOurKmlLineStringPointByPoint)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        << "ogrinfo is missing: run tools/install-deps";
    QTemporaryDir dir;
    const TrackPoints track = interopTrack();
    const QString kml = dir.filePath(QStringLiteral("track.kml"));
    QFile f(kml);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kmlText(track, true, kmlPeriodText(test::at(0), test::at(86399))));
    f.close();
    QProcess p;
    // -ro opens the file read-only and -al lists the features of all layers, so the geometry is
    // printed as text.
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), kml});
    ASSERT_TRUE(p.waitForFinished(testCapMs(kHangCapMs)));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const qsizetype at = info.indexOf(QStringLiteral("LINESTRING Z ("));
    ASSERT_GE(at, 0) << info.toStdString();
    // 14 is the length of the searched text, bracket included. For "LINESTRING Z (1 2 3,4 5 6)"
    // found at 0, the closing bracket is at 25, and 25 - 0 - 14 leaves the 11 characters "1 2 3,4
    // 5 6".
    const QString inside = info.mid(at + 14, info.indexOf(QLatin1Char(')'), at) - at - 14);
    const QStringList read = inside.split(QLatin1Char(','));
    const std::vector<const TrackPoint*> want = exportedPositions(track, true);
    ASSERT_EQ(read.size(), qsizetype(want.size())) << info.toStdString();
    for (size_t i = 0; i < want.size(); ++i) {
        const QStringList xyz = read[qsizetype(i)].split(QLatin1Char(' '));
        ASSERT_EQ(xyz.size(), 3) << read[qsizetype(i)].toStdString();
        // The geometry is printed as x y z, so longitude comes before latitude.
        EXPECT_NEAR(xyz[0].toDouble(), want[i]->lon, 1e-6) << i;
        EXPECT_NEAR(xyz[1].toDouble(), want[i]->lat, 1e-6) << i;
    }
}

// A suite of its own, because GoogleTest does not let TEST and TEST_F tests share a suite name,
// and the import needs the database fixture.
class TrackInteropImport : public test::DatabaseTest {};

TEST_F(TrackInteropImport, ATrackFileGpsbabelWritesFromGpxImportsEveryPoint)
{
    ASSERT_TRUE(gpsbabelThere()) << "gpsbabel is missing: run tools/install-deps";
    QSqlDatabase connection = db();
    // The rows are read back from gps_coords, so the tables must exist before the import.
    ASSERT_TRUE(createSchema(connection).ok());
    QTemporaryDir dir;
    const QString gpx = dir.filePath(QStringLiteral("in.gpx"));
    const QString plt = dir.filePath(QStringLiteral("out.plt"));
    {
        // The block ends the life of f, which closes and flushes the GPX file before gpsbabel
        // reads it.
        QFile f(gpx);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two segments, so a break in the track must not cost any points. The third point has no
        // ele, and the last has a fractional one.
        f.write("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                "<trk><name>t</name><trkseg>"
                "<trkpt lat=\"55.750000\" lon=\"37.620000\"><ele>120</ele><time>2024-03-05T10:00:00Z</time></trkpt>"
                "<trkpt lat=\"55.751000\" lon=\"37.621000\"><ele>121</ele><time>2024-03-05T10:00:10Z</time></trkpt>"
                "</trkseg><trkseg>"
                "<trkpt lat=\"55.760000\" lon=\"37.630000\"><time>2024-03-05T11:00:00Z</time></trkpt>"
                "<trkpt lat=\"55.761000\" lon=\"37.631000\"><ele>95.5</ele><time>2024-03-05T11:00:05Z</time></trkpt>"
                "</trkseg></trk></gpx>\n");
    }
    QProcess p;
    p.start(QStringLiteral("gpsbabel"), {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("gpx"),
                                         QStringLiteral("-f"), gpx, QStringLiteral("-o"), QStringLiteral("ozi"),
                                         QStringLiteral("-F"), plt});
    ASSERT_TRUE(p.waitForFinished(testCapMs(kHangCapMs)));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    QFile in(plt);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    PltImportTarget target;
    target.idObj = 7;
    const PltImportResult r = importPlt(in, connection, target);
    EXPECT_EQ(r.stored, 4) << r.summary().toStdString();
    QSqlQuery q(connection);
    // Without ORDER BY the row order would be undefined, and rows are matched to want by position.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT date, time, lat, lon, height FROM gps_coords ORDER BY date, time")));
    const struct {
        const char* time;
        double lat, lon;
        // Heights are compared as whole numbers: 95.5 is expected as 95, and the point without ele
        // as 0.
        qint64 height;
    } want[] = {{"10:00:00", 55.75, 37.62, 120}, {"10:00:10", 55.751, 37.621, 121}, {"11:00:00", 55.76, 37.63, 0},
                {"11:00:05", 55.761, 37.631, 95}};
    for (const auto& w : want) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDate(), QDate(2024, 3, 5));
        EXPECT_EQ(q.value(1).toString(), QLatin1String(w.time));
        EXPECT_NEAR(q.value(2).toDouble(), w.lat, 1e-6);
        EXPECT_NEAR(q.value(3).toDouble(), w.lon, 1e-6);
        EXPECT_EQ(q.value(4).toLongLong(), w.height) << w.time;
    }
}

}  // namespace
}  // namespace corvane
