// One bound statement: values of any text reach the table as they are, the
// new row's id and the rows changed come back, and a failure keeps the
// server's error number.
#include "data/bound_statement.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Runs execBound on a small table and checks what BoundResult reports: the new id and the affected
// rows on success, the server's number and text on failure. One form takes the connection, the
// other the caller's own query, whose rows can then be read after the call. The table is made anew
// in SetUp, so ids start at 1, and its UNIQUE note column provides the duplicate key case.
class BoundStatementTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        execOk(db(), QStringLiteral("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, note VARCHAR(40) UNIQUE)"));
    }
};

TEST_F(BoundStatementTest, ValuesGoInAsTheyAreAndTheIdAndCountComeBack)
{
    const QString nasty = QStringLiteral("O'Brien\"; DROP TABLE t; -- ъ\\");
    const BoundResult first = execBound(db(), QStringLiteral("INSERT INTO t (note) VALUES (?)"), {nasty});
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.insertId, 1);
    EXPECT_EQ(first.affected, 1);
    const BoundResult second = execBound(db(), QStringLiteral("INSERT INTO t (note) VALUES (?)"), {QStringLiteral("b")});
    EXPECT_EQ(second.insertId, 2);

    QSqlQuery q(db());
    const BoundResult read = execBound(q, QStringLiteral("SELECT note FROM t WHERE id=?"), {first.insertId});
    ASSERT_TRUE(read.ok);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), nasty);

    // Both rows have an id of at least 1 and both notes grow by an x, so both count as changed.
    const BoundResult changed = execBound(db(), QStringLiteral("UPDATE t SET note=CONCAT(note, 'x') WHERE id>=?"), {1});
    EXPECT_EQ(changed.affected, 2);
}

TEST_F(BoundStatementTest, AFailureKeepsTheServersErrorNumber)
{
    // This row has to be there first: the first case below inserts the same 'a' again and runs
    // into the UNIQUE key, while the other two fail without it.
    ASSERT_TRUE(execBound(db(), QStringLiteral("INSERT INTO t (note) VALUES (?)"), {QStringLiteral("a")}).ok);
    const struct {
        const char* sql;
        const char* code;
    } cases[] = {
        {"INSERT INTO t (note) VALUES (?)", "1062"},    // duplicate key
        {"INSERT INTO nowhere (note) VALUES (?)", "1146"},  // no such table
        {"INSERT INTO t (note) VALUES (?", "1064"},      // syntax
    };
    for (const auto& c : cases) {
        const BoundResult r = execBound(db(), QString::fromLatin1(c.sql), {QStringLiteral("a")});
        EXPECT_FALSE(r.ok) << c.sql;
        EXPECT_EQ(r.nativeCode, QLatin1String(c.code)) << c.sql << ": " << r.error.toStdString();
        EXPECT_FALSE(r.error.isEmpty()) << c.sql;
    }
}

}  // namespace
}  // namespace corvane::test
