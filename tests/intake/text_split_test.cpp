// The splitters of the device text packets.
#include <gtest/gtest.h>

#include "intake/text_split.h"

namespace corvane {
namespace CORVANE_TU {

TEST(TextSplit, ParseTRKeepsEveryEmptyField)
{
    struct Case {
        QString text;
        QStringList fields;
    };
    // The number of fields is the number of commas plus one, so even an empty text gives one empty
    // field.
    const Case cases[] = {
        {QString(), {QString()}},
        {QStringLiteral(","), {QString(), QString()}},
        {QStringLiteral("a,b,"), {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {QStringLiteral("$123,,x"), {QStringLiteral("$123"), QString(), QStringLiteral("x")}},
        {QStringLiteral("one"), {QStringLiteral("one")}},
    };
    for (const Case& c : cases) {
        // The list starts with an old entry to show that ParseTR replaces the contents instead of
        // adding to them.
        QStringList out{QStringLiteral("stale")};
        ParseTR(c.text, out);
        EXPECT_EQ(out, c.fields) << c.text.toStdString();
    }
}

TEST(TextSplit, ParseSTRSplitsAtCrLfPairsOnly)
{
    QStringList out;
    // A lone CR or LF stays inside its piece, and the pair at the end leaves an empty last piece.
    ParseSTR(QStringLiteral("a\r\nb\rc\nd\r\n"), out);
    EXPECT_EQ(out, (QStringList{QStringLiteral("a"), QStringLiteral("b\rc\nd"), QString()}));
    ParseSTR(QString(), out);
    EXPECT_EQ(out, QStringList{QString()});
}

}  // namespace
}  // namespace corvane
