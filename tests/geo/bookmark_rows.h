/*
 * Lets tests put rows into the bookmarks table and read single numbers back without going through
 * the code under test. A failed statement is reported as a test failure, but the helper still
 * returns, so the test goes on.
 */
#pragma once
// Rows of the bookmarks table for the tests: inserted with bound values.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace corvane::test {

// Tests fill this by position, so the order of the fields matters.
struct TableRow {
    QString group;
    QString name;
    double lon = 37.6;
    double lat = 55.7;
    int level = 12;
    bool checked = false;
    QByteArray photo;
    QString comment;
};

// The new row's id.
inline int insertBookmark(QSqlDatabase db, const TableRow& r)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, checked, photo, comment) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(r.group);
    q.addBindValue(r.name);
    q.addBindValue(r.lon);
    q.addBindValue(r.lat);
    q.addBindValue(r.level);
    q.addBindValue(r.checked ? 1 : 0);
    // A default QByteArray is null and would be bound as SQL NULL; QByteArray("") is empty but not
    // null.
    q.addBindValue(r.photo.isEmpty() ? QVariant(QByteArray("")) : QVariant(r.photo));
    q.addBindValue(r.comment);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.lastInsertId().toInt();
}

inline int scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.value(0).toInt();
}

}  // namespace corvane::test
