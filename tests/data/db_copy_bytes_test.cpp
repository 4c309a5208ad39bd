// The bytes of a database copy: older copies and the restore read the file
// as it has always been written, so a database of awkward values must come
// out exactly as in the kept file; a table large enough to take many reads
// comes out whole and in id order; stopping and a lost link leave no file.
#include "data/db_backup.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane::test {
namespace CORVANE_TU {

// An unreadable file gives an empty array, the same as an empty file, so callers compare with
// content that is not empty. Opening without the Text flag keeps the \r\n endings as they are on
// disk.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The helpers use ASSERT macros, which only return from the helper itself. Tests therefore call
// them through ASSERT_NO_FATAL_FAILURE, or they would go on after a failed insert.
class DbCopyBytesTest : public DatabaseTest {
protected:
    // Binds `values` into `sql` and runs it.
    void insert(const QString& sql, const QVariantList& values)
    {
        // Values are bound by position, so their order must follow the question marks. Binding
        // also spares the test from escaping the quotes, backslashes and NUL characters itself.
        QSqlQuery q(db());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Rows `from`..`to` of "many": their id, a number, a text of `width`
    // characters or NULL every third row.
    void fillMany(int from, int to, int width)
    {
        // IF NOT EXISTS lets a test call this twice with different ranges, which is how the rows
        // get stored out of id order.
        execOk(db(), "CREATE TABLE IF NOT EXISTS many (id INT AUTO_INCREMENT PRIMARY KEY, n INT, s VARCHAR(250)) "
                     "ENGINE=MyISAM");
        // seq_1_to_1000 and the like are virtual tables of MariaDB's Sequence engine, so one
        // statement makes all the rows. With width 2, id 4 gets n = 28 and s = 'r4xx', while id 3
        // gets NULL. The space after each modulo sign matters: arg() would take "%3" for a place
        // marker.
        execOk(db(), QStringLiteral("INSERT INTO many SELECT seq, seq * 7 % 1000, "
                                    "IF(seq % 3 = 0, NULL, CONCAT('r', seq, REPEAT('x', %1))) FROM seq_%2_to_%3")
                         .arg(width)
                         .arg(from)
                         .arg(to));
    }
    // Repeats the formulas of fillMany on the client side, so the two must change together. Id 4
    // with width 2 gives "INSERT INTO many (id, n, s) VALUES (4, 28, 'r4xx');" and \r\n.
    QByteArray manyLine(int id, int width)
    {
        const QByteArray s = id % 3 == 0 ? QByteArray("NULL")
                                         : "'r" + QByteArray::number(id) + QByteArray(width, 'x') + '\'';
        return "INSERT INTO many (id, n, s) VALUES (" + QByteArray::number(id) + ", "
            + QByteArray::number(id * 7 % 1000) + ", " + s + ");\r\n";
    }
    // Ends the link of the connection reading "many".
    void killReader()
    {
        // This query's own text also matches the LIKE pattern, so its connection has to be
        // excluded or it would be found and killed too. The reading statement must still be
        // running at this moment, hence the call from inside the progress callback.
        const QStringList ids = column(db(), "SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> "
                                             "CONNECTION_ID() AND INFO LIKE 'SELECT%FROM `many`%'");
        ASSERT_FALSE(ids.isEmpty()) << "no reading statement seen";
        for (const QString& id : ids)
            ASSERT_TRUE(execOnServer("KILL CONNECTION " + QString::number(id.toLongLong())));
    }
    // Each test gets a new fixture and so a new directory, removed with its files at the end. That
    // is why the tests can expect an exact list of files in it.
    QTemporaryDir dir;
};

TEST_F(DbCopyBytesTest, AwkwardValuesAreWrittenAsTheKeptCopy)
{
    QSqlDatabase c = db();
    // Rows stored out of id order, with a hole refilled.
    execOk(c, "CREATE TABLE texts (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(60), note TEXT, code CHAR(4), "
              "`group` VARCHAR(10), `my col` VARCHAR(5)) ENGINE=MyISAM");
    // `group` is a reserved word and `my col` has a space, so both names are valid only in
    // backquotes.
    const QString text = "INSERT INTO texts (id, name, note, code, `group`, `my col`) VALUES (?, ?, ?, ?, ?, ?)";
    // A null QVariant with a type binds as NULL, while "" binds as an empty string. Rows 5 and 9
    // below hold the two cases side by side.
    const QVariant null(QMetaType::fromType<QString>());
    // Between them the rows hold quotes, backslashes, line ends, a tab, LIKE wildcards, Cyrillic,
    // and an emoji that takes four bytes in UTF-8. The NUL is added as a QChar because a plain
    // literal would end there.
    const QList<QVariantList> texts = {
        {7, "it's", "a\\b", "q'", "g", "x"},
        {3, QString::fromUtf8("Склад «Восток» №5"), QString::fromUtf8("ёЁ"), QString::fromUtf8("Юг"), null, ""},
        {12, "two\r\nlines", QString("nul") + QChar(0) + "here", "\\", "tab\there", null},
        {5, null, null, null, null, null},
        {9, "", "", "", "", ""},
        {1, QString::fromUtf8("не в cp1251: ✓ 😀"), QString::fromUtf8("€ ‰ “”"), "%_", "''", "\\'"},
    };
    for (const QVariantList& row : texts)
        ASSERT_NO_FATAL_FAILURE(insert(text, row));
    execOk(c, "DELETE FROM texts WHERE id = 3");
    ASSERT_NO_FATAL_FAILURE(insert(text, {4, QString::fromUtf8("в дыре"), null, null, null, null}));

    execOk(c, "CREATE TABLE numbers (id BIGINT PRIMARY KEY, flag TINYINT(1), small TINYINT, n INT, big BIGINT, "
              "f FLOAT, d DOUBLE, money DECIMAL(10,3), u INT UNSIGNED) ENGINE=MyISAM");
    // Integer columns get their lowest and highest values. Flags 2 and -1 show that TINYINT(1)
    // holds more than 0 and 1, and 0.30000000000000004 needs all 17 digits to differ from 0.3.
    execOk(c, "INSERT INTO numbers VALUES "
              "(1, 0, -128, -2147483648, -9223372036854775808, 0.1, 0.30000000000000004, -12.345, 4294967295), "
              "(2, 1, 127, 0, 9223372036854775807, -1e-7, 1e30, 0, 0), "
              "(3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
              "(4, -1, 5, 42, 1, 3.4028234e38, -0.0, 1234567.891, 7), "
              "(5, NULL, 0, 1, -1, 55.751234, 37.61742311111111, 0.5, 1)");

    // ts is declared NULL explicitly, since a TIMESTAMP without it may turn a stored NULL into the
    // current time.
    execOk(c, "CREATE TABLE times (id INT PRIMARY KEY, d DATE, t TIME, dt DATETIME, ts TIMESTAMP NULL, "
              "dt3 DATETIME(3)) ENGINE=MyISAM");
    // Several values have no counterpart in Qt's date and time types: the zero dates, and the
    // times -838:59:59 and 123:04:05, which lie outside one day.
    execOk(c, "INSERT INTO times VALUES "
              "(1, '2012-03-05', '10:05:03', '2012-03-05 10:05:03', '2026-12-10 09:05:03', '2012-03-05 10:05:03.250'), "
              "(2, '0000-00-00', '00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00'), "
              "(3, NULL, NULL, NULL, NULL, NULL), "
              "(4, '0099-01-02', '-838:59:59', '2026-12-31 23:59:59', '1970-01-01 00:00:01', '1000-01-01 00:00:00.001'), "
              "(5, '2026-12-10', '123:04:05', '2026-02-28 00:00:00', NULL, NULL)");

    execOk(c, "CREATE TABLE blobs (id INT PRIMARY KEY, b LONGBLOB, vb VARBINARY(8)) ENGINE=MyISAM");
    // Holds each byte value from 0 to 255 once, so every byte that needs escaping is among them.
    QByteArray every;
    for (int i = 0; i < 256; ++i)
        every += char(i);
    const QVariant noBytes(QMetaType::fromType<QByteArray>());
    // The length 5 is given because the data starts with a NUL byte; without it the array would
    // come out empty.
    ASSERT_NO_FATAL_FAILURE(insert("INSERT INTO blobs VALUES (?, ?, ?)", {1, every, QByteArray("\0'\\\r\n", 5)}));
    // Rows 2 and 3 swap an empty value and NULL between the two binary columns, so mixing them up
    // shows in either type.
    ASSERT_NO_FATAL_FAILURE(insert("INSERT INTO blobs VALUES (?, ?, ?)", {2, QByteArray(""), noBytes}));
    ASSERT_NO_FATAL_FAILURE(insert("INSERT INTO blobs VALUES (?, ?, ?)", {3, noBytes, QByteArray("")}));

    execOk(c, "CREATE TABLE others (id INT PRIMARY KEY, e ENUM('a', 'b''c'), y YEAR, bits BIT(8)) ENGINE=MyISAM");
    // The bits 00100111 are 39, the code of the apostrophe, so this value taken as a raw character
    // would be a quote. The enum value b'c' carries a quote of its own.
    execOk(c, "INSERT INTO others VALUES (1, 'a', 2026, b'00100111'), (2, 'b''c', NULL, b'0'), "
              "(3, NULL, 1901, NULL)");

    execOk(c, "CREATE TABLE empty_one (id INT AUTO_INCREMENT PRIMARY KEY, s VARCHAR(5)) ENGINE=MyISAM");
    execOk(c, "CREATE TABLE only_id (id INT AUTO_INCREMENT PRIMARY KEY) ENGINE=MyISAM");
    execOk(c, "INSERT INTO only_id VALUES (1), (2)");
    // No id: the lines follow the table's own order.
    execOk(c, "CREATE TABLE no_id (n INT, s VARCHAR(10)) ENGINE=MyISAM");
    execOk(c, "INSERT INTO no_id VALUES (3, 'c'), (1, NULL), (2, 'b')");
    execOk(c, "CREATE VIEW texts_view AS SELECT id, name FROM texts");

    const QString path = dir.filePath("copy.sql");
    const BackupResult made = backupDatabase(c, path, false);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    // The eight are the base tables, with the empty one counted and the view texts_view left out.
    EXPECT_EQ(made.tables, 8);
    // The terms follow the order of creation: texts, numbers, times, blobs, others, only_id,
    // no_id. empty_one adds nothing, and texts still has 6 after one delete and one insert.
    EXPECT_EQ(made.rows, 6 + 5 + 5 + 3 + 3 + 2 + 3);
    const QByteArray bytes = readAll(path);
    const QByteArray kept = golden("db_copy_awkward.sql");
    // Without this check a missing kept file and an empty copy could compare as equal.
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(bytes, kept);
}

TEST_F(DbCopyBytesTest, ALargeTableComesOutWholeInIdOrderWithItsProgress)
{
    QSqlDatabase c = db();
    constexpr int kRows = 120000;
    constexpr int kWidth = 30;
    // Rows stored out of id order: the first ones last.
    ASSERT_NO_FATAL_FAILURE(fillMany(1001, kRows, kWidth));
    ASSERT_NO_FATAL_FAILURE(fillMany(1, 1000, kWidth));
    // Ignoring the primary key makes the server scan the table in stored order. If id 1 came first
    // here, the id order checked below would prove nothing about sorting.
    ASSERT_EQ(column(db(), "SELECT id FROM many IGNORE INDEX (PRIMARY) LIMIT 1"), QStringList{"1001"}) << "the table keeps its rows in id order after all";

    QVector<qint64> seen;
    qint64 total = -1;
    BackupProgress progress;
    // Returning true lets the copy go on; returning false stops it, as
    // StoppingMidCopyLeavesTheEarlierFile shows.
    progress.rows = [&](qint64 done, qint64 all) {
        seen << done;
        total = all;
        return true;
    };
    const QString path = dir.filePath("copy.sql");
    const BackupResult made = backupDatabase(c, path, false, progress);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    EXPECT_EQ(made.rows, kRows);
    EXPECT_EQ(total, kRows);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), kRows);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // One call per 500 rows makes at least 120000 / 500 = 240 calls.
    EXPECT_GE(seen.size(), kRows / 500) << "progress told along the way";

    QByteArray expected = "-- table many\r\n";
    for (int id = 1; id <= kRows; ++id)
        expected += manyLine(id, kWidth);
    const QByteArray bytes = readAll(path);
    EXPECT_EQ(bytes.size(), expected.size());
    // EXPECT_TRUE is used instead of EXPECT_EQ so that a failure prints one offset and not
    // megabytes of text. The mismatch call takes both ends, so files of different length are
    // handled.
    EXPECT_TRUE(bytes == expected) << "first difference at byte "
                                   << std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end())
                                              .first
                                          - bytes.begin();
}

TEST_F(DbCopyBytesTest, LongRowsComeOutWholeWithTheProgressEveryFiveHundredRows)
{
    QSqlDatabase c = db();
    execOk(c, "CREATE TABLE wide (id INT PRIMARY KEY, t MEDIUMTEXT) ENGINE=MyISAM");
    execOk(c, "INSERT INTO wide SELECT seq, CONCAT(seq, REPEAT('y', 3000)) FROM seq_1_to_1200");
    QVector<qint64> seen;
    BackupProgress progress;
    progress.rows = [&](qint64 done, qint64) {
        seen << done;
        return true;
    };
    const QString path = dir.filePath("copy.sql");
    const BackupResult made = backupDatabase(c, path, false, progress);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    // 1200 is not a multiple of 500, so the last entry shows that the final count is reported
    // apart from the regular steps.
    EXPECT_EQ(seen, (QVector<qint64>{0, 500, 1000, 1200}));
    QByteArray expected = "-- table wide\r\n";
    for (int id = 1; id <= 1200; ++id)
        expected += "INSERT INTO wide (id, t) VALUES (" + QByteArray::number(id) + ", '" + QByteArray::number(id)
            + QByteArray(3000, 'y') + "');\r\n";
    EXPECT_TRUE(readAll(path) == expected);
}

// An earlier copy of the same name, which a failed copy must leave alone.
void writeEarlier(const QString& path)
{
    // The file is flushed and closed when f goes out of scope, before the copy starts.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier copy\r\n");
}

TEST_F(DbCopyBytesTest, StoppingMidCopyLeavesTheEarlierFile)
{
    QSqlDatabase c = db();
    ASSERT_NO_FATAL_FAILURE(fillMany(1, 50000, 30));
    const QString path = dir.filePath("copy.sql");
    ASSERT_NO_FATAL_FAILURE(writeEarlier(path));
    qint64 last = -1;
    int callsAfterStop = 0;
    BackupProgress progress;
    progress.rows = [&](qint64 done, qint64) {
        // Tested before last is updated, so the call that brings 2000 is not counted itself, but
        // any call after it is.
        if (last >= 2000)
            ++callsAfterStop;
        last = done;
        return done < 2000;
    };
    const BackupResult made = backupDatabase(c, path, false, progress);
    EXPECT_FALSE(made.ok);
    EXPECT_EQ(made.error, QStringLiteral("таблица many: прервано"));
    // Exactly 2000 can be expected because the progress moves in steps of 500.
    EXPECT_EQ(last, 2000);
    EXPECT_EQ(callsAfterStop, 0) << "no progress after the stop";
    EXPECT_EQ(readAll(path), "earlier copy\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"copy.sql"}) << "a half file left";

    // The connection is still usable for the next copy.
    const BackupResult again = backupDatabase(c, path, false);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.rows, 50000);
}

TEST_F(DbCopyBytesTest, ALinkLostMidCopyIsAnErrorAndLeavesTheEarlierFile)
{
    QSqlDatabase c = db();
    // Rows wide enough that the server is still sending when the link goes.
    ASSERT_NO_FATAL_FAILURE(fillMany(1, 100000, 200));
    const QString path = dir.filePath("copy.sql");
    ASSERT_NO_FATAL_FAILURE(writeEarlier(path));
    bool killed = false;
    BackupProgress progress;
    progress.rows = [&](qint64 done, qint64) {
        // The flag limits the kill to one time. Waiting for 1000 rows makes sure the read is
        // already under way.
        if (!killed && done >= 1000) {
            killed = true;
            killReader();
        }
        // Always true, so a failed copy must come from the lost link and not from a stop asked for
        // here.
        return true;
    };
    const BackupResult made = backupDatabase(c, path, false, progress);
    EXPECT_TRUE(killed);
    EXPECT_FALSE(made.ok) << "a short file told as a copy";
    EXPECT_FALSE(made.error.isEmpty());
    // Only the table prefix is compared, as the rest of the message depends on how the loss is
    // reported.
    EXPECT_TRUE(made.error.startsWith("таблица many: ")) << made.error.toStdString();
    EXPECT_LT(made.rows, 100000);
    EXPECT_EQ(readAll(path), "earlier copy\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"copy.sql"}) << "a half file left";
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
