/*
 * Writes and reads the tag markup of descriptions. One half builds pairs of opening and closing
 * tags and puts them around a selection, giving back the new text and selection without changing
 * its input; the other turns the finished markup into the HTML subset that Qt's rich text shows.
 * Both halves share the colour table, so a colour written into a FONT tag is read back by the same
 * names and byte order. Nothing is kept between calls.
 */
#include "data/desc_markup.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvane {

namespace {

// The standard colour names and their 0x00BBGGRR values.
struct NamedColor {
    const char* name;
    quint32 bgr;
};
// Searched in both directions: by value when a tag is written, by name without regard to case when
// one is read. Each value stands here once, so a colour has one name.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},     {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},      {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},      {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},     {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

// Red goes into the low byte, the reverse of the #RRGGBB order: pure red gives 0x0000FF, pure blue
// 0xFF0000. Alpha is dropped.
quint32 bgrOf(const QColor& c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QColor fromBgr(quint32 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString quoted(const QString& v)
{
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// The attributes of a tag body after its name: name=value pairs with the
// value in double or single quotes or bare.
QList<QPair<QString, QString>> attributes(const QString& body)
{
    // The raw string needs its own delimiter because the pattern itself contains a parenthesis
    // followed by a double quote. Just one of groups 2, 3 and 4 takes part in a match.
    static const QRegularExpression re(
        QStringLiteral(R"re(([A-Za-z_][\w-]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    QList<QPair<QString, QString>> out;
    auto it = re.globalMatch(body);
    while (it.hasNext()) {
        const auto m = it.next();
        QString v = m.captured(2);
        if (!m.hasCaptured(2))
            v = m.hasCaptured(3) ? m.captured(3) : m.captured(4);
        // Names are lowered here, so callers compare with lower-case names only; values keep their
        // case.
        out.append({m.captured(1).toLower(), v});
    }
    return out;
}

QString htmlAttr(const QString& v)
{
    QString s = v;
    // The ampersand has to go first: replaced later, it would also change the entities made by the
    // other lines.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return s;
}

// A span is opened even when no attribute is usable, since convertTag turns every closing FONT
// into a closing span. Example: size="12" color="clRed" gives the style
// font-size:12pt;color:#ff0000.
QString fontSpan(const QString& body)
{
    QStringList style;
    for (const auto& [name, value] : attributes(body)) {
        if (name == QLatin1String("face")) {
            QString face = value;
            // A semicolon would end the style declaration and a single quote the family name, so
            // both are taken out of the face.
            face.remove(QLatin1Char(';'));
            style << QStringLiteral("font-family:'%1'").arg(face.remove(QLatin1Char('\'')));
        } else if (name == QLatin1String("size")) {
            bool ok = false;
            const int points = value.trimmed().toInt(&ok);
            if (ok && points > 0)
                style << QStringLiteral("font-size:%1pt").arg(points);
        } else if (name == QLatin1String("color") || name == QLatin1String("bgcolor")) {
            const QColor c = colorFromText(value);
            if (c.isValid())
                style << (name == QLatin1String("color") ? QStringLiteral("color:") : QStringLiteral("background-color:"))
                        + c.name();
        }
    }
    return QStringLiteral("<span style=\"%1\">").arg(htmlAttr(style.join(QLatin1Char(';'))));
}

// One tag "<...>" (without the brackets) in Qt's form.
QString convertTag(const QString& inner)
{
    // The name ends at the first character that is no letter or digit: "BR/" gives BR with "/" as
    // its body, "/FONT" is a closing FONT.
    const bool closing = inner.startsWith(QLatin1Char('/'));
    const QString rest = closing ? inner.mid(1) : inner;
    qsizetype n = 0;
    while (n < rest.size() && (rest[n].isLetterOrNumber()))
        ++n;
    const QString name = rest.left(n).toUpper();
    const QString body = rest.mid(n);
    if (name == QLatin1String("B") || name == QLatin1String("I") || name == QLatin1String("U")
        || name == QLatin1String("S"))
        return QLatin1Char('<') + (closing ? QStringLiteral("/") : QString()) + name.toLower() + QLatin1Char('>');
    if (name == QLatin1String("BR"))
        return QStringLiteral("<br/>");
    if (name == QLatin1String("FONT"))
        return closing ? QStringLiteral("</span>") : fontSpan(body);
    if (name == QLatin1String("P")) {
        if (closing)
            return QStringLiteral("</p>");
        for (const auto& [attr, value] : attributes(body))
            if (attr == QLatin1String("align"))
                return QStringLiteral("<p align=\"%1\">").arg(htmlAttr(value.toLower()));
        return QStringLiteral("<p>");
    }
    // Tags of other names pass through with their attributes and case unchanged.
    return QLatin1Char('<') + inner + QLatin1Char('>');
}

}  // namespace

// Start and length are first clamped to the text. The new selection covers the tags too, so a
// second pair goes around the first: "abc" with "b" selected and bold tags becomes "a<B>b</B>c",
// start 1, length 8.
TextSelection tags_put(const TextSelection& s, const QString& open, const QString& close)
{
    const int start = qBound(0, s.start, int(s.text.size()));
    const int length = qBound(0, s.length, int(s.text.size()) - start);
    const QString inserted = open + s.text.mid(start, length) + close;
    TextSelection out;
    out.text = s.text.left(start) + inserted + s.text.mid(start + length);
    out.start = start;
    out.length = int(inserted.size());
    return out;
}

// The call with empty tags only clamps the selection. The selected text is replaced, and the
// cursor lands behind the four characters of the tag: "abc" with "b" selected becomes "a<BR>c",
// start 5.
TextSelection putBreak(const TextSelection& s)
{
    TextSelection out = tags_put(s, QString(), QString());
    const int start = out.start;
    out.text = s.text.left(start) + QStringLiteral("<BR>") + s.text.mid(start + out.length);
    out.start = start + 4;
    out.length = 0;
    return out;
}

TagPair styleTags(DescStyle style)
{
    switch (style) {
    case DescStyle::Bold:
        return {QStringLiteral("<B>"), QStringLiteral("</B>")};
    case DescStyle::Italic:
        return {QStringLiteral("<I>"), QStringLiteral("</I>")};
    case DescStyle::Underline:
        return {QStringLiteral("<U>"), QStringLiteral("</U>")};
    case DescStyle::Left:
        return {QStringLiteral("<P align=\"left\">"), QStringLiteral("</P>")};
    case DescStyle::Center:
        return {QStringLiteral("<P align=\"center\">"), QStringLiteral("</P>")};
    case DescStyle::Right:
        // Right leaves the switch for the return below, which also gives the function a result on
        // every path.
        break;
    }
    return {QStringLiteral("<P align=\"right\">"), QStringLiteral("</P>")};
}

TagPair fontFaceTags(const QString& face)
{
    return {QStringLiteral("<FONT face=") + quoted(face) + QLatin1Char('>'), QStringLiteral("</FONT>")};
}

TagPair fontSizeTags(int points)
{
    return {QStringLiteral("<FONT size=") + quoted(QString::number(points)) + QLatin1Char('>'),
            QStringLiteral("</FONT>")};
}

TagPair textColorTags(const QColor& color)
{
    return {QStringLiteral("<FONT color=") + quoted(colorText(color)) + QLatin1Char('>'), QStringLiteral("</FONT>")};
}

TagPair backColorTags(const QColor& color)
{
    return {QStringLiteral("<FONT bgcolor=") + quoted(colorText(color)) + QLatin1Char('>'),
            QStringLiteral("</FONT>")};
}

// A colour outside the table is written as $00BBGGRR: red 0x12, green 0x34, blue 0x56 gives
// "$00563412".
QString colorText(const QColor& color)
{
    const quint32 bgr = bgrOf(color);
    for (const NamedColor& n : kNamedColors)
        if (n.bgr == bgr)
            return QLatin1String(n.name);
    return QStringLiteral("$00") + QStringLiteral("%1").arg(bgr, 6, 16, QLatin1Char('0')).toUpper();
}

// Takes a table name, "$" with hex digits in blue-green-red order, or "#" in red-green-blue order.
// Anything else gives an invalid colour, which fontSpan skips.
QColor colorFromText(const QString& text)
{
    const QString t = text.trimmed();
    for (const NamedColor& n : kNamedColors)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return fromBgr(n.bgr);
    if (t.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const quint32 v = t.mid(1).toUInt(&ok, 16);
        // The mask drops the top byte, so only the three colour bytes count.
        return ok && t.size() > 1 ? fromBgr(v & 0xFFFFFF) : QColor();
    }
    if (t.startsWith(QLatin1Char('#')))
        return QColor::fromString(t);
    return QColor();
}

QString toRichText(const QString& description)
{
    QString out;
    out.reserve(description.size() + 32);
    qsizetype i = 0;
    while (i < description.size()) {
        const QChar c = description[i];
        if (c == QLatin1Char('<')) {
            const qsizetype end = description.indexOf(QLatin1Char('>'), i + 1);
            const qsizetype nextOpen = description.indexOf(QLatin1Char('<'), i + 1);
            // A tag starts with its name (or "/" and its name); anything
            // else is text.
            const qsizetype nameAt = i + 1 < description.size() && description[i + 1] == QLatin1Char('/') ? i + 2 : i + 1;
            const bool named = nameAt < description.size() && description[nameAt].isLetter();
            // The tag must close before the next "<" opens: in "<b<I>" the first bracket becomes
            // text and "<I>" is still converted. Without a ">" end is -1 and the test fails.
            if (named && end > i + 1 && (nextOpen < 0 || end < nextOpen)) {
                out += convertTag(description.mid(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            out += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QStringLiteral("&gt;");
        } else {
            // An ampersand is copied as it is, so an entity already written in the description
            // stays one.
            out += c;
        }
        ++i;
    }
    return out;
}

}  // namespace corvane
