/*
 * Finds which databases of a server belong to the program and remembers the verdicts in a text
 * file. fillBases reads that cache, asks the server for its database names and looks up the tables
 * only of names the cache lacks, judging them with isProgramDatabase. The cache is then turned
 * back into bytes and written if they differ from those read, so baseCacheBytes and parseBaseCache
 * must agree on the form. Trouble with the cache becomes a note and never stops the listing.
 */
#include "data/base_list.h"

#include "shell/cp1251.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace corvane {

// Must stay in ascending order, because isProgramDatabase compares it by position with a sorted
// table list.
const QStringList& programMarkerTables()
{
    static const QStringList names = {
        QStringLiteral("bookmarks"), QStringLiteral("gps_coords"), QStringLiteral("gps_objects"),
        QStringLiteral("granted"),   QStringLiteral("laidroutes"), QStringLiteral("params"),
        QStringLiteral("primitives"), QStringLiteral("races"),
    };
    return names;
}

// The first eight tables must be exactly the markers. A further table "settings" sorts after
// "races" and does no harm, but a table "cards" would take index 1, where "gps_coords" is
// expected, and the database is not recognised.
bool isProgramDatabase(const QStringList& tablesAscending)
{
    const QStringList& marker = programMarkerTables();
    if (tablesAscending.size() < marker.size())
        return false;
    for (qsizetype i = 0; i < marker.size(); ++i) {
        if (tablesAscending[i] != marker[i])
            return false;
    }
    return true;
}

// One value to a line: the count of entries, then for each its name, flag, count of tables and the
// tables. A program database "a" with tables x and y gives 1, a, TRUE, 2, x, y. The same entries
// must give the same bytes, as fillBases compares them with the file.
QByteArray baseCacheBytes(const QVector<BaseCacheEntry>& entries)
{
    QByteArray out;
    auto line = [&out](const QString& text) { out += toCp1251(text) + "\r\n"; };
    line(QString::number(entries.size()));
    for (const BaseCacheEntry& e : entries) {
        line(e.name);
        line(e.program ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        line(QString::number(e.tables.size()));
        for (const QString& t : e.tables)
            line(t);
    }
    return out;
}

// `entries` is filled only when the whole text has been read; after a false it is empty, not half
// full.
bool parseBaseCache(const QByteArray& bytes, QVector<BaseCacheEntry>* entries)
{
    entries->clear();
    QList<QByteArray> lines = bytes.split('\n');
    // The line end after the last line leaves an empty piece when split, which is not a line.
    // Empty input leaves no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Takes off the '\r' of the written form; lines ending in '\n' alone are read as well.
    for (QByteArray& l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    qsizetype at = 0;
    auto next = [&](QString* text) {
        if (at >= lines.size())
            return false;
        *text = fromCp1251(lines[at++]);
        return true;
    };
    // Whatever is counted takes at least one line, so a count above the number of lines must be
    // wrong. A count of 1000 in a six-line file is rejected here, before any loop runs on it.
    auto number = [&](qint64* n) {
        QString text;
        bool ok = false;
        if (!next(&text))
            return false;
        *n = text.trimmed().toLongLong(&ok);
        return ok && *n >= 0 && *n <= lines.size();
    };
    qint64 count = 0;
    if (lines.isEmpty())
        return true;  // an empty file is an empty cache
    if (!number(&count))
        return false;
    QVector<BaseCacheEntry> out;
    for (qint64 i = 0; i < count; ++i) {
        BaseCacheEntry e;
        QString flag;
        qint64 tables = 0;
        if (!next(&e.name) || !next(&flag) || !number(&tables))
            return false;
        // Either letter case is taken, but any other word rejects the whole text: it means the
        // lines are out of step with the counts.
        if (flag.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            e.program = true;
        else if (flag.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0)
            return false;
        for (qint64 k = 0; k < tables; ++k) {
            QString t;
            if (!next(&t))
                return false;
            e.tables << t;
        }
        out << e;
    }
    *entries = out;
    return true;
}

bool readBaseCache(const QString& path, QVector<BaseCacheEntry>* entries, QString* error, QByteArray* bytes)
{
    entries->clear();
    if (bytes)
        bytes->clear();
    QFile f(path);
    // No file is not an error: the result is true with no entries and no bytes, as on a first
    // start.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray read = f.readAll();
    // Handed out before parsing, so the caller has the bytes even when their form is bad.
    if (bytes)
        *bytes = read;
    if (!parseBaseCache(read, entries)) {
        if (error)
            *error = QStringLiteral("not in the cache form");
        return false;
    }
    return true;
}

bool writeBaseCache(const QString& path, const QVector<BaseCacheEntry>& entries, QString* error)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure at any of
    // the three steps leaves the old cache as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(baseCacheBytes(entries)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

FillBasesResult fillBases(const ConnectionParams& server, const QString& cachePath, const QSqlDatabase& open)
{
    FillBasesResult result;
    QVector<BaseCacheEntry> cache;
    QString why;
    QByteArray onDisk;
    // A failed read leaves `cache` empty, so the tables of every database are looked up again
    // below.
    if (!readBaseCache(cachePath, &cache, &why, &onDisk))
        result.notes << QStringLiteral("cachebases.txt не прочитан (%1), список баз составлен заново").arg(why);

    // Filled only when the connection passed in is not open. It is declared at this level because
    // `db` uses it until the function returns.
    std::optional<ScopedConnection> own;
    QSqlDatabase db = open;
    if (!db.isOpen()) {
        ConnectionParams params = server;
        params.database.clear();
        own.emplace(params, QStringLiteral("fillbases"));
        if (!own->isOpen()) {
            result.error = own->error();
            return result;
        }
        db = own->db();
    }
    result.connected = true;

    QStringList names;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SHOW DATABASES"))) {
            result.error = q.lastError().text();
            // A link that cannot list the databases counts as not connected, which takes back the
            // true set above.
            result.connected = false;
            return result;
        }
        while (q.next())
            names << q.value(0).toString();
    }

    for (const QString& name : names) {
        // Points into `cache`, so it holds only until something is appended. The append below runs
        // only when nothing was found, and the pointer is looked up afresh for each name.
        const BaseCacheEntry* known = nullptr;
        for (const BaseCacheEntry& e : cache) {
            if (e.name == name)
                known = &e;  // the last entry of a name counts
        }
        bool verdict = false;
        if (known) {
            // A known name keeps its stored verdict without a query, which is what the cache
            // saves.
            verdict = known->program;
        } else {
            QSqlQuery q(db);
            // The order is needed by isProgramDatabase, which compares by position.
            q.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                     "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"));
            q.addBindValue(name);
            if (!q.exec()) {
                result.notes << QStringLiteral("База %1 не прочитана: %2").arg(name, q.lastError().text());
                // Not put in the cache, so the next run asks about this database again.
                continue;
            }
            BaseCacheEntry e;
            e.name = name;
            while (q.next())
                e.tables << q.value(0).toString();
            e.program = isProgramDatabase(e.tables);
            verdict = e.program;
            cache << e;
        }
        if (verdict)
            result.bases << name;
    }

    // Every start after the first finds only databases it knows: the file
    // then already holds these bytes and is left alone, which spares a
    // synced write on the way to the login dialog. A missing, unreadable
    // or corrupt file never matches and is written.
    if (baseCacheBytes(cache) != onDisk && !writeBaseCache(cachePath, cache, &why))
        result.notes << QStringLiteral("cachebases.txt не записан: %1").arg(why);
    return result;
}

}  // namespace corvane
