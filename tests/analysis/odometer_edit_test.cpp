// The odometer dialog's rules without the window: typing a reading, the
// reset, the recalculation and the readings taken on OK.
#include "analysis/odometer_edit.h"
#include "shell/daycount.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Checks the arithmetic that ties the two readings together: the distance counted between base and
// current reading stays fixed while a new reading is typed, and results are cut to a tenth. An
// edit is started with both times and readings, may be told the position ends, and then takes
// typed text, a recalculation, a reset or the final readings. The last test follows one edit
// through that whole path, each step starting from what the previous one left.
TEST(OdometerEdit, ATypedReadingKeepsTheCountedDistanceKeystrokeByKeystroke)
{
    struct Case {
        double prkm1, prkm2;
        const char* typed;
        double wantPrkm1;
    };
    // The base becomes the typed reading minus the counted distance, then is cut: 1234.56 - (1000
    // - 100) = 334.56 gives 334.5. It may fall below zero, as in 10 - (80 - 50) = -20.
    const Case cases[] = {
        {0, 1000, "1234.56", 234.5},
        {100, 1000, "1234.56", 334.5},  // the base raised by an archiving stays counted
        {0, 0, "15", 15},
        {50, 80, "10", -20},
    };
    for (const Case& c : cases) {
        OdometerEdit whole;
        whole.start(0, c.prkm1, 0, c.prkm2);
        ASSERT_TRUE(whole.typed(QString::fromLatin1(c.typed)));
        EXPECT_DOUBLE_EQ(whole.prkm1(), c.wantPrkm1) << c.typed;
        EXPECT_DOUBLE_EQ(whole.prkm2(), QString::fromLatin1(c.typed).toDouble());

        // One character at a time, as the field reports every change.
        OdometerEdit keys;
        keys.start(0, c.prkm1, 0, c.prkm2);
        const QString text = QString::fromLatin1(c.typed);
        // Every prefix must work from the distance fixed at the start. If it were taken again from
        // the cut base, 1234.56 - 234.5 would give 1000.06 and the error would grow with each key.
        for (qsizetype n = 1; n <= text.size(); ++n)
            keys.typed(text.left(n));
        EXPECT_DOUBLE_EQ(keys.prkm1(), c.wantPrkm1) << c.typed;
    }
}

TEST(OdometerEdit, TextThatIsNotANumberChangesNothing)
{
    OdometerEdit e;
    e.start(0, 100, 0, 1000);
    for (const char* bad : {"", "12,3 km", "abc", "-"}) {
        EXPECT_FALSE(e.typed(QString::fromLatin1(bad))) << bad;
        EXPECT_DOUBLE_EQ(e.prkm1(), 100);
        EXPECT_DOUBLE_EQ(e.prkm2(), 1000);
    }
    QString why;
    EXPECT_FALSE(e.accept(QStringLiteral("100"), QStringLiteral("12,3"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("12,3"))) << why.toStdString();
    // The second text is a valid number, yet prkm2 stays at 1000: one bad field means neither is
    // taken.
    EXPECT_FALSE(e.accept(QStringLiteral("x1"), QStringLiteral("5"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("x1"))) << why.toStdString();
    EXPECT_DOUBLE_EQ(e.prkm1(), 100);
    EXPECT_DOUBLE_EQ(e.prkm2(), 1000);
}

TEST(OdometerEdit, AcceptedReadingsAreCutToATenthAndTypingStartsFromThem)
{
    OdometerEdit e;
    e.start(0, 0, 0, 0);
    ASSERT_TRUE(e.accept(QStringLiteral("100.09"), QStringLiteral("1234.59"), nullptr));
    EXPECT_DOUBLE_EQ(e.prkm1(), 100.0);
    EXPECT_DOUBLE_EQ(e.prkm2(), 1234.5);
    // Accepting set a new distance of 1234.5 - 100 = 1134.5, so 2000 gives a base of 865.5.
    ASSERT_TRUE(e.typed(QStringLiteral("2000")));
    EXPECT_DOUBLE_EQ(e.prkm1(), 865.5);
}

TEST(OdometerEdit, StatusRecalculationAndReset)
{
    const double day = EncodeDate(2024, 3, 1);
    const double tz = -3.0 / 24;
    const double newestStored = day + 0.5;
    const double oldestStored = day - 10;

    // The last calculation one second before the newest message: up to date.
    OdometerEdit upToDate;
    // Stored times become local by subtracting tz: noon minus -3 hours is 15:00. A lag of one
    // second still counts as up to date.
    upToDate.start(0, 0, newestStored - tz - 1.0 / 86400, 0);
    EXPECT_FALSE(upToDate.canRecalculate());
    // Until positions() is called there is nothing to compare with, so no recalculation is
    // offered.
    EXPECT_EQ(upToDate.status(), OdometerEdit::Status::Unknown);
    EXPECT_TRUE(upToDate.statusText().isEmpty());
    upToDate.positions(oldestStored, newestStored, tz);
    EXPECT_EQ(upToDate.status(), OdometerEdit::Status::UpToDate);
    EXPECT_EQ(upToDate.statusText(), QStringLiteral("Пересчет пробега не требуется"));
    EXPECT_TRUE(upToDate.readingEditable());
    EXPECT_DOUBLE_EQ(upToDate.prtm1(), oldestStored - tz);

    // Two seconds: a recalculation is due.
    OdometerEdit due;
    due.start(0, 100, newestStored - tz - 2.0 / 86400, 150);
    due.positions(oldestStored, newestStored, tz);
    EXPECT_EQ(due.status(), OdometerEdit::Status::Required);
    EXPECT_EQ(due.statusText(), QStringLiteral("Требуется пересчет пробега!"));
    EXPECT_FALSE(due.readingEditable());
    ASSERT_TRUE(due.canRecalculate());

    // The calculation covers the stored seconds from the oldest to the newest.
    MileageQuery base;
    base.tzOffset = tz;
    // Set on purpose, to show that recalculation() turns it off: its bounds are already in stored
    // time and must not be shifted again.
    base.applyTz = true;
    const MileageQuery q = due.recalculation(base);
    EXPECT_FALSE(q.applyTz);
    // Each bound moves outward by less than a second, so both end positions lie strictly inside.
    EXPECT_LT(q.t1, oldestStored);
    EXPECT_GT(q.t1, oldestStored - 1.0 / 86400);
    EXPECT_GT(q.t2, newestStored);
    EXPECT_LT(q.t2, newestStored + 1.0 / 86400);

    // The old reading of 150 plays no part: 100 + 60.37 = 160.37, cut to 160.3.
    due.recalculated({60.37, newestStored - tz});
    EXPECT_DOUBLE_EQ(due.prkm2(), 160.3);  // km + prkm1, cut
    EXPECT_DOUBLE_EQ(due.prkm1(), 100);
    EXPECT_DOUBLE_EQ(due.prtm2(), newestStored - tz);
    EXPECT_EQ(due.status(), OdometerEdit::Status::Recalculated);
    EXPECT_EQ(due.statusText(), QStringLiteral("Пересчет пробега не требуется"));
    EXPECT_TRUE(due.readingEditable());
    // The counted distance is now 160.3 - 100 = 60.3, so the base becomes 1000 - 60.3 = 939.7.
    ASSERT_TRUE(due.typed(QStringLiteral("1000")));  // from the new reading
    EXPECT_DOUBLE_EQ(due.prkm1(), 939.7);

    due.reset();
    EXPECT_DOUBLE_EQ(due.prkm1(), 0);
    EXPECT_DOUBLE_EQ(due.prkm2(), 0);
    ASSERT_TRUE(due.typed(QStringLiteral("42")));
    EXPECT_DOUBLE_EQ(due.prkm1(), 42);
}

}  // namespace
}  // namespace corvane
