#include "shell/numtext.h"
#include "tests/shell/qt_print.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

struct TextCase {
    double value;
    const char* text;
};

TEST(NumText, GeneralForm)
{
    const TextCase cases[] = {
        {2.5, "2.5"},
        {2, "2"},
        {-0.125, "-0.125"},
        {0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {1234.5678, "1234.5678"},
        {55.1, "55.1"},
        {0.1 + 0.2, "0.3"},                     // 0.30000000000000004
        {1.0 / 3, "0.333333333333333"},         // 15 significant digits
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.6, "123456789012346"},
        {999999999999999.0, "999999999999999"},
        {0.00001, "0.00001"},                   // the smallest plain magnitude
        {0.000015, "0.000015"},
        {0.000001, "1E-6"},
        {0.0000015, "1.5E-6"},
        {-0.0000099999, "-9.9999E-6"},
        {1e-300, "1E-300"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},            // rounds up to 16 digits
        {-1.5e20, "-1.5E20"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(NumText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(NumText, FixedPointRoundsHalvesAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.125, 2, "0.13"},   // exact half
        {2.5, 0, "3"},
        {-0.5, 0, "-1"},
        {-2.5, 0, "-3"},
        {0.005, 2, "0.01"},   // stored a hair above 0.005
        {2.675, 2, "2.67"},   // stored a hair below 2.675
        {1.005, 2, "1.00"},   // stored a hair below 1.005
        {99.995, 2, "100.00"},  // stored a hair above 99.995
        {1.0, 3, "1.000"},
        {0.0, 2, "0.00"},
        {-0.001, 2, "0.00"},  // no "-0.00"
        {1234.5, 1, "1234.5"},
        {123.456, 0, "123"},
        {0.8999999999999999, 1, "0.9"},
        {9.999, 2, "10.00"},
        {1.0 / 3, 18, "0.333333333333333000"},  // 15 significant digits at most
        {1e15, 2, "1E15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedText(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " / " << c.decimals;
}

TEST(NumText, RoundIsBankersIntAndTruncCutTowardZero)
{
    struct Case {
        double x;
        qint64 round;
        double intPart;
        qint64 trunc;
    };
    const Case cases[] = {
        {2.5, 2, 2, 2},   {3.5, 4, 3, 3},     {-2.5, -2, -2, -2}, {-3.5, -4, -3, -3},
        {2.4999, 2, 2, 2}, {-2.7, -3, -2, -2}, {0.5, 0, 0, 0},     {1.5, 2, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.x), c.round) << c.x;
        EXPECT_EQ(Int(c.x), c.intPart) << c.x;
        EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
    }
    EXPECT_EQ(Round(1e20), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Trunc(-1e20), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Round(std::nan("")), 0);
}

TEST(NumText, OkrCutsToSixDecimalsTowardZero)
{
    struct Case {
        double x;
        double cut;
    };
    const Case cases[] = {
        {-2.71828182, -2.718281},
        {1.23456789, 1.234567},
        {2.9999999, 2.999999},
        {37.625, 37.625},
        {-0.0000009, 0},
        // Decimal values stored a hair below themselves keep their last digit
        // (an extended-precision Int(x * 1000000) would give 0 and 55.099999).
        {0.000001, 0.000001},
        {55.1, 55.1},
        {-55.1, -55.1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(okr(c.x), c.cut) << c.x;
}

TEST(NumText, Okr2CutsToNDecimals)
{
    struct Case {
        int n;
        double x;
        double cut;
    };
    const Case cases[] = {
        {2, 2.999, 2.99},
        {2, 0.28999, 0.28},
        {0, 2.9, 2},
        {0, -2.9, -2},
        {3, 1.0005, 1.0},  // 1.0005 is stored below itself: cut gives 1.000
        // 0.29, 0.03 and 0.31 are stored a hair below themselves; the cut
        // must not lose a whole step for that.
        {2, 0.29, 0.29},
        {2, 0.03, 0.03},
        {2, 0.31, 0.31},
        {2, -0.03, -0.03},
        {2, 0.1 + 0.19, 0.29},
        {1, 0.3 * 3, 0.9},  // 0.8999999999999999 is 0.9 to 15 digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(okr2(c.n, c.x), c.cut) << c.n << " " << c.x;
}

TEST(NumText, FillspPadsToNineDecimals)
{
    const TextCase cases[] = {
        {1.5, "1.500000000"},
        {2, "2.000000000"},
        {0, "0.000000000"},
        {-1.25, "-1.250000000"},
        {0.3141592653, "0.3141592653"},  // a longer fraction is kept
        {0.0000015, "0.000001500"},      // never the exponent form
        {1e-10, "0.0000000001"},
        {1e15, "1000000000000000.000000000"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(fillsp(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(NumText, ParseDoubleTakesOnlyThePointForm)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},
        {" -2.5e3 ", true, -2500},
        {"+.5", true, 0.5},
        {"1.", true, 1},
        {"7", true, 7},
        {"1E-6", true, 1e-6},
        {"55.1", true, 55.1},
        {"1,5", false, 0},
        {"1 000", false, 0},
        {"", false, 0},
        {"  ", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"abc", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"0x10", false, 0},
        {"1.5.2", false, 0},
        {"1e400", false, 0},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        const double v = parseDouble(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(StrToFloatDef(QStringLiteral("3,25"), -1), -1);
    EXPECT_EQ(StrToFloatDef(QStringLiteral("3.25"), -1), 3.25);
    // NumText and parseDouble agree on every 15-digit value.
    for (double x : {0.1, -1234.5678, 1e-6, 1.5e20, 123456789012345.0})
        EXPECT_EQ(parseDouble(NumText(x)), x) << x;
}

TEST(NumText, ParseIntegers)
{
    struct Case {
        const char* text;
        bool ok;
        qint64 value;
    };
    const Case cases[] = {
        {"42", true, 42},
        {" -7 ", true, -7},
        {"+3", true, 3},
        {"007", true, 7},
        {"9223372036854775807", true, std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+-5", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(parseInt(QString::fromLatin1(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(StrToIntDef(QStringLiteral("3000000000"), -1), -1);
    EXPECT_EQ(StrToIntDef(QStringLiteral("-2147483648"), 0), -2147483647 - 1);
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 17), 17);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("3000000000"), -1), 3000000000LL);
}

}  // namespace
}  // namespace corvane
