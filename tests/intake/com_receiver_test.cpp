// The NMEA receiver on a COM port against a pseudo-terminal feeder: the
// connection test, the rows stored from the lines, and a held table that
// neither stops the lines nor loses their rows.
#include "shell/language.h"
#include "tests/intake/com_port_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::nmeaBytes;
using test::nmeaSentence;

// Sentences written by the peer travel through the port to its row writer, and the fixture's host
// callbacks gather the panels, window entries and errors that come back. Each test sets the
// storing period, starts the receiver and then pumps events, since nothing arrives without them.
// The connection test's result is kept in a list, so a repeated result would show too.
class ComReceiverTest : public test::ComPortTest {
protected:
    void startReceiver()
    {
        startPeer();
        // The port exists only after startPeer(), so the signal is connected here, before
        // connect_to_gps() can begin the test. TearDown destroys the port while the list still
        // exists.
        QObject::connect(port.get(), &ComPort::receiverTested, [this](bool received) { tested << received; });
    }
    QList<bool> tested;
};

TEST_F(ComReceiverTest, ASilentReceiverFailsTheTestAfterThreeSeconds)
{
    startReceiver();
    ASSERT_TRUE(port->connect_to_gps());
    EXPECT_TRUE(port->testing());
    // Half a second short of the limit: no result may have come yet.
    pump(2500);
    EXPECT_EQ(tested.count(), 0);
    ASSERT_TRUE(waitFor([&] { return tested.count() == 1; }));
    EXPECT_FALSE(tested[0]);
    EXPECT_FALSE(port->isOpen());
    // Comparing the whole list also proves that the error was shown just once, as title and text
    // joined by a bar.
    EXPECT_EQ(errors, QStringList{restr(465) + QLatin1Char('|') + restr(466)});
}

TEST_F(ComReceiverTest, LinesPassTheTestAndAreStoredByTheirFixTime)
{
    // Fixes come for seconds 0 to 6, so a period of 3 stores those at 0, 3 and 6.
    settings.comPeriod = 3;
    startReceiver();
    ASSERT_TRUE(port->connect_to_gps());
    QStringList log;
    for (int s = 0; s < 7; ++s) {
        const QString t = QStringLiteral("1200%1").arg(s, 2, 10, QLatin1Char('0'));
        log << nmeaSentence(QStringLiteral("GNRMC,%1,A,5530.0000,N,03730.0000,E,10.0,90.0,121226,,,A").arg(t))
            << nmeaSentence(QStringLiteral("GNGGA,%1,5530.0000,N,03730.0000,E,1,07,0.9,150.4,M,,M,,").arg(t));
    }
    // Written in pieces of 7 bytes, LF only.
    const QByteArray bytes = nmeaBytes(log, false);
    // Seven bytes cut sentences anywhere, so the port has to join the pieces and split them at the
    // line ends itself.
    for (qsizetype i = 0; i < bytes.size(); i += 7)
        peer.write(bytes.mid(i, 7));
    // The rows land on the port's writer; the window hears of each after.
    ASSERT_TRUE(waitFor([&] { return rows() == 3 && bads == 3; }));
    ASSERT_EQ(tested.count(), 1);
    EXPECT_TRUE(tested[0]);
    // Leaves time for a surplus row to land before the exact comparison of times below.
    pump(200);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT time, lat, lon, speed, message, online FROM gps_coords ORDER BY id")));
    QStringList times;
    while (q.next()) {
        times << q.value(0).toString();
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 55.5);
        EXPECT_EQ(q.value(3).toInt(), 10);
        EXPECT_EQ(q.value(4).toInt(), 255);
        EXPECT_EQ(q.value(5).toInt(), 1);
    }
    EXPECT_EQ(times, (QStringList{"12:00:00", "12:00:03", "12:00:06"}));
    EXPECT_EQ(bads, 3);
    EXPECT_EQ(window.size(), 3);
    ASSERT_FALSE(panels.empty());
    // The 7 is the satellite count 07 from the GGA sentence.
    EXPECT_EQ(panels.back().lines[4], restr(830) + QStringLiteral("7"));
}

TEST_F(ComReceiverTest, LinesGoOnWhileTheTableIsHeldAndEveryRowLandsWhenItIsFreed)
{
    settings.comPeriod = 1;
    startReceiver();
    ASSERT_TRUE(port->connect_to_gps());
    // Fix times one second apart with a period of 1 make every second due for a row.
    const auto second = [](int s) {
        const QString t = QStringLiteral("1200%1").arg(s, 2, 10, QLatin1Char('0'));
        return QStringList{
            nmeaSentence(QStringLiteral("GNRMC,%1,A,5530.0000,N,03730.0000,E,10.0,90.0,121226,,,A").arg(t)),
            nmeaSentence(QStringLiteral("GNGGA,%1,5530.0000,N,03730.0000,E,1,07,0.9,150.4,M,,M,,").arg(t))};
    };
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 20000);
    ASSERT_TRUE(lock.locked());
    // Each second's lines are taken and shown at once though its row waits.
    for (int s = 0; s < 4; ++s) {
        peer.write(nmeaBytes(second(s), false));
        // No events are pumped between the write and this count, so the wait needs a panel that
        // comes afterwards.
        const size_t shown = panels.size();
        ASSERT_TRUE(waitFor([&] { return panels.size() > shown; })) << "second " << s;
    }
    EXPECT_EQ(port->rowsWaiting(), 4);
    // The window hears of a row only once it is stored, so panels run ahead of it here.
    EXPECT_TRUE(window.isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral("не сохранено")).isEmpty());
    lock.release();
    // The checks below follow without further pumping, so the waiting count may reach 0 only after
    // the host has been told of the last row.
    ASSERT_TRUE(waitFor([&] { return port->rowsWaiting() == 0; }));
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(window.size(), 4);
    EXPECT_EQ(bads, 4);
    EXPECT_TRUE(lines.filter(QStringLiteral("не сохранено")).isEmpty()) << lines.join('\n').toStdString();
}

}  // namespace
}  // namespace corvane
