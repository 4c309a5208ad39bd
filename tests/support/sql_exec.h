#pragma once
// Runs a statement a test needs to succeed (its set-up rows, a change it
// makes behind the program's back) and fails the test with the statement
// and the database's message when it does not.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

namespace corvane::test {

// Call under ASSERT_NO_FATAL_FAILURE where the rest of the test needs it.
inline void execOk(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

}  // namespace corvane::test
