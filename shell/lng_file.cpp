/*
 * Parses translation text into header lines, numbered window sections and named constants, and
 * writes them back in one canonical form. Reading goes from read to fromBytes, which picks the
 * encoding, and on to fromText, which walks the lines while remembering which part of the file it
 * is in. Bad lines cost a warning, whereas undecodable bytes or a file that cannot be opened fail
 * the whole read. Writing goes through toText and encode. Comments and skipped lines are not
 * stored, so reading and writing back drops them.
 */
#include "shell/lng_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace corvane {
namespace {

// Accepts plain ASCII digits, so a sign, which toInt would take, is refused; an empty key is
// refused too.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

std::optional<QString> decode(QByteArrayView bytes, QStringConverter::Encoding enc)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a further call.
    QStringDecoder decoder(enc, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || !QStringView(text).isValidUtf16())
        return std::nullopt;
    return text;
}

}  // namespace

QString LngFile::escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

// One pass from left to right, so an escaped backslash followed by n gives a backslash and the
// letter n, not a line break; separate replacements for each escape could get this wrong.
QString LngFile::unescape(const QString& value)
{
    if (!value.contains(QLatin1Char('\\')))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash that ends the value has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(i + 1);
        switch (n.unicode()) {
        case u'\\': out += u'\\'; ++i; break;
        case u'n': out += u'\n'; ++i; break;
        case u'r': out += u'\r'; ++i; break;
        case u't': out += u'\t'; ++i; break;
        default: out += c;  // an unknown escape stays as written
        }
    }
    return out;
}

std::optional<LngFile> LngFile::fromBytes(const QByteArray& bytes, QString* error,
                                          QStringList* warnings)
{
    // Stays unset when a UTF-16 mark is followed by an odd number of bytes, which leads to the
    // same error as a failed decode.
    std::optional<QString> text;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        if ((n - 2) % 2 == 0)
            text = decode(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16LE);
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        if ((n - 2) % 2 == 0)
            text = decode(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16BE);
    } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        text = decode(QByteArrayView(bytes).sliced(3), QStringConverter::Utf8);
    } else {
        // Empty input also lands here and gives an empty LngFile, not an error.
        text = decode(bytes, QStringConverter::Utf8);
    }
    if (!text) {
        if (error)
            *error = QStringLiteral("not a UTF-16LE text with a byte-order mark");
        return std::nullopt;
    }
    return fromText(*text, warnings);
}

LngFile LngFile::fromText(const QString& text, QStringList* warnings)
{
    LngFile f;
    auto warn = [&](int line, const QString& what) {
        if (warnings)
            warnings->append(QStringLiteral("line %1: %2").arg(line).arg(what));
    };
    enum class Where { Header, Window, Constants } where = Where::Header;
    Section* current = nullptr;
    QSet<QString> constantNames;

    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i) + 1;
        QStringView line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u';'))
            continue;
        const QStringView trimmed = line.trimmed();
        // Tested before the search for '=', so [a=b] opens a section named a=b.
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const QString name = trimmed.sliced(1, trimmed.size() - 2).trimmed().toString();
            if (name.isEmpty()) {
                warn(lineNo, QStringLiteral("empty section name"));
                where = Where::Window;
                // With no current section the lines that follow are warned about and skipped,
                // instead of being taken for header lines or joining the previous section.
                current = nullptr;
                continue;
            }
            if (name == QLatin1String(kConstantsSection)) {
                where = Where::Constants;
                current = nullptr;
            } else {
                where = Where::Window;
                // Points into f.sections, where appending may move the elements; it stays valid
                // because each section line sets it anew. A repeated name continues the earlier
                // section.
                current = &f.addSection(name);
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            warn(lineNo, QStringLiteral("no '=' in the line"));
            continue;
        }
        const QString key = line.first(eq).trimmed().toString();
        // The key is trimmed but the value is not, since spaces at its ends belong to the text.
        const QString value = unescape(line.sliced(eq + 1).toString());
        switch (where) {
        case Where::Header:
            if (key.isEmpty())
                warn(lineNo, QStringLiteral("empty header key"));
            else
                f.header.append({key, value});
            break;
        case Where::Window:
            if (!current) {
                warn(lineNo, QStringLiteral("line outside a section"));
            } else if (!allDigits(key) || key.size() > 9) {
                warn(lineNo, QStringLiteral("property number expected, found \"%1\"").arg(key));
            } else {
                // At most nine digits get here, and 999999999 fits an int, so toInt cannot fail.
                // Keys are compared as numbers: 1 after 00000001 is a repeat, and the first text
                // wins.
                const int number = key.toInt();
                if (current->properties.contains(number))
                    warn(lineNo, QStringLiteral("property %1 given twice").arg(key));
                else
                    current->properties.insert(number, value);
            }
            break;
        case Where::Constants:
            if (key.isEmpty()) {
                warn(lineNo, QStringLiteral("empty constant name"));
            } else if (constantNames.contains(key)) {
                warn(lineNo, QStringLiteral("constant %1 given twice").arg(key));
            } else {
                // The set lives for the whole parse, so a name repeated in a second constants
                // section is caught too; the first text stays.
                constantNames.insert(key);
                f.constants.append({key, value});
            }
            break;
        }
    }
    return f;
}

std::optional<LngFile> LngFile::read(const QString& path, QString* error, QStringList* warnings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return fromBytes(file.readAll(), error, warnings);
}

QString LngFile::toText() const
{
    QString out;
    for (const auto& [key, value] : header)
        out += key + u'=' + escape(value) + u'\n';
    for (const Section& s : sections) {
        out += u'\n' + (u'[' + s.name + u']') + u'\n';
        // QMap iterates by ascending number, so the output order does not depend on the input
        // order. Number 7 is written as 00000007.
        for (auto it = s.properties.cbegin(); it != s.properties.cend(); ++it)
            out += QStringLiteral("%1").arg(it.key(), 8, 10, QLatin1Char('0')) + u'='
                   + escape(it.value()) + u'\n';
    }
    out += QStringLiteral("\n[%1]\n").arg(QLatin1String(kConstantsSection));
    for (const auto& [name, value] : constants)
        out += name + u'=' + escape(value) + u'\n';
    return out;
}

QByteArray LngFile::encode(const QString& text)
{
    QString crlf = text;
    // Existing CR LF pairs are reduced to LF first; otherwise the next step would turn each into
    // CR CR LF.
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // The encoder writes no byte-order mark by default, so the two bytes are put in front by hand.
    QByteArray bytes("\xFF\xFE", 2);
    bytes += encoder.encode(crlf);
    return bytes;
}

// Ignores the case of the key; of several matching lines the first counts.
QString LngFile::headerValue(const QString& key) const
{
    for (const auto& [k, v] : header)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

int LngFile::langId() const
{
    bool ok = false;
    const int id = headerValue(QStringLiteral("LANGID")).trimmed().toInt(&ok);
    return ok ? id : 0;
}

const LngFile::Section* LngFile::section(const QString& name) const
{
    for (const Section& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Returns the existing section of that name or appends an empty one. The reference may dangle once
// another section is appended.
LngFile::Section& LngFile::addSection(const QString& name)
{
    for (Section& s : sections)
        if (s.name == name)
            return s;
    sections.append(Section{name, {}});
    return sections.last();
}

}  // namespace corvane
