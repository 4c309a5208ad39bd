/*
 * Takes apart INSERT statements held as one line of text. A splitter that respects single quotes
 * cuts both the column list and the value list, and the full parser then checks the pieces against
 * each other and undoes the escapes of quoted values. Two lighter functions work on the raw line
 * without splitting it: one drops the id column with its value, the other reads only the table
 * name. Input that does not fit comes back unchanged, or as false or an empty string.
 */
#include "data/archive_lines.h"

#include "data/sql_names.h"

#include <QRegularExpression>

namespace corvane {
namespace {

const QString kValues = QStringLiteral("VALUES (");

// Undoes the escapes a written text value carries: '' and the backslash
// escapes \0 \n \r \Z \\ \' \".
QString unescape(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
            out += c;
            ++i;
        } else if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            // Stepping past the escaped character keeps it from starting another escape: two
            // backslashes and an n give one backslash and an n, not a line feed.
            const QChar e = s[++i];
            switch (e.unicode()) {
            case '0': out += QChar(0); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 'Z': out += QChar(26); break;
            default: out += e; break;
            }
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Pieces are trimmed but keep their quotes and escapes, so 1, 'a,b' split at a comma gives 1 and
// 'a,b'. Empty text gives one empty piece, not none.
void ParseSQL(const QString& text, const QString& separator, QStringList& parts)
{
    parts.clear();
    if (separator.isEmpty()) {
        parts << text.trimmed();
        return;
    }
    QString current;
    bool inQuotes = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Copying the pair whole keeps an escaped quote from toggling inQuotes.
        if (c == QLatin1Char('\\') && inQuotes && i + 1 < text.size()) {
            current += c;
            current += text[i + 1];
            i += 2;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // A doubled quote inside quotes toggles twice: it stays inside.
            inQuotes = !inQuotes;
            current += c;
            ++i;
            continue;
        }
        if (!inQuotes && QStringView(text).mid(i).startsWith(separator)) {
            parts << current.trimmed();
            current.clear();
            i += separator.size();
            continue;
        }
        current += c;
        ++i;
    }
    parts << current.trimmed();
}

// Turns (id, a) VALUES (7, 5) into (a) VALUES (5). The first value must not itself contain a comma
// and a space, as quotes are not looked at here.
QString stripArchiveId(const QString& line)
{
    const qsizetype open = line.indexOf(QStringLiteral("(id, "));
    const qsizetype values = line.indexOf(kValues);
    if (open < 0 || values < 0 || open > values)
        return line;
    QString out = line;
    // The first value and the ", " after it, then "id, ".
    const qsizetype first = values + kValues.size();
    const qsizetype comma = out.indexOf(QStringLiteral(", "), first);
    if (comma < 0)
        return line;
    // The later part goes first, since removing "id, " would shift the position held in first.
    out.remove(first, comma + 2 - first);
    out.remove(open + 1, 4);
    return out;
}

// Writes *out only on success; a null out just checks the line.
bool parseArchiveLine(const QString& line, ArchiveLine* out)
{
    static const QRegularExpression head(QStringLiteral("^INSERT INTO ([A-Za-z0-9_]+) \\(([^()]*)\\) VALUES \\("));
    const QRegularExpressionMatch m = head.match(line);
    if (!m.hasMatch())
        return false;
    QString tail = line.mid(m.capturedEnd());
    while (tail.endsWith(QLatin1Char('\n')) || tail.endsWith(QLatin1Char('\r')))
        tail.chop(1);
    if (!tail.endsWith(QStringLiteral(");")))
        return false;
    tail.chop(2);
    ArchiveLine r;
    r.table = m.captured(1);
    ParseSQL(m.captured(2), QStringLiteral(","), r.columns);
    for (const QString& c : r.columns)
        if (!isPlainIdentifier(c))
            return false;
    QStringList raw;
    ParseSQL(tail, QStringLiteral(","), raw);
    if (raw.size() != r.columns.size())
        return false;
    for (const QString& v : raw) {
        const bool quoted = v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''));
        if (quoted) {
            r.values << unescape(QStringView(v).mid(1, v.size() - 2));
        } else {
            if (v.contains(QLatin1Char('\'')))
                return false;  // an unbalanced quote: a cut or bent line
            r.values << v;
        }
        // Kept in step with values, so the text 'NULL' can be told from a bare NULL.
        r.quoted << quoted;
    }
    if (out)
        *out = std::move(r);
    return true;
}

// Leaves *perObjectId alone when nothing matches; gps_coords gives 0, sgps_coords12 gives 12. Nine
// digits at most always fit a qint32.
QString archiveLineTable(const QString& line, qint32* perObjectId)
{
    static const QRegularExpression re(QStringLiteral("^INSERT INTO (gps_coords|sgps_coords([0-9]{1,9})) \\("));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return QString();
    if (perObjectId)
        *perObjectId = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    return m.captured(1);
}

}  // namespace corvane
