/*
 * Keeps keys and string values in a text file by parsing it into a list of sections and joining
 * their lines again on a write. Entry 0 of that list holds the lines before the first header and
 * has no path, so the loops that look for a key start at 1. Reading goes through readSections()
 * and parseValueLine(); deleteKey() and writeString() edit the list and pass it to
 * writeSections(). The object itself holds just the file path.
 */
#include "platform/key_store.h"

#include "platform/appdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringList>

namespace corvane {
namespace {

struct Section {
    QString path;       // normalised; empty for the lines before the first key
    QStringList lines;  // the header line first (if any), then body lines as read
};

QString normalisePath(const QString& path)
{
    // Skipping empty parts drops leading, trailing and doubled separators, and parts that are
    // blank after trimming are removed below. So "/A// B /" becomes "A\B", and separators alone
    // give an empty path, which the KeyStore methods treat as no key.
    QStringList parts = QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'))
                            .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& p : parts)
        p = p.trimmed();
    parts.removeAll(QString());
    return parts.join(QLatin1Char('\\'));
}

bool samePath(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The character after the prefix must be a separator: for the key "A\B" the path "a\b\C" matches,
// but "A\BC" does not.
bool isAtOrBelow(const QString& path, const QString& key)
{
    return samePath(path, key)
           || (path.size() > key.size() && path.at(key.size()) == QLatin1Char('\\')
               && samePath(path.left(key.size()), key));
}

// Reads a token that is either quoted (with escapes) or bare up to `stop`.
// Returns the index after the token, or -1 when a quote is not closed.
int readToken(const QString& s, int i, QChar stop, QString* out)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    out->clear();
    if (i < s.size() && s.at(i) == QLatin1Char('"')) {
        for (++i; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('"'))
                return i + 1;
            // The escaped character is consumed here, so \" does not end the token. Bare tokens
            // never reach this loop and keep their backslashes as they are.
            if (c == QLatin1Char('\\') && i + 1 < s.size()) {
                const QChar e = s.at(++i);
                *out += e == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : e;
            } else {
                *out += c;
            }
        }
        return -1;
    }
    // A null `stop` takes the rest of the line, and so does a `stop` that does not occur;
    // parseValueLine() then sees the end of the line where it needs '=' and rejects it.
    const int end = stop.isNull() ? int(s.size()) : int(s.indexOf(stop, i));
    const int stopAt = end < 0 ? int(s.size()) : end;
    *out = s.mid(i, stopAt - i).trimmed();
    return stopAt;
}

// "name=value" -> true with both parts; comments and broken lines -> false.
bool parseValueLine(const QString& line, QString* name, QString* value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    int i = readToken(t, 0, QLatin1Char('='), name);
    if (i < 0 || i >= t.size())
        return false;
    while (i < t.size() && t.at(i).isSpace())
        ++i;
    // A quoted name ends at its closing quote and may itself contain '=': "a=b"=1 gives the name
    // a=b. Only spaces may stand between that quote and the '='.
    if (i >= t.size() || t.at(i) != QLatin1Char('=') || name->isEmpty())
        return false;
    // An empty value is valid: port= gives the name port and an empty value, which readString()
    // reports as found.
    const int end = readToken(t, i + 1, QChar(), value);
    if (end < 0)
        return false;
    return true;
}

// The inverse of the quoted branch of readToken(). Escaping the line feed keeps a value on one
// line, which the line-based file format depends on; a"b becomes "a\"b".
QString quote(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QList<Section> readSections(const QString& file)
{
    // This first section is there even when the file cannot be opened, so such a file reads as a
    // store without keys and sections.last() below always has an element.
    QList<Section> sections{Section{}};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return sections;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // writeSections() ends each line with a line feed, so keeping this empty piece would add a
        // blank line to the file on every rewrite.
        if (n == lines.size() - 1 && line.isEmpty())
            break;  // the final line end
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // The header is stored as read next to its normalised path: comparisons use the path,
            // while a rewrite keeps the spelling of the file.
            sections.append(Section{normalisePath(t.mid(1, t.size() - 2)), {line}});
            continue;
        }
        sections.last().lines.append(line);
    }
    return sections;
}

bool writeSections(const QString& file, const QList<Section>& sections, QString* error)
{
    QString text;
    for (const Section& s : sections)
        for (const QString& l : s.lines)
            text += l + QLatin1Char('\n');
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    // Until commit() succeeds the text is in a temporary file, so a failure at any of the three
    // steps leaves the previous file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

}  // namespace

QString KeyStore::defaultFilePath()
{
    return appDir() + QStringLiteral("registry.ini");
}

KeyStore::KeyStore(QString filePath)
    : m_path(std::move(filePath))
{
}

bool KeyStore::keyExists(const QString& path) const
{
    const QString key = normalisePath(path);
    if (key.isEmpty())
        return false;
    const QList<Section> sections = readSections(m_path);
    for (int i = 1; i < sections.size(); ++i)
        if (isAtOrBelow(sections.at(i).path, key))
            return true;
    return false;
}

QString KeyStore::readString(const QString& path, const QString& name, bool* ok) const
{
    const QString key = normalisePath(path);
    bool found = false;
    QString result;
    if (!key.isEmpty()) {
        const QList<Section> sections = readSections(m_path);
        // The same key may head several sections, so the search goes through all of them in file
        // order.
        for (int i = 1; i < sections.size(); ++i) {
            if (!samePath(sections.at(i).path, key))
                continue;
            const QStringList& lines = sections.at(i).lines;
            for (int l = 1; l < lines.size(); ++l) {
                QString n, v;
                if (parseValueLine(lines.at(l), &n, &v) && n.compare(name, Qt::CaseInsensitive) == 0) {
                    result = v;  // a later line wins, as a later write would
                    found = true;
                }
            }
        }
    }
    if (ok)
        *ok = found;
    return found ? result : QString();
}

bool KeyStore::deleteKey(const QString& path, QString* error)
{
    const QString key = normalisePath(path);
    QList<Section> sections = readSections(m_path);
    const qsizetype before = sections.size();
    if (!key.isEmpty()) {
        // Backwards, so that a removal does not shift the entries still to be visited.
        for (qsizetype i = sections.size() - 1; i >= 1; --i)
            if (isAtOrBelow(sections.at(i).path, key))
                sections.removeAt(i);
    }
    // An unchanged count means that nothing matched, which includes an empty path; the file is
    // then not rewritten.
    if (sections.size() == before) {
        if (error)
            *error = QStringLiteral("The key %1 does not exist").arg(path);
        return false;
    }
    return writeSections(m_path, sections, error);
}

bool KeyStore::writeString(const QString& path, const QString& name, const QString& value, QString* error)
{
    const QString key = normalisePath(path);
    if (key.isEmpty() || name.isEmpty()) {
        if (error)
            *error = QStringLiteral("A value needs a key path and a name");
        return false;
    }
    QList<Section> sections = readSections(m_path);
    const QString line = quote(name) + QLatin1Char('=') + quote(value);
    // Drop the value wherever it stands under this key, then set it in the
    // key's last section.
    qsizetype target = -1;
    for (qsizetype i = 1; i < sections.size(); ++i) {
        if (!samePath(sections.at(i).path, key))
            continue;
        target = i;
        QStringList& lines = sections[i].lines;
        for (qsizetype l = lines.size() - 1; l >= 1; --l) {
            QString n, v;
            if (parseValueLine(lines.at(l), &n, &v) && n.compare(name, Qt::CaseInsensitive) == 0)
                lines.removeAt(l);
        }
    }
    if (target < 0) {
        sections.append(Section{key, {QLatin1Char('[') + key + QLatin1Char(']')}});
        target = sections.size() - 1;
    }
    QStringList& lines = sections[target].lines;
    qsizetype at = lines.size();
    // Stopping at 1 keeps the header first. With a header, one value and two blank lines, `at`
    // goes from 4 to 2 and the new line follows the value.
    while (at > 1 && lines.at(at - 1).trimmed().isEmpty())
        --at;  // before the blank lines that separate it from the next key
    lines.insert(at, line);
    return writeSections(m_path, sections, error);
}

}  // namespace corvane
