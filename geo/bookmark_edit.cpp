/*
 * Builds and runs the statements that change the bookmarks table. A group has no key of its own:
 * it is the "|"-joined path in b_group, so work on a group means matching that path and the paths
 * that extend it. branchCondition supplies the SQL text and bindBranch its values, and the two
 * must be changed together. Failures come back as false or -1, with the driver's text in *error
 * when the caller passed a pointer.
 */
#include "geo/bookmark_edit.h"

#include "shell/language.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace corvane {

namespace {

void keepError(QString* error, const QSqlQuery& q)
{
    if (error)
        *error = q.lastError().text();
}

// A blob column's value: never NULL, so LENGTH() and the readers agree.
QVariant blobValue(const QByteArray& bytes)
{
    // QByteArray("") is empty but not null; a default-constructed array would be bound as NULL.
    return bytes.isEmpty() ? QVariant(QByteArray("")) : QVariant(bytes);
}

}  // namespace

QString photoTooLargeText(const QString& fileName, qint64 size)
{
    // The size is shown in units of 1024 bytes, rounded to the nearest: 600000 bytes gives 586.
    return restr(969) + fileName + restr(970) + QLatin1Char(' ')
        + QString::number(qint64(std::nearbyint(double(size) / 1024.0))) + QLatin1Char(' ') + restr(971);
}

bool validGroupName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('|'));
}

QString signName(int group, int sign)
{
    // Two digits is a minimum width: group 3, sign 12 gives "gr03sg12", while a number of 100 or
    // more takes three.
    return QStringLiteral("gr%1sg%2").arg(group, 2, 10, QLatin1Char('0')).arg(sign, 2, 10, QLatin1Char('0'));
}

QString cameraRowName(const QString& name)
{
    return QStringLiteral("[cam]") + name;
}

QString childPath(const QString& parentPath, const QString& name)
{
    return parentPath.isEmpty() ? name : parentPath + QLatin1Char('|') + name;
}

QString exactCondition(const QString& column)
{
    // The column name goes into the SQL text as it is, so it must come from code, never from user
    // input. The bound text is converted to cp1251 first, so that BINARY compares the same
    // encoding on both sides.
    return QStringLiteral("BINARY %1 = BINARY CONVERT(? USING cp1251)").arg(column);
}

QString branchCondition(const QString& column)
{
    // The single arg() fills both %1 marks. For path "A" this selects "A" and "A|B" but not "AB",
    // because the prefix compared ends in the bar.
    return QStringLiteral("(BINARY %1 = BINARY CONVERT(? USING cp1251) "
                          "OR BINARY LEFT(%1, ?) = BINARY CONVERT(? USING cp1251))")
        .arg(column);
}

// Placeholders are positional, so this must be called exactly where the condition stands among the
// statement's other values. Path "A|B" binds "A|B", 4 and "A|B|".
void bindBranch(QSqlQuery& q, const QString& path)
{
    const QString prefix = path + QLatin1Char('|');
    q.addBindValue(path);
    q.addBindValue(int(prefix.size()));
    q.addBindValue(prefix);
}

bool groupExists(QSqlDatabase db, const QString& path, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM bookmarks WHERE %1 LIMIT 1").arg(exactCondition(QStringLiteral("b_group"))));
    q.addBindValue(path);
    if (!q.exec()) {
        keepError(error, q);
        // A failed query looks the same as an absent group; only *error tells them apart.
        return false;
    }
    return q.next();
}

BookmarkRecord groupRecord(const QString& path, bool checked)
{
    BookmarkRecord r;
    r.group = path;
    r.checked = checked;
    return r;
}

qint64 insertBookmarkRow(QSqlDatabase db, const BookmarkRecord& row, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, photo, comment, "
                             "checked, radius) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(row.group);
    q.addBindValue(row.name);
    q.addBindValue(row.lon);
    q.addBindValue(row.lat);
    q.addBindValue(row.level);
    q.addBindValue(blobValue(row.photo));
    q.addBindValue(row.comment);
    q.addBindValue(row.checked ? 1 : 0);
    q.addBindValue(row.radius);
    if (!q.exec()) {
        keepError(error, q);
        return -1;
    }
    return q.lastInsertId().toLongLong();
}

bool readEditValues(QSqlDatabase db, qint64 id, BookmarkEditValues* out, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT b_name, comment, radius, photo FROM bookmarks WHERE id=?"));
    q.addBindValue(id);
    if (!q.exec()) {
        keepError(error, q);
        return false;
    }
    // An id without a row is a failure with its own text, since the query itself succeeded. *out
    // is left untouched on either failure.
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("no row %1").arg(id);
        return false;
    }
    out->name = q.value(0).toString();
    out->comment = q.value(1).toString();
    out->radius = q.value(2).isNull() ? 100 : q.value(2).toInt();
    out->photo = q.value(3).toByteArray();
    return true;
}

bool updateBookmarkRow(QSqlDatabase db, qint64 id, const QString& name, const QString& comment, qint32 radius,
                       const QByteArray* photo, QString* error)
{
    QSqlQuery q(db);
    // A null photo pointer leaves the stored photo alone, while a pointer to an empty array
    // overwrites it with an empty blob.
    q.prepare(photo ? QStringLiteral("UPDATE bookmarks SET b_name=?, comment=?, radius=?, photo=? WHERE id=?")
                    : QStringLiteral("UPDATE bookmarks SET b_name=?, comment=?, radius=? WHERE id=?"));
    q.addBindValue(name);
    q.addBindValue(comment);
    q.addBindValue(radius);
    if (photo)
        q.addBindValue(blobValue(*photo));
    // The id is bound last in both forms, after the optional photo, to match the WHERE at the end.
    q.addBindValue(id);
    if (!q.exec()) {
        keepError(error, q);
        return false;
    }
    // True means the statement ran, even if no row has that id.
    return true;
}

int renameGroupRows(QSqlDatabase db, const QString& oldPath, const QString& newPath, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE bookmarks SET b_group = CONCAT(CONVERT(? USING cp1251), SUBSTRING(b_group, ?)) "
                             "WHERE %1")
                  .arg(branchCondition(QStringLiteral("b_group"))));
    q.addBindValue(newPath);
    // SUBSTRING counts from 1, so this is the first character after the old path. Renaming "A|B"
    // to "X" starts at 4: "A|B|C" keeps "|C" and becomes "X|C", and "A|B" itself keeps nothing and
    // becomes "X".
    q.addBindValue(int(oldPath.size()) + 1);
    // The SET values come first in the text, so the WHERE values are bound after them.
    bindBranch(q, oldPath);
    if (!q.exec()) {
        keepError(error, q);
        return -1;
    }
    return q.numRowsAffected();
}

bool deleteBookmarkRow(QSqlDatabase db, qint64 id, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM bookmarks WHERE id=?"));
    q.addBindValue(id);
    if (!q.exec()) {
        keepError(error, q);
        return false;
    }
    return true;
}

// Bookmarks carry their group's path in b_group, so they go together with the group rows. Returns
// the number of rows deleted, 0 when nothing matched and -1 on failure.
int deleteGroupRows(QSqlDatabase db, const QString& path, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM bookmarks WHERE %1").arg(branchCondition(QStringLiteral("b_group"))));
    bindBranch(q, path);
    if (!q.exec()) {
        keepError(error, q);
        return -1;
    }
    return q.numRowsAffected();
}

}  // namespace corvane
