// The waybill: travel.txt, the trips, the fuel and odometer figures and
// the window's edits from a fixture report.
#include "analysis/waybill.h"
#include "analysis/waybill_form.h"
#include "analysis/windows/tfmtravel.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace corvane::test {
namespace CORVANE_TU {

// Checks the waybill from its figures to its print. Report rows carry a running mileage and become
// trips between neighbouring rows; the window reads its values asynchronously, fills its edits,
// and on print hands a document to its host. The fixture is that host: it supplies the request,
// the connection and the file paths and collects messages and documents, so a test steers the
// window by changing members between clicks. Answers arrive through the event loop, so a test has
// to run it before looking at the edits.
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
    // The third and sixth values are empty and must still take a line of their own, or the later
    // ones would move up when read back.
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
    // An existing but empty file reads like a missing one, as the default lines.
    EXPECT_EQ(readTravelFile(path), TravelLines{});
    EXPECT_FALSE(writeTravelFile(dir.filePath(QStringLiteral("no/such/travel.txt")), lines));
}

TEST(Waybill, TripsFuelAndReturnReading)
{
    // A trip needs two rows, so n rows give n - 1 trips: one row gives none and 30 give 29.
    EXPECT_TRUE(waybillTrips(rows(1, 45000)).empty());
    const std::vector<WaybillTrip> t = waybillTrips(rows(30, 45000));
    ASSERT_EQ(t.size(), 29u);
    EXPECT_EQ(t[0].places, QStringLiteral("П0 - П1"));
    // From 0 to 1.239 km: the digits after the hundredths are cut off, as rounding would give
    // 1.24.
    EXPECT_DOUBLE_EQ(t[0].km, 1.23);
    EXPECT_EQ(t[28].number, 29);
    // The first amount is used unless it is 0; then the second takes its place.
    EXPECT_EQ(waybillFuel(0, 42), 42);
    EXPECT_EQ(waybillFuel(1, 42), 1);
    // 1000.5 + 12.349 = 1012.849, given to one decimal. A reading that is not a number gives an
    // empty text instead of a sum.
    EXPECT_EQ(returnReading(QStringLiteral("1000.5"), 12.349), QStringLiteral("1012.8"));
    EXPECT_EQ(returnReading(QStringLiteral("тысяча"), 12), QString());
}

class WaybillWindowTest : public SchemaDatabaseTest, public TravelHost {
protected:
    std::optional<WaybillRequest> waybillRequest() override { return request; }
    ConnectionParams travelConnection() override { return connection ? *connection : params(); }
    // Gives the current value of path, which lets a test point the window elsewhere after it was
    // opened.
    QString travelFile() override { return path; }
    void travelFailed(const QString& text) override { failures << text; }
    QString travelFormFile() override { return formPath; }
    void showWaybill(const ReportDocument& document) override { shown.append(document); }

    std::optional<WaybillRequest> request;
    std::optional<ConnectionParams> connection;  // else this test's database
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("travel.txt"));
    QString formPath = dir.filePath(QStringLiteral("travel_form.txt"));
    QStringList failures;
    QVector<ReportDocument> shown;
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
    // The flag selects the drivers: the two set to true are joined with a comma, and Петров is
    // left out.
    r.object.drivers = {{QStringLiteral("Иванов"), true}, {QStringLiteral("Петров"), false},
                        {QStringLiteral("Сидоров"), true}};
    // The base reading is 1000 km at 05:00, an hour before the first position. The departure
    // reading adds the distance driven since then, and the return reading adds the trips to that.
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
    // The edits are filled when the read answers through the event loop; checked straight after
    // refresh_travel they could still be empty.
    ASSERT_TRUE(test::runEventsUntil([&w] { return !w.reading(); }));
    EXPECT_EQ(w.ed9->text(), QStringLiteral("01-03-2024"));
    EXPECT_EQ(w.ed8->text(), QStringLiteral("Камаз"));
    EXPECT_EQ(w.ed392->text(), QStringLiteral("Иванов, Сидоров"));
    EXPECT_EQ(w.ed60->text(), QStringLiteral("08:00:00"));
    EXPECT_EQ(w.ed69->text(), QStringLiteral("08:02:00"));
    const double km = okr2(1, length_coords(37.0, 55.0, 37.01, 55.0));
    EXPECT_EQ(w.ed39->text(), NumText(1000 + km));
    // The last row's mileage, 2 * 1.239 = 2.478 km, cut to 2.47.
    EXPECT_EQ(w.ed381->text(), QStringLiteral("2.47"));
    EXPECT_EQ(w.ed67->text(), QStringLiteral("42"));
    EXPECT_EQ(w.ed401->text(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(w.ed57->text(), QStringLiteral("ДТ"));
    EXPECT_EQ(w.lvPoints->topLevelItemCount(), 2);
    // A typed departure reading moves the return reading; decimals accepted.
    w.ed39->setText(QStringLiteral("2000.5"));
    // setText does not emit textEdited, so the handler is called here directly.
    w.ed39Change();
    // 2000.5 + 2.47 = 2002.97, cut to one decimal; rounding would show 2003.
    EXPECT_EQ(w.ed92->text(), QStringLiteral("2002.9"));
    // Closing writes the remembered values.
    w.ed403->setText(QStringLiteral("Петрову"));
    w.TeButton1->click();
    EXPECT_EQ(readTravelFile(path)[2], QStringLiteral("Петрову"));
    EXPECT_TRUE(failures.isEmpty());
    // A file that cannot be written: one message at close.
    path = dir.filePath(QStringLiteral("missing/travel.txt"));
    // The window has to ask for the path again at this close: the write now goes to a directory
    // that does not exist.
    w.TeButton1->click();
    EXPECT_EQ(failures.size(), 1);
}

// Adds a request of 30 rows, thus 29 trips, which is more than the 26 the form prints, and a way
// to read a printed document back as text.
class WaybillPrintInterop : public WaybillWindowTest {
protected:
    // Report 1 with 30 rows of the object "Лада", plate "В456ОР".
    void SetUp() override
    {
        WaybillWindowTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that method alone, so the failure is
        // looked up here before going on.
        if (HasFatalFailure())
            return;
        const double day = EncodeDate(2024, 3, 1);
        WaybillRequest r;
        r.object.id_obj = 14;
        r.object.name = QStringLiteral("Лада");
        r.object.gos_number = QStringLiteral("В456ОР");
        r.object.prtm1 = day;
        r.period = {day, 0, day, 0.99999};
        r.rows = rows(30, day + 8.0 / 24);
        r.totalFuelUsed = 42;
        r.mileage.filter.gpsFilterOn = false;
        r.mileage.filter.nowStored = day + 10;
        request = r;
    }

    // Writes the document as a PDF and returns the text that pdftotext extracts from it, with
    // pages ended by form feeds. The name also names the pictures beside the test program, so it
    // should differ between calls, as an equal one overwrites them.
    QString pdfText(const ReportDocument& doc, const QString& name)
    {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QString error;
        // EXPECT and not ASSERT, which returns without a value and would not compile in a method
        // returning QString.
        EXPECT_TRUE(doc.writePdf(pdf, &error)) << error.toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(testCapMs(kHangCapMs)));
        // Both pages as pictures for a person.
        const QString picture = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        // The exit code is not looked at: without pdftoppm the pictures are lacking, but the test
        // does not fail.
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, picture});
        std::cout << "waybill pages: " << picture.toStdString() << "-1.png, -2.png" << std::endl;
        return QString::fromUtf8(text.readAllStandardOutput());
    }
};

TEST_F(WaybillPrintInterop, ThePrintShowsTheFirst26TripsOfTwoPages)
{
    TfmTravel w;
    w.setHost(this);
    w.refresh_travel();
    ASSERT_TRUE(test::runEventsUntil([&w] { return !w.reading(); }));
    ASSERT_EQ(w.lvPoints->topLevelItemCount(), 29);
    w.spSize->setValue(12);
    EXPECT_FALSE(QFile::exists(formPath));
    w.AdvGlowButton1->click();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    // The layout copy is made on first use, from the shipped layout.
    QFile copy(formPath);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), WaybillForm::shippedText());
    ASSERT_EQ(shown.size(), 1);
    const ReportDocument& doc = shown[0];
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(doc.pageLayout().orientation(), QPageLayout::Landscape);

    const QString printed = pdfText(doc, QStringLiteral("waybill"));
    const QStringList pages = printed.split(u'\f');
    // pdftotext ends a page with a form feed, so the split may leave an empty part after the
    // second page.
    ASSERT_GE(pages.size(), 2) << printed.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("ПУТЕВОЙ ЛИСТ ЛЕГКОВОГО АВТОМОБИЛЯ"))) << printed.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("0345001")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("В456ОР")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Лада")));
    // Trip 26 is printed on the back, trip 27 is not.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("П25 - П26"))) << pages[1].toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("П26 - П27")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("П0 - П1")));
}

TEST_F(WaybillPrintInterop, AReadThatCannotConnectAnswersItsReasonAndAClosedWindowIgnoresItsAnswer)
{
    WaybillStore store;
    std::vector<std::pair<quint64, QString>> answers;
    QObject::connect(&store, &WaybillStore::valuesRead,
                     [&](quint64 ticket, const WaybillValues& v, const QString& error) {
                         EXPECT_TRUE(v.trips.empty());
                         answers.push_back({ticket, error});
                     });
    ConnectionParams nowhere = params();
    nowhere.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    // The ticket is returned at once and the answer comes later with the same ticket, which lets a
    // caller tell a late answer from the one it waits for.
    const quint64 ticket = store.read(nowhere, *request);
    ASSERT_TRUE(test::runEventsUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0].first, ticket);
    EXPECT_FALSE(answers[0].second.isEmpty());

    // "Обновить" waits for the read; closed before it answered, the answer
    // is not shown.
    TfmTravel w;
    w.setHost(this);
    w.refresh_travel();
    EXPECT_TRUE(w.reading());
    EXPECT_FALSE(w.AdvGlowButton2->isEnabled());
    // Closing gives up the pending read: reading() is false at once, and the button is enabled
    // again without waiting for the answer.
    w.reject();
    EXPECT_FALSE(w.reading());
    EXPECT_TRUE(w.AdvGlowButton2->isEnabled());
    // Time for the late answer to arrive, which must then leave the list empty.
    test::runEventsFor(300);
    EXPECT_EQ(w.lvPoints->topLevelItemCount(), 0);
}

TEST_F(WaybillPrintInterop, APrintAskedWhileTheValuesAreReadShowsThemOnceTheyCome)
{
    TfmTravel w;
    w.setHost(this);
    w.refresh_travel();
    ASSERT_TRUE(w.reading());
    w.AdvGlowButton1->click();
    EXPECT_TRUE(shown.empty());  // not with the edits still empty
    ASSERT_TRUE(test::runEventsUntil([&] { return !shown.empty(); }));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(w.ed9->text().isEmpty());
    const QString text = pdfText(shown[0], QStringLiteral("waybill_pending"));
    EXPECT_TRUE(text.contains(QStringLiteral("В456ОР"))) << text.toStdString();

    // A read that fails is said, and the print asked meanwhile is not made.
    shown.clear();
    connection = params();
    connection->socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    w.refresh_travel();
    // The failing read drops the print asked here, so no document comes and the read's reason is
    // the one message.
    w.AdvGlowButton1->click();
    ASSERT_TRUE(test::runEventsUntil([&w] { return !w.reading(); }));
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("данные не прочитаны"))) << failures[0].toStdString();
    failures.clear();
    // Back to the test's own database, so that the next read can succeed and the closing is what
    // stops the print.
    connection.reset();

    // Closed before the values came: nothing is printed afterwards.
    shown.clear();
    w.refresh_travel();
    ASSERT_TRUE(w.reading());
    w.AdvGlowButton1->click();
    w.TeButton1->click();
    // Gives the abandoned read time to finish; a look straight after the close would pass even if
    // a print still came later.
    test::runEventsFor(1500);
    EXPECT_TRUE(shown.empty());
}

TEST_F(WaybillPrintInterop, AnEditedCopyIsUsedAndABadOnePrintsTheShippedForm)
{
    TfmTravel w;
    w.setHost(this);
    w.refresh_travel();
    ASSERT_TRUE(test::runEventsUntil([&w] { return !w.reading(); }));
    // The user's edit: another title.
    QByteArray edited = WaybillForm::shippedText();
    edited.replace(QStringLiteral("ПУТЕВОЙ ЛИСТ ЛЕГКОВОГО АВТОМОБИЛЯ №").toUtf8(),
                   QStringLiteral("ЛИСТ ПОЕЗДКИ СЛУЖЕБНОЙ").toUtf8());
    {
        // The block's end closes the file, which flushes the text to disk before the window reads
        // it.
        QFile f(formPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(edited);
    }
    w.AdvGlowButton1->click();
    // A copy that already exists is used as it is and not replaced by the shipped text.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(failures.isEmpty());
    QString printed = pdfText(shown[0], QStringLiteral("waybill_edited"));
    EXPECT_TRUE(printed.contains(QStringLiteral("ЛИСТ ПОЕЗДКИ СЛУЖЕБНОЙ"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("ЛЕГКОВОГО")));

    // Line 3 of the copy spoilt: one message naming it, the shipped form.
    QList<QByteArray> lines = edited.split('\n');
    lines[2] = "memo9; 3; 45 21 90 5; 9; cu;";
    {
        QFile f(formPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join('\n'));
    }
    w.AdvGlowButton1->click();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("строка 3"))) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(formPath));
    ASSERT_EQ(shown.size(), 2);
    printed = pdfText(shown[1], QStringLiteral("waybill_shipped"));
    EXPECT_TRUE(printed.contains(QStringLiteral("ПУТЕВОЙ ЛИСТ ЛЕГКОВОГО АВТОМОБИЛЯ"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("П25 - П26")));
}

}  // namespace
}  // namespace corvane::test
