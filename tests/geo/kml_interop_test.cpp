// KML and KMZ against the programs that read and write them: KML files
// written by ogr2ogr and by GPSBabel from a small GPX import with their
// names and positions; our KMZ read back by ogrinfo and its doc.kml by
// GPSBabel.
#include "geo/kml_import.h"
#include "geo/kmz_export.h"
#include "tests/geo/bookmark_edit_fixture.h"
#include "tests/support/test_caps.h"

#include <QDialog>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zip.h>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;

// GPX gives the latitude first, while KML and kExpected give the longitude first. One point lies
// north and east and the other south and west, so swapped axes or a lost sign would change the
// result.
const char kGpx[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="55.755864" lon="37.617698"><name>Kremlin</name></wpt>
  <wpt lat="-22.951916" lon="-43.210487"><name>Corcovado</name></wpt>
</gpx>
)";

// Runs a command-line program to its end and returns what it printed. The arguments go as a list
// without a shell, so a path with spaces needs no quoting. A failure is recorded by EXPECT and the
// caller still goes on with whatever came out.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished also returns false when the program could not be started, so a tool that is
    // not installed fails here.
    EXPECT_TRUE(p.waitForFinished(testCapMs(kHangCapMs))) << program.toStdString();
    if (exitCode)
        *exitCode = p.exitCode();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    // Decoding as UTF-8 lets the tests look for Cyrillic names in the output.
    return QString::fromUtf8(p.readAllStandardOutput());
}

class KmlInterop : public test::BookmarkEditFixture {
protected:
    void SetUp() override
    {
        test::BookmarkEditFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // before this one goes on.
        if (HasFatalFailure())
            return;
        gpx = dir.filePath(QStringLiteral("points.gpx"));
        QFile f(gpx);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are surely on disk only when f closes at the end of SetUp, which comes before
        // a test hands the path to another program.
        f.write(kGpx);
    }
    // The placemarks of a KML file imported, as "name lon lat".
    QStringList imported(const QString& kml)
    {
        // Takes the file through the importer and then reads the bookmarks table itself, so the
        // result shows what was stored and not what the import reports. The whole table is listed:
        // rows present before the import would appear too.
        QFile f(kml);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        KmlTree t;
        EXPECT_TRUE(t.read(f.readAll())) << t.error().toStdString();
        const KmlImportResult r = importKmlPlacemarks(db(), kmlPlacemarks(t));
        EXPECT_EQ(r.failed, 0) << r.firstError.toStdString();
        QStringList out;
        QSqlQuery q(db());
        // Ordering by id gives the placemarks in the order they were stored, which the comparison
        // with kExpected depends on.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT b_name, b_lon, b_lat FROM bookmarks ORDER BY id")));
        // Fixed notation with six decimals gives each position one spelling, so 37.617698 read
        // back as a double compares as the text "37.617698".
        while (q.next())
            out << QStringLiteral("%1 %2 %3").arg(q.value(0).toString()).arg(q.value(1).toDouble(), 0, 'f', 6)
                       .arg(q.value(2).toDouble(), 0, 'f', 6);
        return out;
    }

    // Holds the files of one test and removes them when the fixture goes.
    QTemporaryDir dir;
    QString gpx;
};

// The two points of kGpx in the form imported() returns, in the order of the file.
const QStringList kExpected = {QStringLiteral("Kremlin 37.617698 55.755864"),
                               QStringLiteral("Corcovado -43.210487 -22.951916")};

TEST_F(KmlInterop, AKmlWrittenByOgr2ogrImportsWithItsNamesAndPositions)
{
    const QString kml = dir.filePath(QStringLiteral("ogr.kml"));
    // ogr2ogr takes the destination before the source. The last argument names the layer to
    // convert, the GPX waypoints.
    run(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("KML"), kml, gpx, QStringLiteral("waypoints")});
    EXPECT_EQ(imported(kml), kExpected);
}

TEST_F(KmlInterop, AKmlWrittenByGpsbabelImportsWithItsNamesAndPositions)
{
    const QString kml = dir.filePath(QStringLiteral("babel.kml"));
    // -i and -f give the format and file to read, -o and -F those to write.
    run(QStringLiteral("gpsbabel"), {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), gpx,
                                     QStringLiteral("-o"), QStringLiteral("kml"), QStringLiteral("-F"), kml});
    EXPECT_EQ(imported(kml), kExpected);
}

TEST_F(KmlInterop, OurKmzIsReadByOgrinfoAndItsDocByGpsbabel)
{
    QSqlDatabase d = db();
    // The Cyrillic name tests the encoding, and the comment has < and &, which would break the XML
    // for both readers if written unescaped.
    insertBookmark(d, {QStringLiteral("g"), QStringLiteral("Склад"), 37.617698, 55.755864, 12, false, {},
                       QStringLiteral("a<b&c")});
    // A row at 255, 255 counts as having no position, so the three rows must give only two points
    // in both programs below.
    insertBookmark(d, {QStringLiteral("g"), QString(), 255, 255, 255});
    insertBookmark(d, {QStringLiteral("g"), QStringLiteral("Gate"), -43.210487, -22.951916, 12});
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QString error;
    ASSERT_TRUE(exportKmz(d, kmz, &error)) << error.toStdString();

    const QString info = run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), kmz});
    // The Z comes from the third value of the exported coordinates, a height of 0. Counting the
    // geometries shows that the row without a position was left out.
    EXPECT_EQ(info.count(QRegularExpression(QStringLiteral("POINT Z \\("))), 2) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Склад"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Gate")));
    EXPECT_TRUE(info.contains(QStringLiteral("POINT Z (37.617698 55.755864 0)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("POINT Z (-43.210487 -22.951916 0)"))) << info.toStdString();

    const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
    QDir().mkpath(unpacked);
    // GPSBabel is given the plain KML and not the archive, so doc.kml is unpacked first.
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), kmz, QStringLiteral("-d"), unpacked});
    // The file name "-" sends the CSV to standard output, which run() returns.
    const QString csv = run(QStringLiteral("gpsbabel"),
                            {QStringLiteral("-i"), QStringLiteral("kml"), QStringLiteral("-f"),
                             unpacked + QStringLiteral("/doc.kml"), QStringLiteral("-o"), QStringLiteral("unicsv"),
                             QStringLiteral("-F"), QStringLiteral("-")});
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << csv.toStdString();  // the header and two points
    // This CSV has the latitude before the longitude, the reverse of the ogrinfo lines above.
    EXPECT_TRUE(csv.contains(QStringLiteral("55.755864,37.617698,\"Склад\""))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("-22.951916,-43.210487,\"Gate\""))) << csv.toStdString();
}

}  // namespace
}  // namespace corvane
