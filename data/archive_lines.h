#pragma once
// The lines of the archives of old messages: one
// "INSERT INTO <table> (c1, c2, ...) VALUES (v1, v2, ...);" per message.
//   ParseSQL      splits a text at a separator, except inside single quotes
//   stripArchiveId   the line without its id column and value, so that a
//                 restored row gets a new id
//   parseArchiveLine the table, the column names and the values (quotes
//                 removed, escapes undone)
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace corvane {

// Cuts `text` at every `separator` that is not inside single quotes (a
// doubled quote inside quotes is one quote) and trims blanks around every
// part. A separator inside quotes stays in its part.
void ParseSQL(const QString& text, const QString& separator, QStringList& parts);

// "INSERT INTO t (id, a, b) VALUES (77, 1, 2);" -> "INSERT INTO t (a, b)
// VALUES (1, 2);". A line without "(id, " or "VALUES (" stays as it is.
QString stripArchiveId(const QString& line);

struct ArchiveLine {
    QString table;
    QStringList columns;
    QStringList values;   // unquoted and unescaped; NULL stays the word NULL
    QList<bool> quoted;   // the value was a quoted text
};

// The parts of a line; false when it is not "INSERT INTO <name> (<names>)
// VALUES (<values>);" with as many values as names and plain names.
bool parseArchiveLine(const QString& line, ArchiveLine* out);

// The message table a line loads: "gps_coords" or "sgps_coords<id>"
// (*perObjectId then set); empty for any other line.
QString archiveLineTable(const QString& line, qint32* perObjectId = nullptr);

}  // namespace corvane
