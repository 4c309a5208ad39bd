/*
 * Checks the text helpers that strip entities, replace quotes and line breaks, and quote values
 * for MySQL. The quoting test does not rely on fixed strings alone: it puts each quoted value into
 * a statement and reads it back with readLiteral, a small parser of its own. A value passes when
 * the parser returns it unchanged and stops exactly at the closing quote that sqlQuote wrote.
 */
#include "shell/strings.h"
#include "tests/shell/qt_print.h"

#include <optional>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(Strings, CutRemovesEntities)
{
    // Input and expected result. Entities are dropped, not decoded: the second case loses its four
    // entities and keeps "b", "bold" and "/b".
    const std::pair<const char*, const char*> cases[] = {
        {"a&amp;b", "ab"},
        {"&lt;b&gt;bold&lt;/b&gt;", "bbold/b"},
        {"a&amp;b & c", "a&amp;b & c"},   // a stray "&" leaves the whole input
        {"x;y&amp;z", "x;y&amp;z"},       // first ";" before the first "&"
        {"a&b", "a&b"},
        {"no entities; here", "no entities; here"},
        {"&#160;", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cut(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(Strings, ReplaceQuotAndCr)
{
    EXPECT_EQ(replace_quot(QStringLiteral("it's 'x'")), QStringLiteral("it\"s \"x\""));
    // CR and LF are replaced one by one, so CR LF gives two spaces and the length stays the same.
    EXPECT_EQ(replace_cr(QStringLiteral("a\r\nb\nc\r")), QStringLiteral("a  b c "));
    EXPECT_EQ(replace_cr(QStringLiteral("Ж\tz")), QStringLiteral("Ж\tz"));
}

// Reads one MySQL string literal in double quotes the way the server does
// with backslash escapes on; returns the value and how many characters the
// literal took, or nothing when it does not end.
std::optional<std::pair<QString, qsizetype>> readLiteral(const QString& sql)
{
    if (sql.isEmpty() || sql[0] != u'"')
        return std::nullopt;
    QString value;
    for (qsizetype i = 1; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\\') {
            // A backslash as the last character has nothing to escape, so the literal never ends.
            if (++i == sql.size())
                return std::nullopt;
            switch (sql[i].unicode()) {
            case u'0': value += QChar(0); break;
            case u'n': value += u'\n'; break;
            case u'r': value += u'\r'; break;
            case u't': value += u'\t'; break;
            case u'b': value += u'\b'; break;
            case u'Z': value += QChar(0x1A); break;
            default: value += sql[i];
            }
        } else if (c == u'"') {
            // A doubled quote stands for one quote. A single one ends the literal, and i + 1
            // counts both outer quotes.
            if (i + 1 < sql.size() && sql[i + 1] == u'"') {
                value += u'"';
                ++i;
            } else {
                return std::make_pair(value, i + 1);
            }
        } else {
            value += c;
        }
    }
    return std::nullopt;
}

TEST(Strings, SqlQuoteKeepsEveryValueInsideItsLiteral)
{
    const QString values[] = {
        QString(),
        QStringLiteral("Группа 1"),
        QStringLiteral("\" OR 1=1 -- "),
        QStringLiteral("'; DROP TABLE gps_coords; --"),
        QStringLiteral("\\\" OR \"1\"=\"1"),
        QStringLiteral("a\\"),
        QStringLiteral("\\"),
        QStringLiteral("\"\""),
        QStringLiteral("''"),
        QString(QChar(0)) + QStringLiteral("x"),
        QStringLiteral("ctrl-z \x1A end"),
        QStringLiteral("line\r\nbreak"),
        QStringLiteral("50%_off"),
        QStringLiteral("\\'\\\"\\\\"),
    };
    for (const QString& v : values) {
        const QString quoted = sqlQuote(v);
        const QString statement = QStringLiteral("SELECT * FROM t WHERE name=") + quoted
                                  + QStringLiteral(" AND id=1");
        // The first "=" is the one before the literal, since any "=" inside a value comes later.
        const auto lit = readLiteral(statement.mid(statement.indexOf(u'=') + 1));
        ASSERT_TRUE(lit.has_value()) << quoted.toStdString();
        EXPECT_EQ(lit->first, v);
        // Equal lengths show that no quote inside the value ended the literal early.
        EXPECT_EQ(lit->second, quoted.size()) << quoted.toStdString();
        // Nothing that a driver or log could cut the text at stays raw.
        for (QChar c : {QChar(0), QChar(u'\n'), QChar(u'\r'), QChar(0x1A)})
            EXPECT_FALSE(quoted.contains(c));
    }
    EXPECT_EQ(sqlQuote(QStringLiteral("it's")), QStringLiteral("\"it\\'s\""));
    EXPECT_EQ(sqlQuote(QStringLiteral("a\"b\\c")), QStringLiteral("\"a\\\"b\\\\c\""));
    EXPECT_EQ(sqlQuote(QString()), QStringLiteral("\"\""));
}

}  // namespace
}  // namespace corvane
