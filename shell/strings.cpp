/*
 * Cleans up short texts and escapes values for SQL. The functions share no state and work on a
 * copy, leaving the caller's string as it was.
 */
#include "shell/strings.h"

namespace corvane {

QString cut(const QString& s)
{
    QString text = s;
    for (;;) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0)
            return text;
        const qsizetype semi = text.indexOf(QLatin1Char(';'));
        // This returns the original, even after earlier removals: "&lt;b&c" first shrinks to
        // "b&c", finds no ";" and comes back whole. "a&amp;b" gives "ab".
        if (semi < 0 || amp >= semi)
            return s;
        text.remove(amp, semi - amp + 1);
    }
}

QString replace_quot(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\''), QLatin1Char('"'));
    return out;
}

QString replace_cr(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return out;
}

QString sqlQuote(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    out.append(QLatin1Char('"'));
    // One pass over the input, so the added backslashes are not escaped again; a value of one
    // backslash becomes two between the quotes.
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out.append(QLatin1String("\\\\")); break;
        case u'\'': out.append(QLatin1String("\\'")); break;
        case u'"': out.append(QLatin1String("\\\"")); break;
        case u'\0': out.append(QLatin1String("\\0")); break;
        case u'\n': out.append(QLatin1String("\\n")); break;
        case u'\r': out.append(QLatin1String("\\r")); break;
        case 0x1A: out.append(QLatin1String("\\Z")); break;
        default: out.append(c);
        }
    }
    out.append(QLatin1Char('"'));
    return out;
}

}  // namespace corvane
