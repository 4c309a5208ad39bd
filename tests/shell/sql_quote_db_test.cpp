// sqlQuote against the real server: hostile texts are stored and found as
// they are, and nothing in them runs as SQL.
#include "shell/strings.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"
#include "tests/support/private_server_fixture.h"

namespace corvane {
namespace CORVANE_TU {

// Sends each value through sqlQuote twice on a live table, in an INSERT and then in a WHERE, so
// the quoted text has to survive storage as well as comparison. DatabaseTest supplies the
// connection through db().
class SqlQuoteOnServer : public test::DatabaseTest {};

TEST_F(SqlQuoteOnServer, HostileTextsAreStoredAndFoundUnchanged)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, "
                                      "name TEXT) ENGINE=MyISAM DEFAULT CHARSET=cp1251")))
        << q.lastError().text().toStdString();
    const QString values[] = {
        QStringLiteral("Группа 1"),
        QStringLiteral("\" OR 1=1 -- "),
        QStringLiteral("x\"); DROP TABLE t; -- "),
        QStringLiteral("'; DROP TABLE t; --"),
        QStringLiteral("\\\" OR \"1\"=\"1"),
        QStringLiteral("a\\"),
        QStringLiteral("\\"),
        QStringLiteral("\"\""),
        QString(QChar(0)) + QStringLiteral("after nul"),
        QStringLiteral("ctrl-z \x1A end"),
        QStringLiteral("line\r\nbreak"),
        QStringLiteral("\\'\\\"\\\\\\0\\n"),
        QString(),
    };
    for (const QString& v : values) {
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t (name) VALUES (%1)").arg(sqlQuote(v))))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM t WHERE name=%1").arg(sqlQuote(v))))
            << q.lastError().text().toStdString();
        // An empty text must be quoted as '' here: with NULL the comparison name=NULL matches no
        // row and next() fails.
        ASSERT_TRUE(q.next()) << v.toStdString();
        EXPECT_EQ(q.value(0).toString(), v);
        // Works only while the values differ from each other, so a new one must not equal an
        // earlier one under the column's collation.
        EXPECT_FALSE(q.next()) << "more than one row for " << v.toStdString();
    }
    // The count shows that the table survived the DROP texts and that each INSERT added exactly
    // one row.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM t")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), static_cast<int>(std::size(values)));
}

}  // namespace
}  // namespace corvane
