// NMEA sentences of a GPS receiver: trimming and splitting, the line
// cycle, the receiver state and the store rule.
#include "intake/nmea.h"

#include "intake/day_time.h"
#include "shell/language.h"
#include "tests/support/com_peer.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::nmeaSentence;

// Takes the coordinates as NMEA text, degrees followed by minutes. 5530.0000 is 55 degrees 30
// minutes, so 55 + 30/60 = 55.5. The hemispheres are fixed to N and E and the fix quality to 1, so
// callers get a valid fix unless they write the sentence by hand.
QString gga(const QString& talker, const QString& time, const QString& lat, const QString& lon,
            const QString& sats = QStringLiteral("07"), const QString& height = QStringLiteral("150.4"))
{
    return nmeaSentence(talker + QStringLiteral("GGA,") + time + QLatin1Char(',') + lat + QStringLiteral(",N,") + lon
                        + QStringLiteral(",E,1,") + sats + QStringLiteral(",0.9,") + height + QStringLiteral(",M,,M,,"));
}

// The date is fixed to 121226, day first, which gives 12 December 2026. GGA has only a time of
// day, so the date of a stored row has to come from this sentence.
QString rmc(const QString& talker, const QString& time, const QString& lat, const QString& lon,
            const QString& status = QStringLiteral("A"), const QString& knots = QStringLiteral("10.0"))
{
    return nmeaSentence(talker + QStringLiteral("RMC,") + time + QLatin1Char(',') + status + QLatin1Char(',') + lat
                        + QStringLiteral(",N,") + lon + QStringLiteral(",E,") + knots
                        + QStringLiteral(",90.0,121226,,,A"));
}

// Plays the caller of the receiver: hands over the lines one by one, collects what should be
// stored and keeps the latest panel. The receiver is built with 3, the store interval that the
// test with a fix every second relies on.
struct Feed {
    NmeaReceiver receiver{3};
    std::vector<NmeaStore> stored;
    std::optional<NmeaPanel> panel;
    int sentences = 0;

    void lines(const QStringList& ls, int idObj = 42)
    {
        for (const QString& l : ls) {
            // The last argument is the same for each line, so the spacing of stores in these tests
            // cannot come from it. It follows the times inside the sentences.
            const auto out = receiver.handleLine(l, idObj, 1000.0);
            // The comparison adds 1 for a line the receiver recognises and 0 for Other. This lets
            // a test tell a sentence that was read but not confirmed from one that was not
            // recognised.
            sentences += out.sentence != NmeaReceiver::Line::Other;
            if (out.panel)
                panel = out.panel;
            if (out.store) {
                stored.push_back(*out.store);
                // Reports the store back before the next line is handled, so in these tests each
                // requested store counts as done.
                receiver.stored();
            }
        }
    }
};

TEST(Nmea, TrimAndParseCutTheSentenceBody)
{
    // The body starts after a $ or ! and ends before the *, so junk in front and the checksum are
    // cut off. Without marks the whole line is the body. Empty fields are kept, also after a
    // trailing comma, and an empty body gives one empty field rather than an empty list.
    struct Case {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"$GPRMC,1,A*7F", {"GPRMC", "1", "A"}},
        {"junk$GNGGA,,x,", {"GNGGA", "", "x", ""}},
        {"!AIVDM,1*00", {"AIVDM", "1"}},
        {"no marks", {"no marks"}},
        {"", {""}},
        {"$*12", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNMEA(QString::fromLatin1(c.line)), c.fields) << c.line;
}

TEST(Nmea, TheFirstConfirmedFixIsStoredAtOnceInEitherOrderAndOfAnyTalker)
{
    const QString t = QStringLiteral("120000.00"), lat = QStringLiteral("5530.0000"),
                  lon = QStringLiteral("03730.0000");
    // The last case spoils the checksums of both sentences and still expects the same row, so a
    // checksum mismatch does not reject a sentence.
    struct Case {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"GGA then RMC", {gga("GP", t, lat, lon), rmc("GP", t, lat, lon)}},
        {"RMC then GGA", {rmc("GP", t, lat, lon), gga("GP", t, lat, lon)}},
        {"GN talkers", {gga("GN", t, lat, lon), rmc("GN", t, lat, lon)}},
        {"wrong checksum", {gga("GP", t, lat, lon).replace(QStringLiteral("*"), QStringLiteral("*0")),
                            rmc("GP", t, lat, lon).left(rmc("GP", t, lat, lon).size() - 2) + "00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feed run;
        run.lines(c.lines);
        ASSERT_EQ(run.stored.size(), 1u);
        const pending_row& r = run.stored[0].row;
        // 255 is the code of a row with a position. The test without a fix expects 118 instead.
        EXPECT_EQ(run.stored[0].code, 255);
        EXPECT_EQ(r.lat, QStringLiteral("55.5"));
        EXPECT_EQ(r.lon, QStringLiteral("37.5"));
        EXPECT_EQ(r.height, QStringLiteral("150"));
        EXPECT_EQ(r.speed, QStringLiteral("10"));  // knots, as every other path stores
        EXPECT_EQ(r.satellite, QStringLiteral("7"));
        EXPECT_EQ(r.date, QStringLiteral("2026-12-12"));
        EXPECT_EQ(r.time, QStringLiteral("12:00:00"));
        EXPECT_EQ(r.datetime, QStringLiteral("2026-12-12 12:00:00"));
        EXPECT_EQ(r.online, QStringLiteral("1"));
        EXPECT_EQ(r.id_obj, QStringLiteral("42"));
        ASSERT_TRUE(run.panel);
        EXPECT_EQ(run.panel->lines[0], restr(821) + QStringLiteral("12-12-2026") + QStringLiteral("12:00:00") + restr(823));
        EXPECT_EQ(run.panel->lines[1], restr(824) + QStringLiteral("55.5") + restr(825) + QStringLiteral("37.5"));
        EXPECT_EQ(run.panel->lines[2], restr(826) + QStringLiteral("150") + restr(827));
        // 10 knots times 1.852 is 18.52 km/h, rounded to 19, while the row above keeps the 10
        // knots.
        EXPECT_EQ(run.panel->lines[3], restr(828) + QStringLiteral("19") + restr(829));  // km/h on the panel
        EXPECT_EQ(run.panel->lines[4], restr(830) + QStringLiteral("7"));
    }
}

TEST(Nmea, AnRmcThatDiffersByOneDigitConfirmsNothing)
{
    Feed run;
    // The latitudes differ by 0.0001 minute. Both sentences are recognised, but a pair has to
    // agree exactly before the receiver stores or shows anything.
    run.lines({gga("GP", "120000", "5530.0000", "03730.0000"), rmc("GP", "120000", "5530.0001", "03730.0000")});
    EXPECT_TRUE(run.stored.empty());
    EXPECT_FALSE(run.panel);
    EXPECT_EQ(run.sentences, 2);
}

TEST(Nmea, NoFixStoresCode118WithoutAPosition)
{
    Feed run;
    // Fix quality 0 in GGA and status V in RMC, both with empty coordinates. The pair still agrees
    // on its time, so the loss of the fix is itself recorded.
    run.lines({nmeaSentence(QStringLiteral("GPGGA,120000,,,,,0,00,,,M,,M,,")),
               nmeaSentence(QStringLiteral("GPRMC,120000,V,,,,,,,121226,,,N"))});
    ASSERT_EQ(run.stored.size(), 1u);
    EXPECT_EQ(run.stored[0].code, 118);
    // 255 is outside the range of a latitude and a longitude, so it can stand for no position in
    // both columns.
    EXPECT_EQ(run.stored[0].row.lat, QStringLiteral("255"));
    EXPECT_EQ(run.stored[0].row.lon, QStringLiteral("255"));
    EXPECT_EQ(run.stored[0].row.time, QStringLiteral("12:00:00"));
    ASSERT_TRUE(run.panel);
    EXPECT_EQ(run.panel->lines[1], restr(831));
    EXPECT_TRUE(run.panel->lines[2].isEmpty());
    EXPECT_EQ(nmea_window_entry(run.stored[0], 0).text, restr(832) + QStringLiteral(" (Online)"));

    // The fix comes back: stored at once (the state changed).
    run.lines({gga("GP", "120001", "5530.0000", "03730.0000"), rmc("GP", "120001", "5530.0000", "03730.0000")});
    // 12:00:01 is one second after the row with code 118 and so inside the three-second interval.
    // The second row proves that a change of state does not wait for the interval.
    ASSERT_EQ(run.stored.size(), 2u);
    EXPECT_EQ(run.stored[1].code, 255);
}

TEST(Nmea, FixesEverySecondAreStoredEveryThirdSecond)
{
    Feed run;
    for (int s = 0; s < 10; ++s) {
        // Pads the seconds to two digits, so s = 3 gives 120003 and the time field keeps its six
        // digits.
        const QString t = QStringLiteral("1200%1").arg(s, 2, 10, QLatin1Char('0'));
        run.lines({gga("GP", t, "5530.0000", "03730.0000"), rmc("GP", t, "5530.0000", "03730.0000")});
    }
    QStringList times;
    for (const auto& s : run.stored)
        times << s.row.time;
    // After the store at :00 the fixes at :01 and :02 are too early and :03 is due. The interval
    // then counts from :03, so ten fixes give four rows.
    EXPECT_EQ(times, (QStringList{"12:00:00", "12:00:03", "12:00:06", "12:00:09"}));
}

TEST(Nmea, NothingIsStoredWithoutASelectedObjectButThePanelShows)
{
    Feed run;
    // Object id 0 means that none is selected. The pair is still confirmed, which is why the panel
    // is filled while the store is held back.
    run.lines({gga("GP", "120000", "5530.0000", "03730.0000"), rmc("GP", "120000", "5530.0000", "03730.0000")}, 0);
    EXPECT_TRUE(run.stored.empty());
    EXPECT_TRUE(run.panel);
}

TEST(NmeaLines, EveryCompleteLineIsTakenWhateverItsEndAndCut)
{
    const QByteArray two = test::nmeaBytes({"$A", "$B"});
    // Entry i of lines is what feed returns for event i. A line is complete at its LF, and a CR
    // before it is removed even when the two arrive in separate events. The lone $ at the end of
    // the cut case stays in the buffer, and a stray LF yields an empty line.
    struct Case {
        const char* name;
        QList<QByteArray> events;
        QList<QStringList> lines;
    } cases[] = {
        {"two lines in one event", {two}, {{"$A", "$B"}}},
        {"LF only", {test::nmeaBytes({"$A", "$B"}, false)}, {{"$A", "$B"}}},
        {"cut over three events", {"$GPR", "MC,1\r", "\n$"}, {{}, {}, {"$GPRMC,1"}}},
        {"a stray LF first", {"\n$A\r\n"}, {{"", "$A"}}},
        {"CR LF cut between", {"$A\r", "\n"}, {{}, {"$A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NmeaLineBuffer b;
        for (qsizetype i = 0; i < c.events.size(); ++i)
            EXPECT_EQ(b.feed(c.events[i]), c.lines[i]) << i;
    }
}

TEST(NmeaLines, AStretchWithoutLineEndIsDroppedAtFourKilobytes)
{
    NmeaLineBuffer b;
    bool overflowed = false;
    // 4000 bytes are still held. The next 200 make 4200, more than four kilobytes, and then the
    // whole stretch is dropped and the flag is set.
    EXPECT_TRUE(b.feed(QByteArray(4000, 'x'), &overflowed).isEmpty());
    EXPECT_FALSE(overflowed);
    EXPECT_TRUE(b.feed(QByteArray(200, 'x'), &overflowed).isEmpty());
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(b.pending(), 0);
    // The line that follows comes out without any of the dropped x bytes, so the buffer is usable
    // again right after an overflow.
    EXPECT_EQ(b.feed("$A\r\n"), QStringList{"$A"});
}

}  // namespace
}  // namespace corvane
