// The style tables of the vector maps and the field splitter.
#include <gtest/gtest.h>

#include "map/vector_styles.h"

using namespace corvane;

TEST(GetField, FieldsBlanksAndQuotes)
{
    // Fields count from 1, and a number of 0 or past the end gives an empty string, not an error.
    // Blanks, a line end and a pair of quotes around a field are removed: field 2 of the padded
    // sample is just b.
    struct Case {
        const char* text;
        int n;
        const char* want;
    };
    const Case cases[] = {
        {"$1E;0;International boundary", 3, "International boundary"},
        {"$1E;0;International boundary", 4, ""},
        {"$1E;0;International boundary", 1, "$1E"},
        {"$1E;0;International boundary", 0, ""},
        {"a;;c", 2, ""},
        {"a;;c", 3, "c"},
        {"  a ; \"b\" ;c\r\n", 2, "b"},
        {"  a ; \"b\" ;c\r\n", 3, "c"},
        {"x;\"\";y", 2, ""},
        {";", 2, ""},
        {"", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetField(QString::fromUtf8(c.text), c.n, QLatin1Char(';')), QString::fromUtf8(c.want))
            << c.text << " / " << c.n;
    EXPECT_EQ(GetField(QStringLiteral("1,2,3"), 2, QLatin1Char(',')), "2");
}

TEST(StyleNumbers, DecimalAndDollarHex)
{
    // A dollar sign means hexadecimal, in either letter case: $7F is 7 * 16 + 15 = 127. The 0x
    // form, fractions and trailing letters are refused as a whole instead of being read up to the
    // bad character.
    struct Case {
        const char* text;
        bool ok;
        qint64 value;
    };
    const Case cases[] = {
        {"12", true, 12},     {"$7F", true, 127},   {"$004264C4", true, 0x4264C4},
        {"-3", true, -3},     {"$ff", true, 255},   {"", false, 0},
        {"$", false, 0},      {"1.5", false, 0},    {"0x10", false, 0},
        {"$12G", false, 0},   {"abc", false, 0},
    };
    for (const Case& c : cases) {
        qint64 v = 0;
        EXPECT_EQ(parseStyleNumber(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // The value counts only after success, so callers must look at the answer first.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(VectorStyles, OpaqueTables)
{
    VectorStyles styles;
    QString error;
    ASSERT_TRUE(styles.refresh_color_primitives(false, &error)) << error.toStdString();

    const preset_primitiv& road = styles.linePresets[0];
    EXPECT_EQ(road.code, 0);
    EXPECT_EQ(road.category, 3);
    EXPECT_EQ(road.nameEn, "Road");
    EXPECT_EQ(road.nameRu, QStringLiteral("Дорога"));
    EXPECT_EQ(road.style.contour_width, 10);
    EXPECT_EQ(road.style.zoom, 18);
    EXPECT_EQ(road.style.contour_dash, 0);
    EXPECT_EQ(road.style.pcolr, 0x0F);  // second colour $000F0F0F
    // Zero means opaque in these fields. The translucent tables carry 127 instead.
    EXPECT_EQ(road.style.ccola, 0);
    EXPECT_EQ(road.style.pcola, 0);

    // Colours are 0x00BBGGRR: red in the low byte.
    const preset_primitiv& highway = styles.linePresets[1];
    EXPECT_EQ(highway.style.ccolr, 0x64);
    EXPECT_EQ(highway.style.ccolg, 0x32);
    EXPECT_EQ(highway.style.ccolb, 0x32);
    // The value 0x004264C4 splits from the low byte up: C4 is red, 64 is green, 42 is blue.
    // Reading it as RGB would swap red and blue.
    EXPECT_EQ(highway.style.pcolr, 0xC4);
    EXPECT_EQ(highway.style.pcolg, 0x64);
    EXPECT_EQ(highway.style.pcolb, 0x42);

    // Index 13 holds code 0x16, so an index is not a code, and a style has to be looked up by its
    // code field.
    EXPECT_EQ(styles.linePresets[13].code, 0x16);  // rows keep the table order
    EXPECT_EQ(styles.linePresets[13].style.contour_dash, 1);
    // The last row of the line table; entries from 36 on are spare.
    EXPECT_EQ(styles.linePresets[35].code, 0x2B);
    EXPECT_EQ(styles.linePresets[35].nameEn, "Marine hazard (no line)");

    const preset_primitiv& urban = styles.areaPresets[0];
    EXPECT_EQ(urban.code, 1);
    EXPECT_EQ(urban.category, 6);
    EXPECT_EQ(urban.nameRu, QStringLiteral("Городcкая застройка (>200 тж)"));  // Latin c, as shipped
    EXPECT_EQ(urban.style.paint_hatch, 53);
    EXPECT_EQ(urban.style.zoom, 12);
    const preset_primitiv& cemetery = styles.areaPresets[21];
    EXPECT_EQ(cemetery.code, 0x1A);
    EXPECT_EQ(cemetery.style.paint_hatch, 56);
    EXPECT_EQ(cemetery.style.contour_width, 1);
    // $3B stands after $32, $45 after $44.
    EXPECT_EQ(styles.areaPresets[27].code, 0x32);
    EXPECT_EQ(styles.areaPresets[28].code, 0x3B);
    EXPECT_EQ(styles.areaPresets[38].code, 0x45);
    EXPECT_EQ(styles.areaPresets[52].code, 0x53);
    EXPECT_EQ(styles.areaPresets[52].style.paint_hatch, 70);
}

TEST(VectorStyles, TranslucentTablesDifferOnlyInTransparency)
{
    VectorStyles opaque, translucent;
    ASSERT_TRUE(opaque.refresh_color_primitives(false));
    ASSERT_TRUE(translucent.refresh_color_primitives(true));
    // Leaves out both transparency fields, the only ones in which the two sets of tables may
    // differ.
    auto same = [](const preset_primitiv& a, const preset_primitiv& b) {
        return a.code == b.code && a.category == b.category && a.nameEn == b.nameEn
               && a.nameRu == b.nameRu && a.style.ccolr == b.style.ccolr
               && a.style.pcolb == b.style.pcolb && a.style.contour_width == b.style.contour_width
               && a.style.paint_hatch == b.style.paint_hatch && a.style.zoom == b.style.zoom;
    };
    for (int i = 0; i < kLineStyleRows; ++i) {
        EXPECT_EQ(translucent.linePresets[i].style.ccola, 127) << i;
        EXPECT_EQ(translucent.linePresets[i].style.pcola, 127) << i;
        EXPECT_EQ(opaque.linePresets[i].style.ccola, 0) << i;
        EXPECT_TRUE(same(opaque.linePresets[i], translucent.linePresets[i])) << i;
    }
    for (int i = 0; i < kAreaStyleRows; ++i) {
        EXPECT_EQ(translucent.areaPresets[i].style.ccola, 127) << i;
        EXPECT_EQ(translucent.areaPresets[i].style.pcola, 127) << i;
        EXPECT_EQ(opaque.areaPresets[i].style.pcola, 0) << i;
        EXPECT_TRUE(same(opaque.areaPresets[i], translucent.areaPresets[i])) << i;
    }
}

TEST(VectorStyles, ResourcesHaveTheirRowsAndCrLfEnds)
{
    for (bool translucent : {false, true}) {
        const QByteArray lines = lineStyleTable(translucent);
        const QByteArray areas = areaStyleTable(translucent);
        EXPECT_EQ(lines.count("\r\n"), kLineStyleRows);
        EXPECT_EQ(areas.count("\r\n"), kAreaStyleRows);
        EXPECT_TRUE(lines.endsWith("\r\n"));
        // Together with the count of CR LF pairs this rules out a bare line feed, which would have
        // raised this count alone.
        EXPECT_EQ(lines.count('\n'), kLineStyleRows);
    }
}

TEST(VectorStyles, SpareEntriesAreNotTouched)
{
    VectorStyles styles;
    // The first entry behind the 36 table rows, marked before loading. A loader that cleared or
    // refilled the whole array would wipe the mark.
    styles.linePresets[36].code = 777;
    styles.areaPresets[53].nameEn = "mine";
    ASSERT_TRUE(styles.refresh_color_primitives(true));
    EXPECT_EQ(styles.linePresets[36].code, 777);
    EXPECT_EQ(styles.areaPresets[53].nameEn, "mine");
}

TEST(VectorStyles, ABrokenTableChangesNothingAndSaysWhere)
{
    VectorStyles styles;
    ASSERT_TRUE(styles.refresh_color_primitives(false));
    const auto before = styles.linePresets;
    // The translucent table is used on purpose: any row stored from it would turn the transparency
    // from 0 to 127, so a partial load shows up in the first entry.
    QByteArray lines = lineStyleTable(true);
    QByteArray bad = lines;
    // Puts a letter where the category number belongs, in the thirteenth row. The twelve rows
    // before it are good, so they must be held back until the whole table has been read.
    bad.replace("$0C;3;Roundabout", "$0C;x;Roundabout");
    QString error;
    EXPECT_FALSE(styles.load(bad, areaStyleTable(true), &error));
    EXPECT_TRUE(error.contains("13")) << error.toStdString();  // row 13
    EXPECT_EQ(styles.linePresets[0].style.ccola, 0);  // still the opaque values
    EXPECT_EQ(styles.linePresets[12].category, before[12].category);

    // A short table.
    const QByteArray shortTable = lines.left(lines.indexOf("\r\n") + 2);
    // One good row including its line end, cut from a table of 36: each field reads well, and the
    // load has to fail on the number of rows alone.
    EXPECT_FALSE(styles.load(shortTable, areaStyleTable(true), &error));
    EXPECT_EQ(styles.linePresets[0].style.ccola, 0);
}
