// The waybill: travel.txt, the trips, the fuel and odometer figures and
// the window's edits from a fixture report.
#include "analysis/waybill.h"
#include "analysis/windows/tfmtravel.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"
#include "tests/support/schema_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

std::vector<rep1Row> rows(int n, double start)
{
    std::vector<rep1Row> out;
    for (int i = 0; i < n; ++i) {
        rep1Row r;
        r.name = QStringLiteral("П%1").arg(i);
        r.mileage = 1.239 * i;
        r.start = r.end = start + i / 1440.0;
        out.push_back(r);
    }
    return out;
}

TEST(Waybill, TravelFileRoundTripsSevenLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("travel.txt"));
    EXPECT_EQ(readTravelFile(path), TravelLines{});  // no file
    const TravelLines lines = {QStringLiteral("ООО Ромашка"), QStringLiteral("77 АА 123"), QString(),
                               QStringLiteral("Иванов"), QStringLiteral("ул. Ленина, 1"), QString(),
                               QStringLiteral("АИ-92")};
    ASSERT_TRUE(writeTravelFile(path, lines));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 7);
    EXPECT_TRUE(bytes.startsWith("\xCE\xCE\xCE"));  // "ООО" in cp1251
    EXPECT_EQ(readTravelFile(path), lines);
    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    EXPECT_EQ(readTravelFile(path), TravelLines{});
    EXPECT_FALSE(writeTravelFile(dir.filePath(QStringLiteral("no/such/travel.txt")), lines));
}

TEST(Waybill, TripsFuelAndReturnReading)
{
    EXPECT_TRUE(waybillTrips(rows(1, 45000)).empty());
    const std::vector<WaybillTrip> t = waybillTrips(rows(30, 45000));
    ASSERT_EQ(t.size(), 29u);
    EXPECT_EQ(t[0].places, QStringLiteral("П0 - П1"));
    EXPECT_DOUBLE_EQ(t[0].km, 1.23);
    EXPECT_EQ(t[28].number, 29);
    EXPECT_EQ(waybillFuel(0, 42), 42);
    EXPECT_EQ(waybillFuel(1, 42), 1);
    EXPECT_EQ(returnReading(QStringLiteral("1000.5"), 12.349), QStringLiteral("1012.8"));
    EXPECT_EQ(returnReading(QStringLiteral("тысяча"), 12), QString());
}

class WaybillWindowTest : public SchemaDatabaseTest, public TravelHost {
protected:
    std::optional<WaybillRequest> waybillRequest() override { return request; }
    QSqlDatabase travelDatabase() override { return db(); }
    QString travelFile() override { return path; }
    void travelFailed(const QString& text) override { failures << text; }

    std::optional<WaybillRequest> request;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("travel.txt"));
    QStringList failures;
};

TEST_F(WaybillWindowTest, EditsFromTheReportAndTheRememberedValues)
{
    const double day = EncodeDate(2024, 3, 1);
    QSqlQuery q(db());
    // Since the base reading: two positions 0.01 degrees apart, a sensor
    // row at 255/255 between them that adds nothing.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite) VALUES "
        "(12, '2024-03-01', '06:00:00', 55.0, 37.00, 10, 255, 9),"
        "(12, '2024-03-01', '06:05:00', 255, 255, 0, 4, 9),"
        "(12, '2024-03-01', '06:10:00', 55.0, 37.01, 10, 255, 9)")))
        << q.lastError().text().toStdString();
    WaybillRequest r;
    r.object.id_obj = 12;
    r.object.name = QStringLiteral("Камаз");
    r.object.gos_number = QStringLiteral("А123ВС");
    r.object.drivers = {{QStringLiteral("Иванов"), true}, {QStringLiteral("Петров"), false},
                        {QStringLiteral("Сидоров"), true}};
    r.object.prtm1 = day + 5.0 / 24;
    r.object.prkm1 = 1000;
    r.period = {day, 0, day, 0.99999};
    r.rule = {0, false, 0};
    r.rows = rows(3, day + 8.0 / 24);
    r.sensorFuelUsed = 0;
    r.totalFuelUsed = 42;
    r.mileage.filter.gpsFilterOn = false;
    r.mileage.filter.nowStored = day + 10;
    request = r;
    ASSERT_TRUE(writeTravelFile(path, {QStringLiteral("ООО Ромашка"), {}, {}, {}, {}, {}, QStringLiteral("ДТ")}));

    TfmTravel w;
    w.setHost(this);
    w.refresh_travel();
    EXPECT_EQ(w.ed9->text(), QStringLiteral("01-03-2024"));
    EXPECT_EQ(w.ed8->text(), QStringLiteral("Камаз"));
    EXPECT_EQ(w.ed392->text(), QStringLiteral("Иванов, Сидоров"));
    EXPECT_EQ(w.ed60->text(), QStringLiteral("08:00:00"));
    EXPECT_EQ(w.ed69->text(), QStringLiteral("08:02:00"));
    const double km = okr2(1, length_coords(37.0, 55.0, 37.01, 55.0));
    EXPECT_EQ(w.ed39->text(), NumText(1000 + km));
    EXPECT_EQ(w.ed381->text(), QStringLiteral("2.47"));
    EXPECT_EQ(w.ed67->text(), QStringLiteral("42"));
    EXPECT_EQ(w.ed401->text(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(w.ed57->text(), QStringLiteral("ДТ"));
    EXPECT_EQ(w.lvPoints->topLevelItemCount(), 2);
    // A typed departure reading moves the return reading; decimals accepted.
    w.ed39->setText(QStringLiteral("2000.5"));
    w.ed39Change();
    EXPECT_EQ(w.ed92->text(), QStringLiteral("2002.9"));
    // Closing writes the remembered values.
    w.ed403->setText(QStringLiteral("Петрову"));
    w.TeButton1->click();
    EXPECT_EQ(readTravelFile(path)[2], QStringLiteral("Петрову"));
    EXPECT_TRUE(failures.isEmpty());
    // A file that cannot be written: one message at close.
    path = dir.filePath(QStringLiteral("missing/travel.txt"));
    w.TeButton1->click();
    EXPECT_EQ(failures.size(), 1);
}

}  // namespace
}  // namespace corvane::test
