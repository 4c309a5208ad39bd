#pragma once
// Helpers of the database tests: the connection parameters of the fixture's
// database, a runner bound to it, golden files and small query helpers.
#include "data/connection.h"
#include "data/sql_runner.h"
#include "data/table_optimize.h"
#include "tests/support/sql_exec.h"

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace corvane::test {

inline ConnectionParams paramsFor(const QString& socketPath, const QString& database)
{
    ConnectionParams p;
    p.privateServer = true;
    p.socketPath = socketPath;
    p.user = QStringLiteral("root");
    p.database = database;
    return p;
}

// The fixture's connections for a runner or a worker: the main connection
// by its name and the parameters workers connect with (a test may change
// either while it runs).
struct TestConnections final : DataConnections {
    QString mainName;
    ConnectionParams params;

    TestConnections() = default;
    TestConnections(QString main, ConnectionParams workers) : mainName(std::move(main)), params(std::move(workers)) {}
    QSqlDatabase database() const override { return NamedConnection(mainName).database(); }
    ConnectionParams connection() override { return params; }
};

// The table lines of a compaction run, collected.
struct OptimizeLines final : OptimizeWatch {
    QStringList lines;
    void tableLine(const QString& line) override { lines << line; }
};

// A golden file compiled into the test program (tests/data/golden/).
inline QByteArray golden(const QString& name)
{
    QFile f(QStringLiteral(":/golden/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The first column of every row of `sql`, as text ("\N" for NULL).
inline QStringList column(QSqlDatabase db, const QString& sql)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return out;
    }
    while (q.next())
        out << (q.value(0).isNull() ? QStringLiteral("\\N") : q.value(0).toString());
    return out;
}

// Every row of `sql` as tab-separated text, "\N" for NULL.
inline QStringList rows(QSqlDatabase db, const QString& sql)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return out;
    }
    const int n = q.record().count();
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < n; ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("\\N") : q.value(i).toString());
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

inline qint64 scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return -1;
    }
    return q.value(0).toLongLong();
}

}  // namespace corvane::test
