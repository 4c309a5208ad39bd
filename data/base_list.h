#pragma once
// FillBases: which databases on the server in use are program databases, with
// the verdicts cached in cachebases.txt. A database is a program database when
// its tables, listed in ascending order, begin with the eight marker tables.
// A verdict is worked out once per database name and afterwards only read
// from the cache file, until that file is deleted.
#include "data/connection.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

namespace corvane {

struct BaseCacheEntry {
    QString name;
    QStringList tables;  // as the server listed them
    bool program = false;

    bool operator==(const BaseCacheEntry&) const = default;
};

// "bookmarks", "gps_coords", "gps_objects", "granted", "laidroutes",
// "params", "primitives", "races".
const QStringList& programMarkerTables();

// True when the first eight of `tablesAscending` equal the marker tables one
// by one (exact, case-sensitive).
bool isProgramDatabase(const QStringList& tablesAscending);

// The cache file: cp1251 lines ended by CR LF: the number of entries, then
// per entry its name, "TRUE" or "FALSE", the number of table names and the
// table names.
QByteArray baseCacheBytes(const QVector<BaseCacheEntry>& entries);
// Parses the cache file's bytes; false when they are not in that form.
bool parseBaseCache(const QByteArray& bytes, QVector<BaseCacheEntry>* entries);

// Reads `path`: a missing file is an empty cache. False (and an empty cache)
// when the file cannot be read or is not in the cache form. `bytes`, when
// given, receives the file's bytes as read (empty for a missing file).
bool readBaseCache(const QString& path, QVector<BaseCacheEntry>* entries, QString* error = nullptr,
                   QByteArray* bytes = nullptr);
// Rewrites `path` whole (written beside it, then renamed).
bool writeBaseCache(const QString& path, const QVector<BaseCacheEntry>& entries, QString* error = nullptr);

struct FillBasesResult {
    bool connected = false;  // false: the server could not be reached
    QString error;
    QStringList bases;       // the program databases, in the server's order
    QStringList notes;       // lines for the status log (a discarded cache, a database that could not be read)
};

// Lists the databases of the server of `server`, decides each new one, and
// rewrites the cache file at `cachePath` when its bytes change. The listing
// runs on `open` when that connection to the same server is open (the
// program's own, at start-up: a second connection would cost its handshake
// on the way to the login dialog); otherwise on a connection of its own
// without a default database (its database name is not used), so that a
// user without rights on any one database may still list them.
FillBasesResult fillBases(const ConnectionParams& server, const QString& cachePath,
                          const QSqlDatabase& open = QSqlDatabase());

}  // namespace corvane
