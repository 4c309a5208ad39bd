// The private server's grant made on a connection of its own: the password
// arrives as given, however it is written, and no connection stays open.
#include "data/private_server_grant.h"
#include "tests/support/private_server_fixture.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::DatabaseTest;

class PrivateServerGrantTest : public DatabaseTest {
protected:
    int value(const QString& sql, const QString& bound = QString())
    {
        QSqlQuery q(db());
        q.prepare(sql);
        // Binds a value only when the text has a placeholder. A null QString would be bound as SQL
        // NULL, so it is turned into an empty string first.
        if (sql.contains(QLatin1Char('?')))
            q.addBindValue(bound.isNull() ? QStringLiteral("") : bound);
        EXPECT_TRUE(q.exec() && q.next()) << sql.toStdString();
        return q.value(0).toInt();
    }
};

TEST_F(PrivateServerGrantTest, ThePasswordArrivesAsGivenAndNoConnectionStays)
{
    // Counted before the first grant, to compare with the count at the end. The server's own
    // daemon threads are left out because they are not client connections.
    const int connections = value(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                                 "WHERE COMMAND <> 'Daemon'"));
    // An empty password, one full of quoting characters and SQL, and one outside Latin letters.
    for (const QString& password : {QStringLiteral(""), QStringLiteral("a\"b'c\\d; DROP DATABASE x"),
                                    QStringLiteral("пароль")}) {
        QString error;
        ASSERT_TRUE(grantPrivateServerAccess(socketPath(), password, &error)) << error.toStdString();
        // The server hashes the bound password itself, so a match shows that the grant stored
        // exactly this text.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'root' AND Host = '%' "
                                       "AND JSON_VALUE(Priv, '$.authentication_string') = PASSWORD(?)"),
                        password),
                  1)
            << password.toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE COMMAND <> 'Daemon'")),
              connections);
    // Accounts belong to the whole server, not to the test's database, so this one is removed by
    // hand.
    QSqlQuery(db()).exec(QStringLiteral("DROP USER root@'%'"));
}

TEST_F(PrivateServerGrantTest, NoServerIsAFailureWithItsReason)
{
    QString error;
    EXPECT_FALSE(grantPrivateServerAccess(socketPath() + QStringLiteral(".none"), QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace corvane
