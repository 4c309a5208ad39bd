/*
 * Checks how doubles become text and are read back, how they are rounded and cut, and how integers
 * are read. Most tests run a table of inputs and expected results through one loop, with rows
 * chosen at the edges: exact halves, values stored a hair off their decimal form, the fifteenth
 * significant digit and the limits of the types. One test instead compares the quick formatting
 * with the slow one over generated values, some of them made by the cutting functions. Cuts and
 * parsed values are compared exactly, so each must be the very double that the decimal literal
 * gives.
 */
#include "shell/numtext.h"
#include "tests/shell/qt_print.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

struct TextCase {
    double value;
    const char* text;
};

TEST(NumText, GeneralForm)
{
    // A value other than zero is written plainly from 0.00001 up to below 1e15 and with an
    // exponent outside that range. The choice is made after rounding to 15 digits:
    // 999999999999999.9 rounds up to 1E15. Zero loses its sign, and the exponent has neither a
    // plus nor leading zeros.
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

// The short way (the shortest digits that read back) and the long way (18
// leading digits rounded to 15) give the same text: values with 15 digits
// or fewer, with 16 and 17, at the exponent-form edges, below the normal
// range, and a spread of random bit patterns and cut coordinates.
TEST(NumText, ShortDigitsAgreeWithTheLongWay)
{
    std::vector<double> values = {
        2.5, -0.125, 55.1, 0.1 + 0.2, 1.0 / 3, 2.0 / 3, 123456789012345.6, 999999999999999.0,
        999999999999999.9, 1e15, 0.00001, 0.0000099999, 0.000001, 1e-300, 1.5e20, 37.6254,
        0.30000000000000004, 0.1, 1e22, 9007199254740993.0, 4.35, 2.675, 0.29, 1e-5 * (1 - 1e-16),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 4.9e-324,
        2.2250738585072e-308, 1.7976931348623157e308, 123.456789012345, 0.999999999999999944,
    };
    // The fixed start gives the same values on every run, so a failure can be repeated. It must
    // not be zero, since the shifts and xors below would then yield zero for ever.
    quint64 bits = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double x;
        // Copying the bytes is the defined way to read the bits as a double; the pattern may come
        // out as NaN, an infinity or a subnormal, and both ways must agree on those too.
        std::memcpy(&x, &bits, sizeof x);
        values.push_back(x);
        // Coordinates and distances as the reports cut them.
        const double v = double(bits % 3600000000ull) / 1e7 - 180;
        // v runs from -180 to 179.9999999 in steps of 1e-7, one decimal finer than okr keeps, so
        // the cut has a digit to drop.
        values.push_back(okr(v));
        values.push_back(okr2(2, v * 100));
        values.push_back(v);
    }
    // Stops at the first mismatch rather than reporting up to 80000 of them; hexfloat prints the
    // exact value, which the decimal text could hide.
    for (double x : values)
        ASSERT_EQ(NumText(x), NumTextBy18Digits(x)) << std::hexfloat << x;
}

TEST(NumText, FixedPointRoundsHalvesAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // The stored binary value decides, not its 15-digit text: 2.675 lies just below the half and
    // gives 2.67, while 0.125 is exact and gives 0.13. Decimals past the fifteenth significant
    // digit are filled with zeros, and at 1e15 the exponent form wins over the wanted number of
    // decimals.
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
    // Round takes a half to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, whereas FixedText
    // gives 3 for 2.5. Int and Trunc both drop the fraction, -2.7 giving -2; they differ in
    // returning a double and a 64-bit integer.
    const Case cases[] = {
        {2.5, 2, 2, 2},   {3.5, 4, 3, 3},     {-2.5, -2, -2, -2}, {-3.5, -4, -3, -3},
        {2.4999, 2, 2, 2}, {-2.7, -3, -2, -2}, {0.5, 0, 0, 0},     {1.5, 2, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.x), c.round) << c.x;
        EXPECT_EQ(Int(c.x), c.intPart) << c.x;
        EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
    }
    // Values outside the 64-bit range stop at its ends and NaN gives 0; converting such a double
    // directly to an integer is undefined in C++.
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
    // The cut goes toward zero, so -2.71828182 gives -2.718281, where rounding down would give
    // -2.718282.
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
    // The allowance for values stored too low has to stay tiny: 0.29 * 100 comes out as
    // 28.999999999999996 and must still count as 29, but 0.28999 must give 0.28.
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
    // Nine decimals are the least, not the most: 1.5 is filled up with zeros, while the ten
    // decimals of 0.3141592653 all stay. 0.0000015 and 1e15, for which NumText uses an exponent,
    // are written out here.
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
    // Spaces around the number are allowed, and so is a point with digits on one side only. The
    // whole text must fit the form, so an inner space or a second point fails. 1e400 is beyond the
    // range of a double and counts as a failure, not as infinity; a failure gives 0.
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
        // Starts as the opposite of what is expected, so a parse that left ok untouched would fail
        // the check.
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
    // Both limits of 64 bits are read, and one more than the maximum is refused rather than
    // wrapped. Leading zeros do not mean octal, and 1.0 or 12a fails as a whole instead of giving
    // the digits in front.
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
    // StrToIntDef keeps to 32 bits: 3000000000 is above 2147483647 and gives the default, while
    // StrToInt64Def below reads it.
    EXPECT_EQ(StrToIntDef(QStringLiteral("3000000000"), -1), -1);
    // Written as a difference because 2147483648 does not fit an int, so the literal with a minus
    // sign would have a wider type.
    EXPECT_EQ(StrToIntDef(QStringLiteral("-2147483648"), 0), -2147483647 - 1);
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 17), 17);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("3000000000"), -1), 3000000000LL);
}

}  // namespace
}  // namespace corvane
