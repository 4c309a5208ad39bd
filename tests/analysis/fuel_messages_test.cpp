// The code-6 decoder, the supply texts, the fuel-sensor message list
// (fmPointsFuel) and the calibration point dialog (fmAddPoint).
#include "analysis/fuel_messages.h"
#include "analysis/windows/tfmaddpoint.h"
#include "analysis/windows/tfmpointsfuel.h"
#include "data/fuel_conversion.h"
#include "data/schema.h"
#include "shell/daycount.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Checks how one packed fuel message becomes numbers, text and table cells, and how lists of such
// messages are read, ordered and shown. The decoding and sorting functions run on literal values;
// the database tests put rows into the message tables and read them back, directly or through the
// list window. The fixture is itself the window's host, so changing its fields changes what the
// next read asks for. The window's reads answer later through the event loop, so a test has to
// wait for the answer before it can rely on the cells. The dialog test at the end needs no
// database.
TEST(FuelDecoder, BothTanksSplitOutOfSpeed)
{
    struct Case {
        qint64 tank1, tank2, satellite;
        bool hasTank2;
    };
    const Case cases[] = {
        {5, 3, 0x20, true},          // 196613
        {5, 3, 0x00, false},         // without bit 5 tank 2 is not fitted
        {65535, 65535, 0x3820, true},  // upper flags do not matter
        {0, 4095, 0xff, true},
        {4095, 0, 0xdf, false},      // every low bit but 5
    };
    for (const Case& c : cases) {
        // Tank 2 sits above the low 16 bits and tank 1 within them: 3 * 65536 + 5 = 196613. The
        // largest pair gives 4294967295, too big for a signed 32-bit number, hence the qint64
        // fields.
        const TankRaw r = splitTanks(c.tank2 * 65536 + c.tank1, c.satellite);
        EXPECT_EQ(r.tank1, c.tank1) << c.tank1 << "/" << c.tank2;
        // The tank 2 number is split out even when bit 5 is clear ({5, 3, 0x00} still gives 3), so
        // a caller must look at hasTank2 before using it.
        EXPECT_EQ(r.tank2, c.tank2) << c.tank1 << "/" << c.tank2;
        EXPECT_EQ(r.hasTank2, c.hasTank2) << c.satellite;
    }
    // The list's cells: tank 2 "---" without bit 5.
    EXPECT_EQ(rccCells(rccOf(6, 196613, 0x20)).mid(2, 2), (QStringList{"5", "3"}));
    // mid(2, 2) skips the number and time cells and takes the two tank cells.
    EXPECT_EQ(rccCells(rccOf(6, 196613, 0x00)).mid(2, 2), (QStringList{"5", "---"}));
    // A code-4 message holds one level in the whole value, so bit 5 makes no difference: tank 2
    // and the supply text both stay "---".
    const rcc level = rccOf(4, 1234, 0x20);
    EXPECT_EQ(rccCells(level).mid(2), (QStringList{"1234", "---", "---"}));
}

TEST(FuelDecoder, SupplyTextByTheFlagBits)
{
    // Upper part 56: the four factors by bits 7 and 4, cut to two decimals.
    struct Case {
        qint64 satellite;
        const char* text;
    };
    // The voltage count is everything above the low byte: 0x3890 gives 0x38 = 56, and 0x03e880
    // gives 0x3e8 = 1000, so it may be wider than eight bits. Bit 7 chooses 12 or 24 and, with bit
    // 4, the factor. The product is cut: 56 x 0.017857 = 0.999992 shows 0.99, and 1000 x 0.015705
    // = 15.705 becomes 15.70, shown as 15.7.
    const Case cases[] = {
        {0x3890, "(Питание прибора:12 в. Чувств.входа:10 в. U бортовое=0.99в)"},  // 56 x 0.017857
        {0x3880, "(Питание прибора:12 в. Чувств.входа:10 в. U бортовое=0.87в)"},  // 56 x 0.015705
        {0x3810, "(Питание прибора:24 в. Чувств.входа:10 в. U бортовое=1.98в)"},  // 56 x 0.035503
        {0x3800, "(Питание прибора:24 в. Чувств.входа:10 в. U бортовое=1.74в)"},  // 56 x 0.031152
        {0x3840, "(Питание прибора:24 в. Чувств.входа:5 в. U бортовое=1.74в)"},   // bit 6: 5 в
        {0x03e880, "(Питание прибора:12 в. Чувств.входа:10 в. U бортовое=15.7в)"}, // 1000: shortest form
        {0x20, "(Питание прибора:24 в. Чувств.входа:10 в. U бортовое=0в)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(supplyText(c.satellite), QString::fromUtf8(c.text)) << std::hex << c.satellite;
    EXPECT_EQ(boardVoltageText(0x3890), QStringLiteral("U бортовое=0.99в"));
    // 0x3890: no tank 2.
    EXPECT_EQ(rccOf(6, 196613, 0x3890).tank2, -1);
}

// Numbers the rows downwards from the list's size, as the real list does, so the first pair is the
// newest: three pairs get 3, 2, 1.
std::vector<rcc> rowsOf(std::initializer_list<std::pair<qint32, qint32>> tanks)
{
    std::vector<rcc> rows;
    qint32 n = qint32(tanks.size());
    for (const auto& [t1, t2] : tanks) {
        rcc r;
        r.number = n--;
        r.tank1 = t1;
        r.tank2 = t2;
        rows.push_back(r);
    }
    return rows;
}

// Reduces rows to their numbers, so that a whole order can be compared with one short list.
std::vector<qint32> numbers(const std::vector<rcc>& rows)
{
    std::vector<qint32> out;
    for (const rcc& r : rows)
        out.push_back(r.number);
    return out;
}

TEST(FuelMessageList, SortingByEitherTank)
{
    const std::vector<rcc> newestFirst = rowsOf({{30, 7}, {10, -1}, {20, 2}});
    std::vector<rcc> rows = newestFirst;
    sortFuelRows(rows, FuelSortOrder::None, 1);
    EXPECT_EQ(numbers(rows), (std::vector<qint32>{3, 2, 1}));
    // The rows 3, 2, 1 hold 30, 10, 20 in tank 1, so ascending order is 10, 20, 30, which is rows
    // 2, 1, 3.
    sortFuelRows(rows, FuelSortOrder::Ascending, 1);
    EXPECT_EQ(numbers(rows), (std::vector<qint32>{2, 1, 3}));
    sortFuelRows(rows, FuelSortOrder::Descending, 1);
    EXPECT_EQ(numbers(rows), (std::vector<qint32>{3, 1, 2}));
    // Starts again from the unsorted rows, so the result cannot come from the previous sort.
    rows = newestFirst;
    sortFuelRows(rows, FuelSortOrder::Ascending, 2);  // without tank 2 (-1) first
    EXPECT_EQ(numbers(rows), (std::vector<qint32>{2, 1, 3}));
    rows = rowsOf({{9, -1}, {4, -1}});  // two rows sort like more
    sortFuelRows(rows, FuelSortOrder::Ascending, 1);
    EXPECT_EQ(numbers(rows), (std::vector<qint32>{1, 2}));
}

// Serves as database fixture and as the window's host in one. The window asks for its settings
// through the overrides below, so a test must set the fields before it shows or refreshes the
// window.
class FuelMessageListTest : public SchemaDatabaseTest, public PointsFuelHost {
protected:
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    ConnectionParams fuelMessagesConnection() override { return params(); }
    DataSource dataSource() const override { return source; }
    double tzOffset() override { return tz; }
    qint32 currentObjectId() override { return id; }
    ReportPeriod mainPeriod() override { return period; }

    DataSource source = DataSource::RemoteMySql;
    // Local time is stored time less this value: 07:00 stored - (-3 h) = 10:00 local.
    double tz = -3.0 / 24;
    qint32 id = 12;
    ReportPeriod period;
};

// A cell without an item reads as an empty string, so a missing cell shows up as a mismatch and
// not as a null pointer access.
QStringList column(const QTableWidget& grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out.append(grid.item(r, c) ? grid.item(r, c)->text() : QString());
    return out;
}

TEST_F(FuelMessageListTest, NewestFirstNumberedDownAndSortedOnDemand)
{
    exec(QStringLiteral(
        "INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite) VALUES "
        "(12, '2024-03-01', '06:59:59', 1, 4, 0),"                 // before the period
        "(12, '2024-03-01', '07:00:00', 300, 4, 0),"               // 10:00 local: the first moment
        "(12, '2024-03-01', '08:00:00', 7 * 65536 + 100, 6, 32),"  // both tanks
        "(12, '2024-03-01', '08:30:00', 50, 5, 0),"                // consumption: not listed
        "(12, '2024-03-01', '09:00:00', 196613, 6, 14480),"        // 0x3890: no tank 2
        "(12, '2024-03-01', '10:00:00', 200, 4, 0),"               // 13:00 local: the last moment
        "(12, '2024-03-01', '10:00:01', 2, 4, 0),"                 // after it
        "(13, '2024-03-01', '08:00:00', 9, 4, 0)"));               // another object
    // The period is local, 10:00 to 13:00, which is 07:00 to 10:00 stored, with both ends
    // included. Of the eight rows, two fall outside by a second, one is consumption and one
    // belongs to object 13, which leaves four.
    const double day = EncodeDate(2024, 3, 1);
    period = {day, 10.0 / 24, day, 13.0 / 24};
    TfmPointsFuel w;
    // The host must be set before show(), because showing the window takes the host's period and
    // starts the read.
    w.setHost(this);
    // The list is filled when its read answers; Refresh waits meanwhile.
    const auto answered = [&w] { return test::runEventsUntil([&w] { return !w.reading(); }); };
    w.show();  // FormShow: the main window's period, then the list
    EXPECT_FALSE(w.btRefresh->isEnabled());
    ASSERT_TRUE(answered());
    EXPECT_TRUE(w.btRefresh->isEnabled());
    EXPECT_EQ(w.period().time1, 10.0 / 24);
    const QTableWidget& g = *w.findChild<QTableWidget*>(QStringLiteral("sgTable"));
    EXPECT_EQ(g.columnCount(), 5);
    // Numbers count down from the rows listed, not the rows stored, so the oldest listed message
    // is 1.
    EXPECT_EQ(column(g, 0), (QStringList{"4", "3", "2", "1"}));
    // Local: stored time less tzOffset.
    EXPECT_EQ(column(g, 1), (QStringList{"01-03-2024 13:00:00", "01-03-2024 12:00:00", "01-03-2024 11:00:00",
                                         "01-03-2024 10:00:00"}));
    EXPECT_EQ(column(g, 2), (QStringList{"200", "5", "100", "300"}));
    EXPECT_EQ(column(g, 3), (QStringList{"---", "---", "7", "---"}));
    // 14480 is 0x3890, so the supply text is the one for 56 with bits 7 and 4. Bit 5 is clear, so
    // the 3 packed into 196613 shows as "---".
    EXPECT_EQ(g.item(1, 4)->text(), QStringLiteral("(Питание прибора:12 в. Чувств.входа:10 в. U бортовое=0.99в)"));
    EXPECT_EQ(g.item(0, 4)->text(), QStringLiteral("---"));

    // Sorting: the radio buttons work only while a box is checked.
    auto* up = w.findChild<QCheckBox*>(QStringLiteral("chUp"));
    auto* down = w.findChild<QCheckBox*>(QStringLiteral("chDown"));
    auto* rb1 = w.findChild<QRadioButton*>(QStringLiteral("rb1"));
    auto* rb2 = w.findChild<QRadioButton*>(QStringLiteral("rb2"));
    EXPECT_FALSE(rb1->isEnabled());
    up->click();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(rb1->isEnabled());
    EXPECT_TRUE(rb2->isEnabled());
    EXPECT_EQ(column(g, 2), (QStringList{"5", "100", "200", "300"}));
    rb2->click();
    ASSERT_TRUE(answered());
    // Rows 4, 3 and 1 tie at -1 and keep their newest-first order among themselves; row 2, with 7,
    // comes last.
    EXPECT_EQ(column(g, 0), (QStringList{"4", "3", "1", "2"}));  // -1 first, then 7
    // The two boxes exclude each other: checking this one clears the other, while the choice of
    // tank 2 stays, so the row with 7 moves to the front.
    down->click();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(up->isChecked());
    EXPECT_EQ(column(g, 0).front(), QStringLiteral("2"));
    down->click();  // unchecking the checked box: both unchecked, radios off
    ASSERT_TRUE(answered());
    EXPECT_FALSE(up->isChecked());
    EXPECT_FALSE(down->isChecked());
    EXPECT_FALSE(rb1->isEnabled());
    EXPECT_FALSE(rb2->isEnabled());
    EXPECT_EQ(column(g, 0), (QStringList{"4", "3", "2", "1"}));

    // No object: the heading row and one empty row.
    id = 0;
    // There is no wait after this click: without an object the grid must already be cleared when
    // the click returns.
    w.findChild<QPushButton*>(QStringLiteral("btRefresh"))->click();
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.item(0, 0), nullptr);
}

TEST_F(FuelMessageListTest, AReadThatCannotConnectAnswersItsErrorAndAClosedListIgnoresItsAnswer)
{
    FuelMessageStore store;
    std::vector<std::pair<quint64, QString>> answers;
    // Collects each answer with its ticket; a failed read must bring no rows along with its error.
    QObject::connect(&store, &FuelMessageStore::messagesRead,
                     [&](quint64 ticket, const std::vector<rcc>& rows, const QString& error) {
                         EXPECT_TRUE(rows.empty());
                         answers.push_back({ticket, error});
                     });
    ConnectionParams nowhere = params();
    // A socket path that does not exist makes the connection fail on this machine, with no network
    // involved.
    nowhere.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    const double day = EncodeDate(2024, 3, 1);
    const quint64 ticket = store.read(nowhere, source, id, day, day + 1, 0);
    ASSERT_TRUE(test::runEventsUntil([&] { return !answers.empty(); }));
    // The ticket returned by read() comes back with the answer, which lets a receiver match
    // answers to requests.
    EXPECT_EQ(answers[0].first, ticket);
    EXPECT_FALSE(answers[0].second.isEmpty());

    // Closed before its read answered: the answer is not shown.
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite) VALUES "
                        "(12, '2024-03-01', '08:00:00', 300, 4, 0)"));
    // The period is the whole day up to 23:59:59. The row stored at 08:00 is 11:00 local and falls
    // inside it, so an empty list at the end means the answer was ignored, not that nothing
    // matched.
    period = {day, 0, day, 86399.0 / 86400};
    TfmPointsFuel w;
    w.setHost(this);
    w.show();
    EXPECT_TRUE(w.reading());
    // No events may run between show() and close(), or the answer could arrive first. Closing
    // gives up the pending read at once and enables Refresh again.
    w.close();
    EXPECT_FALSE(w.reading());
    EXPECT_TRUE(w.btRefresh->isEnabled());
    // Lets the event loop run on, so that a late answer has a chance to arrive before the rows are
    // checked.
    test::runEventsFor(300);
    EXPECT_TRUE(w.rows().empty());
}

TEST_F(FuelMessageListTest, PerObjectTableOfSourceSix)
{
    // This source keeps one table per object, with the id in its name and a single mtime column in
    // place of date and time.
    exec(perObjectTableStatement(12));
    exec(QStringLiteral("INSERT INTO sgps_coords12 (id_obj, mtime, speed, message, satellite) VALUES "
                        "(12, '2024-03-01 08:00:00', 7 * 65536 + 100, 6, 32), (12, '2024-03-01 09:00:00', 40, 4, 0)"));
    source = DataSource::Service5;
    tz = 0;
    QSqlDatabase connection = db();
    const double day = EncodeDate(2024, 3, 1);
    const std::vector<rcc> rows = readFuelSensorMessages(connection, source, 12, day, day + 1, 0);
    // Newest first again: row 0 is the 09:00 level of 40, and row 1 is the 08:00 message, numbered
    // 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].tank1, 40);
    EXPECT_EQ(rows[1].tank2, 7);
    EXPECT_EQ(rows[1].number, 1);
    QString error;
    // Object 99 has no table, so the read fails. The error text is what tells this apart from a
    // period without messages.
    EXPECT_TRUE(readFuelSensorMessages(connection, source, 99, day, day + 1, 0, &error).empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(CalibrationPointDialog, ClosesWithOkOnlyOnTwoWholeNumbers)
{
    struct Case {
        const char* ue;
        const char* litres;
        bool accepted;
    };
    // Spaces around a number and a minus sign are accepted; a fraction, trailing letters, an empty
    // field and a number beyond the 32-bit limit of 2147483647 are not.
    const Case cases[] = {
        {"12", "40", true}, {"12a", "40", false}, {"12", "", false},
        {"1.5", "3", false}, {" 7 ", "-2", true}, {"99999999999", "1", false},
    };
    for (const Case& c : cases) {
        TfmAddPoint d;
        d.edUE->setText(QString::fromUtf8(c.ue));
        d.edLitres->setText(QString::fromUtf8(c.litres));
        // open() returns at once, where exec() would block here before the buttons could be
        // clicked.
        d.open();
        d.findChild<QPushButton*>(QStringLiteral("TeButton1"))->click();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.ue << " / " << c.litres;
        // Refused input leaves the dialog on screen, so the user can correct it.
        EXPECT_EQ(d.isVisible(), !c.accepted) << c.ue;
        d.findChild<QPushButton*>(QStringLiteral("TeButton2"))->click();
        EXPECT_FALSE(d.isVisible());
        if (!c.accepted)
            EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

}  // namespace
}  // namespace corvane::test
