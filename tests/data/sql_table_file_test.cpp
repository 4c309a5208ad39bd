// The SQL table file: the lines an export writes, and values that come back
// unchanged through an export and a load into another database.
#include "data/sql_file_run.h"
#include "data/sql_names.h"
#include "data/sql_table_file.h"
#include "shell/cp1251.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/test_caps.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Turns a table into SQL text and back, comparing either the exact bytes or the rows that come
// out. One helper exports into a memory buffer, and its counterpart runs such bytes against a
// database chosen by name. Exported text is cp1251, each row is one INSERT ending in CR LF, and a
// value that cp1251 cannot hold is written as hex. Round-trip tests load into a second database,
// whose name the fixture remembers so that it can be dropped afterwards. Smaller tests cover the
// text helpers, bad or cut input and the session's time zone.
QByteArray exportBytes(QSqlDatabase db, const QString& table, bool withId, TableExportResult* result = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const TableExportResult r = writeTableLines(db, table, withId, buffer);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    if (result)
        *result = r;
    return buffer.data();
}

// The exported lines name their table without a database, so dbName decides where the rows go,
// whatever database the connection currently uses. The data is set before the buffer is opened,
// because QBuffer ignores setData while it is open.
SqlRunResult load(QSqlDatabase db, const QByteArray& bytes, const QString& dbName)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return runSqlLines(db, buffer, dbName);
}

class SqlTableFileTest : public DatabaseTest {
protected:
    void TearDown() override
    {
        // other_ stays empty unless the test asked for a second database, so most tests skip this.
        // It comes before the base class takes its own part down.
        if (!other_.isEmpty())
            execOnServer(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(other_));
        DatabaseTest::TearDown();
    }
    // A second database of the private server.
    QString otherDatabase()
    {
        // The name is stored before the database is created, so TearDown tries to drop it even if
        // the creation failed halfway; IF EXISTS covers the case where nothing was made. The name
        // is fixed per test, so a second call in the same test would fail on CREATE.
        other_ = dbName() + QStringLiteral("_b");
        QString error;
        EXPECT_TRUE(execOnServer(QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET cp1251").arg(other_),
                                 &error))
            << error.toStdString();
        return other_;
    }
    QString other_;
};

TEST_F(SqlTableFileTest, WritesOneInsertPerRowWithoutIdByColumnKind)
{
    execOk(db(), "CREATE TABLE t (id BIGINT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), photo LONGBLOB) "
                 "ENGINE=MyISAM DEFAULT CHARSET=cp1251");
    execOk(db(), "INSERT INTO t (name, photo) VALUES ('x', 0x0A1B), ('x', NULL)");
    // With ids left out, the two rows differ just in the photo: bytes go as an unquoted hex
    // literal, and a missing photo as the bare word NULL.
    EXPECT_EQ(exportBytes(db(), "t", false),
              QByteArray("INSERT INTO t (name, photo) VALUES ('x', 0x0A1B);\r\n"
                         "INSERT INTO t (name, photo) VALUES ('x', NULL);\r\n"));

    // One column for each kind of value, so that a single row shows how every one of these types
    // is written.
    execOk(db(), "CREATE TABLE k (id INT AUTO_INCREMENT PRIMARY KEY, d DATE, dt DATETIME, tm TIME, "
                 "flag TINYINT(1), n INT, f DOUBLE, s TEXT) ENGINE=MyISAM DEFAULT CHARSET=cp1251");
    execOk(db(), "INSERT INTO k VALUES (7, '2012-03-05', '2012-03-05 09:05:03', '09:05:03', 1, -12, 2.5, "
                 "'Привет'), (8, NULL, NULL, NULL, 0, NULL, NULL, NULL)");
    const QByteArray withId = exportBytes(db(), "k", true);
    // Month and day lose their leading zeros ('2012-3-5') while the time keeps its own
    // ('09:05:03'). The TINYINT(1) column comes out as True or False, and the Russian word as six
    // cp1251 bytes, one per letter. In the second row the flag holds 0 rather than NULL, hence
    // False among the NULLs.
    EXPECT_EQ(withId,
              QByteArray("INSERT INTO k (id, d, dt, tm, flag, n, f, s) VALUES (7, '2012-3-5', "
                         "'2012-3-5 09:05:03', '09:05:03', True, -12, 2.5, '")
                  + QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") + "');\r\n"
                  + "INSERT INTO k (id, d, dt, tm, flag, n, f, s) VALUES (8, NULL, NULL, NULL, False, NULL, NULL, "
                    "NULL);\r\n");
}

TEST_F(SqlTableFileTest, ValueTextsByKind)
{
    // A value as the writer reads it (a text: its stored bytes in the
    // column's character set) and its line text; `exact` false where it
    // cannot be written so that it reads back the same.
    struct Case {
        const char* value;  // nullptr: NULL
        // The length is given apart from the pointer because some values contain a zero byte,
        // where a C string would end.
        qsizetype size;
        SqlColumnKind kind;
        // nullptr for columns without a character set, which gives an empty QByteArray in the
        // column description.
        const char* charset;
        QByteArray text;
        bool exact = true;
    };
    using K = SqlColumnKind;
    // Text ends up either quoted in cp1251 or, as a whole, in hex behind its character set; the
    // two are never mixed within a value. In the seven bytes 78 20 D0 96 20 C3 A9 the Cyrillic
    // letter would fit cp1251 but the é does not, so all seven go in hex. Broken UTF-8 such as 61
    // D0, whose last byte starts an unfinished character, takes the same way. A Boolean of 5 stays
    // a number, because True would read back as 1.
    const Case cases[] = {
        {"it's", 4, K::Text, "utf8mb4", "'it''s'"},
        {"a\\", 2, K::Text, "utf8mb4", "'a\\\\'"},
        {"a\r\nb", 4, K::Text, "utf8mb4", "'a\\r\\nb'"},
        {"\0", 1, K::Text, "utf8mb4", "'\\0'"},
        {"\xd0\x81\xd0\xb6 \xc2\xab\xe2\x84\x96\xc2\xbb", 12, K::Text, "utf8mb4", "'\xa8\xe6 \xab\xb9\xbb'"},
        {"ab'cd\\ef\ngh", 11, K::Text, "utf8mb3", "'ab''cd\\\\ef\\ngh'"},
        {"\xd0\x9f\xd1\x80\xd0\xb8 'x'", 10, K::Text, "utf8mb4", "'\xcf\xf0\xe8 ''x'''"},
        // What cp1251 cannot hold goes whole, in hex, with its character set.
        {"\xe4\xb8\xad\xf0\x9f\x98\x80", 7, K::Text, "utf8mb4", "_utf8mb4 0xE4B8ADF09F9880"},
        {"x \xd0\x96 \xc3\xa9", 7, K::Text, "utf8mb4", "_utf8mb4 0x7820D09620C3A9"},
        {"a\xd0", 2, K::Text, "utf8mb4", "_utf8mb4 0x61D0"},
        {"\xc0\x80", 2, K::Text, "utf8mb4", "_utf8mb4 0xC080"},  // not the shortest form
        {nullptr, 0, K::Text, "utf8mb4", "NULL"},
        {"", 0, K::Text, "utf8mb4", "''"},
        {"\xa8'", 2, K::Text, "cp1251", "'\xa8'''"},
        {"\xcf\xf0\xe8 \\x\r", 7, K::Text, "cp1251", "'\xcf\xf0\xe8 \\\\x\\r'"},
        {"\x98\xc0", 2, K::Text, "cp1251", "_cp1251 0x98C0"},
        {"caf\xe9", 4, K::Text, "latin1", "_latin1 0x636166E9"},
        {"plain 'x'", 9, K::Text, "latin1", "'plain ''x'''"},
        {"\x00\x41", 2, K::Text, "utf16", "_utf16 0x0041"},
        {"", 0, K::Text, "ucs2", "''"},
        {"\xd0\xbe\xd0\xb4\xd0\xb8\xd0\xbd", 8, K::Other, "utf8mb4", "'\xee\xe4\xe8\xed'"},  // an ENUM
        {"12.50", 5, K::Other, nullptr, "'12.50'"},
        {"\x05\xff", 2, K::Other, nullptr, "0x05FF"},  // a BIT(16)
        {"0.30000000000000004", 19, K::Float, nullptr, "0.30000000000000004"},
        {"1e300", 5, K::Float, nullptr, "1e+300"},
        {"junk", 4, K::Float, nullptr, "NULL", false},
        {"junk", 4, K::Integer, nullptr, "NULL", false},
        {"-", 1, K::Integer, nullptr, "NULL", false},
        {"18446744073709551615", 20, K::Integer, nullptr, "18446744073709551615"},
        {"0", 1, K::Boolean, nullptr, "False"},
        {"1", 1, K::Boolean, nullptr, "True"},
        {"5", 1, K::Boolean, nullptr, "5"},
        {"2012-03-05", 10, K::Date, nullptr, "'2012-3-5'"},
        {"0000-00-00", 10, K::Date, nullptr, "'0000-0-0'"},
        {"0012-11-02", 10, K::Date, nullptr, "'0012-11-2'"},
        {"garbage", 7, K::Date, nullptr, "NULL", false},
        {"2012-03-05 10:05:03", 19, K::DateTime, nullptr, "'2012-3-5 10:05:03'"},
        {"2012-03-05", 10, K::DateTime, nullptr, "NULL", false},
        {"-838:59:59", 10, K::Time, nullptr, "'-838:59:59'"},
        {"", 0, K::Binary, nullptr, "''"},
        {"\x0a\x1b", 2, K::Binary, nullptr, "0x0A1B"},
        {nullptr, 0, K::Binary, nullptr, "NULL"},
    };
    for (const Case& c : cases) {
        // The buffer starts with a byte of its own, so a writer that replaced the contents instead
        // of appending would be caught.
        QByteArray out = "x";
        const SqlColumn column{QStringLiteral("c"), c.kind, false, QByteArray(c.charset)};
        // The result tells whether the value survives. Where it is false the text is still
        // written, as NULL, so the line remains a valid statement.
        EXPECT_EQ(appendSqlValue(out, c.value, c.size, column), c.exact) << c.text.toStdString();
        EXPECT_EQ(out, "x" + c.text) << c.text.toStdString();
    }
}

// The text the file holds as cp1251 is the text the server reads: its
// cp1251 is ours, byte for byte (the one unassigned byte goes in hex).
TEST_F(SqlTableFileTest, TheServersCp1251IsOurs)
{
    QStringList mine, parts;
    // Covers the 127 upper bytes that are left once 0x98 is skipped. Both sides are reduced to the
    // hex of the UTF-8 form: for 0xC0, the Cyrillic capital А, each must give D090.
    for (int b = 0x80; b < 0x100; ++b) {
        if (b == 0x98)
            continue;
        parts << QStringLiteral("HEX(CONVERT(_cp1251 0x%1 USING utf8mb4))").arg(b, 2, 16);
        mine << QString::fromLatin1(QString(cp1251Char(static_cast<unsigned char>(b))).toUtf8().toHex().toUpper());
    }
    // CONCAT_WS folds all conversions into one row with one string, so a single query compares the
    // whole table.
    const QStringList server = column(db(), "SELECT CONCAT_WS(' ', " + parts.join(", ") + ")");
    ASSERT_EQ(server.size(), 1);
    EXPECT_EQ(server[0].toStdString(), mine.join(' ').toStdString());
}

TEST_F(SqlTableFileTest, LinesFollowTheIdsWhereTheTableKeepsItsRowsInAnotherOrder)
{
    // Fixed-length rows: a new row takes the room of a deleted one, so the
    // table's own order is no longer that of the ids.
    execOk(db(), "CREATE TABLE o (id BIGINT AUTO_INCREMENT PRIMARY KEY, n INT) ENGINE=MyISAM");
    execOk(db(), "INSERT INTO o (id, n) VALUES (1, 1), (2, 2), (3, 3), (4, 4)");
    execOk(db(), "DELETE FROM o WHERE id IN (2, 3)");
    execOk(db(), "INSERT INTO o (id, n) VALUES (90, 90)");
    // Whichever gap each new row takes, both end up ahead of row 4 in the table, so reading it in
    // its own order cannot give 1, 4, 50, 90.
    execOk(db(), "INSERT INTO o (id, n) VALUES (50, 50)");
    // Guards the test itself: if the plain SELECT already came back sorted, the comparison below
    // would also pass for an export that never sorts.
    ASSERT_NE(column(db(), "SELECT id, n FROM o"), (QStringList{"1", "4", "50", "90"}))
        << "the rows are in id order already: the case shows nothing";
    EXPECT_EQ(exportBytes(db(), "o", true), QByteArray("INSERT INTO o (id, n) VALUES (1, 1);\r\n"
                                                       "INSERT INTO o (id, n) VALUES (4, 4);\r\n"
                                                       "INSERT INTO o (id, n) VALUES (50, 50);\r\n"
                                                       "INSERT INTO o (id, n) VALUES (90, 90);\r\n"));
}

TEST_F(SqlTableFileTest, AwkwardValuesComeBackByteExactInAnotherDatabase)
{
    // The placeholder takes the table name, plain or with a database in front, so both tables are
    // created from the same definition.
    const char* create = "CREATE TABLE %1 (id BIGINT AUTO_INCREMENT PRIMARY KEY, s VARCHAR(100), txt TEXT, "
                         "d DATE, dt DATETIME, ts TIMESTAMP NULL DEFAULT NULL, f DOUBLE, fl FLOAT, b LONGBLOB, "
                         "flag TINYINT(1), n BIGINT) ENGINE=MyISAM DEFAULT CHARSET=cp1251";
    execOk(db(), QString::fromLatin1(create).arg("t"));
    // Every possible byte value once, for the blob of the first row.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // The awkward cases are a quote, a trailing backslash, a line break, an embedded zero byte,
    // Cyrillic with signs, NULL, an empty string and a run of quoting characters. The zero byte
    // needs the explicit length of 10, and a QVariant built from a type alone is bound as NULL.
    const QVariantList strings = {QString("it's"), QString("a\\"), QString("line\r\nbreak"),
                                  QString::fromUtf8("nul\0inside", 10), QString::fromUtf8("Ёлки, «ёж» №5"),
                                  QVariant(QMetaType::fromType<QString>()), QString(""), QString("'\"`;--")};
    QSqlQuery q(db());
    ASSERT_TRUE(q.prepare("INSERT INTO t (s, txt, d, dt, ts, f, fl, b, flag, n) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < strings.size(); ++i) {
        q.addBindValue(strings[i]);
        // The TEXT column takes the next string and wraps round at the end, so each string passes
        // through both a VARCHAR and a TEXT column.
        q.addBindValue(strings[(i + 1) % strings.size()]);
        q.addBindValue(i % 2 ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString("2012-03-05")));
        q.addBindValue(i % 3 ? QVariant(QString("0000-00-00 00:00:00")) : QVariant(QString("1999-12-31 23:59:59")));
        q.addBindValue(i % 2 ? QVariant(QString("2026-12-10 09:05:03")) : QVariant(QMetaType::fromType<QString>()));
        // These doubles need their full precision: 0.1 + 0.2 is 0.30000000000000004, and a text
        // rounded to fewer digits would read back as a different number.
        q.addBindValue(i % 2 ? QVariant(0.1 + 0.2) : QVariant(i == 0 ? 1e300 : -1.0 / 3));
        q.addBindValue(0.1f * float(i));
        q.addBindValue(i == 0 ? QVariant(all) : i == 1 ? QVariant(QByteArray()) : QVariant(QMetaType::fromType<QByteArray>()));
        // The remainder gives NULL for 0, then 0 for 1 and 1 for 2, so the flag column sees all
        // three states.
        q.addBindValue(i % 3 == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(i % 3 - 1));
        // The third row holds the smallest 64-bit integer; from the fourth on, the products no
        // longer fit into 32 bits.
        q.addBindValue(i == 2 ? QVariant(std::numeric_limits<qint64>::min()) : QVariant(qint64(i) * 1000000007));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    execOk(db(), "INSERT INTO t (s) VALUES (NULL)");  // every column NULL

    const QByteArray file = exportBytes(db(), "t", true);
    // Eight strings and the all-NULL row make nine lines. The bare line feeds must come to the
    // same number, which holds only if the break inside a value was escaped.
    EXPECT_EQ(file.count("\r\n"), strings.size() + 1);
    EXPECT_EQ(file.count('\n'), strings.size() + 1) << "a value broke its line";

    const QString other = otherDatabase();
    execOk(db(), QString::fromLatin1(create).arg(quoteIdentifier(other) + ".t"));
    const SqlRunResult r = load(db(), file, other);
    EXPECT_TRUE(r.ok()) << r.describe().join('\n').toStdString();
    EXPECT_EQ(r.statements, strings.size() + 1);

    QStringList exact;
    {
        // Doubles compared by their bits.
        exact = column(db(), QString("SELECT CONCAT_WS('|', a.id, a.f <=> b.f, a.fl <=> b.fl, a.b <=> b.b, HEX(a.s) <=> HEX(b.s), "
                                     "HEX(a.txt) <=> HEX(b.txt), a.d <=> b.d, a.dt <=> b.dt, a.ts <=> b.ts, a.flag <=> b.flag, "
                                     "a.n <=> b.n, (a.f IS NULL) = (b.f IS NULL)) FROM %1.t a JOIN %2.t b USING (id) "
                                     "ORDER BY a.id")
                                 .arg(quoteIdentifier(dbName()), quoteIdentifier(other)));
    }
    ASSERT_EQ(exact.size(), strings.size() + 1);
    for (const QString& row : exact) {
        const QStringList f = row.split('|');
        // The id and eleven comparisons. CONCAT_WS skips NULL arguments, so a shorter row would
        // mean that a comparison gave no answer.
        EXPECT_EQ(f.size(), 12) << row.toStdString();
        for (int i = 1; i < f.size(); ++i)
            EXPECT_EQ(f[i], "1") << row.toStdString();
    }
    // The second export of the loaded table is the same file.
    QSqlDatabase second = db();
    // A copied QSqlDatabase is the same connection, so USE also switches db() to the other
    // database. That is why this step comes last.
    QSqlQuery use(second);
    ASSERT_TRUE(use.exec("USE " + quoteIdentifier(other)));
    EXPECT_EQ(exportBytes(second, "t", true), file);
}

TEST_F(SqlTableFileTest, TheMariadbClientLoadsAnExportedFileToTheSameBytes)
{
    const char* create = "CREATE TABLE %1 (id BIGINT AUTO_INCREMENT PRIMARY KEY, s TEXT, d DATE, f DOUBLE, "
                         "b BLOB, flag TINYINT(1)) ENGINE=MyISAM DEFAULT CHARSET=cp1251";
    execOk(db(), QString::fromLatin1(create).arg("t"));
    QSqlQuery q(db());
    ASSERT_TRUE(q.prepare("INSERT INTO t (s, d, f, b, flag) VALUES (?, ?, ?, ?, ?)"));
    const QVariantList texts = {QString("it's"), QString("a\\"), QString("x\r\ny"), QString::fromUtf8("\xd0\x81\xd0\xb6 \xc2\xab\xe2\x84\x96\xc2\xbb", 11),
                                QString::fromUtf8("n\0l", 3), QVariant(QMetaType::fromType<QString>())};
    for (int i = 0; i < texts.size(); ++i) {
        q.addBindValue(texts[i]);
        q.addBindValue(i % 2 ? QVariant(QString("0000-00-00")) : QVariant(QString("2012-03-05")));
        q.addBindValue(i % 2 ? 0.1 + 0.2 : 1e300);
        // Zero, line feed, carriage return, backslash, quote and 0xFF: bytes that would upset a
        // quoted string or a text conversion.
        q.addBindValue(QByteArray::fromHex("000A0D5C27FF"));
        q.addBindValue(i % 2);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("t.sql");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(exportBytes(db(), "t", true));
    // Closing flushes the file, so the client process finds all of it on disk.
    f.close();

    const QString other = otherDatabase();
    execOk(db(), QString::fromLatin1(create).arg(quoteIdentifier(other) + ".t"));
    QProcess client;
    client.setStandardInputFile(path);
    // --no-defaults keeps the machine's option files out of the run and has to be the first
    // option. The character set must match the cp1251 bytes in the file, and the database is named
    // here because the lines do not name one.
    client.start("mariadb", {"--no-defaults", "--socket=" + socketPath(), "--user=root",
                             "--default-character-set=cp1251", other});
    ASSERT_TRUE(client.waitForFinished(testCapMs(kHangCapMs)));
    // Reading a script, the client stops at the first failing statement and exits with an error
    // code, so 0 means that all lines were accepted.
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();

    // ISNULL(s) is listed on its own because CONCAT_WS would silently drop the HEX of a NULL.
    const QString fingerprint = "SELECT CONCAT_WS('|', id, HEX(s), ISNULL(s), d, HEX(f), HEX(b), flag) FROM %1.t ORDER BY id";
    const QStringList mine = column(db(), fingerprint.arg(quoteIdentifier(dbName())));
    EXPECT_EQ(mine.size(), texts.size());
    EXPECT_EQ(column(db(), fingerprint.arg(quoteIdentifier(other))), mine);
}

TEST_F(SqlTableFileTest, DatabaseGoesOnlyIntoInsertLinesKeepingTheirCase)
{
    struct Case {
        const char* line;
        const char* expected;
    };
    // The two words match in any letter case and are kept as typed, but they must be separated by
    // exactly one space: the line with two comes back unchanged. So do other statements and an
    // INSERT INTO with no table after it.
    const Case cases[] = {
        {"insert into bookmarks (b_name) VALUES ('a');", "insert into `fleet2`.bookmarks (b_name) VALUES ('a');"},
        {"INSERT INTO t (a) VALUES (1);", "INSERT INTO `fleet2`.t (a) VALUES (1);"},
        {"Insert Into t (a) VALUES (1);", "Insert Into `fleet2`.t (a) VALUES (1);"},
        {"INSERT  INTO t (a) VALUES (1);", "INSERT  INTO t (a) VALUES (1);"},
        {"DELETE FROM t;", "DELETE FROM t;"},
        {"INSERT INTO", "INSERT INTO"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withDatabasePrefix(QString::fromUtf8(c.line), "fleet2"), QString::fromUtf8(c.expected));
    // With no database given, the line stays as it is.
    EXPECT_EQ(withDatabasePrefix("insert into t (a) VALUES (1);", QString()), "insert into t (a) VALUES (1);");

    EXPECT_EQ(insertTargetTable("INSERT INTO bookmarks (b_name) VALUES ('a');"), "bookmarks");
    // A doubled backquote inside a quoted name stands for one, and the name may touch the opening
    // bracket.
    EXPECT_EQ(insertTargetTable("insert into `a``b`(x) VALUES (1);"), "a`b");
    // A table that already carries a database gives an empty answer, just like a line that is no
    // INSERT.
    EXPECT_EQ(insertTargetTable("INSERT INTO other.t (a) VALUES (1);"), "");
    EXPECT_EQ(insertTargetTable("DROP TABLE t;"), "");

    EXPECT_EQ(withSqlExtension("/x/bookmarks"), "/x/bookmarks.sql");
    EXPECT_EQ(withSqlExtension("/x/bookmarks.SQL"), "/x/bookmarks.SQL");
    // Only the very end of the name counts as the extension, and line by line above, its letter
    // case does not matter.
    EXPECT_EQ(withSqlExtension("/x/b.sql.txt"), "/x/b.sql.txt.sql");
}

TEST_F(SqlTableFileTest, OneBadLineAmongAThousandLoadsTheRestAndIsReported)
{
    execOk(db(), "CREATE TABLE b (id INT AUTO_INCREMENT PRIMARY KEY, b_name VARCHAR(20)) ENGINE=MyISAM");
    QByteArray file;
    for (int i = 1; i <= 1000; ++i) {
        if (i == 417)
            file += "INSERT INTO b (no_such_column) VALUES ('x');\r\n";
        else
            file += "INSERT INTO b (b_name) VALUES ('n" + QByteArray::number(i) + "');\r\n";
    }
    const SqlRunResult r = load(db(), file, dbName());
    EXPECT_EQ(r.lines, 1000);
    // A failed statement is counted as well: 1000 were run, one of them failed, and 999 rows are
    // in the table.
    EXPECT_EQ(r.statements, 1000);
    EXPECT_EQ(r.failed, 1);
    ASSERT_EQ(r.firstFailures.size(), 1);
    // Line numbers start at 1, matching the loop counter that placed the bad line.
    EXPECT_EQ(r.firstFailures[0].line, 417);
    EXPECT_TRUE(r.firstFailures[0].message.contains("no_such_column")) << r.firstFailures[0].message.toStdString();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(column(db(), "SELECT COUNT(*) FROM b"), QStringList{"999"});

    // A file cut short in its last line: that statement fails, nothing is called a success.
    const SqlRunResult cut = load(db(), "INSERT INTO b (b_name) VALUES ('a');\r\nINSERT INTO b (b_name) VALUES ('b", dbName());
    // The first statement is complete and runs; the second breaks off inside its string, so the
    // count is one.
    EXPECT_EQ(cut.failed, 1);

    // An empty file is a successful run of nothing, unlike an unfinished one.
    const SqlRunResult empty = load(db(), QByteArray(), dbName());
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.statements, 0);
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace CORVANE_TU {

TEST_F(SqlTableFileTest, TimestampsAreWrittenInTheTimeZoneOfTheSession)
{
    // The session's zone is kept so that it can be put back on the shared connection.
    const QStringList zone = column(db(), "SELECT @@session.time_zone");
    ASSERT_EQ(zone.size(), 1);
    execOk(db(), "CREATE TABLE z (id BIGINT AUTO_INCREMENT PRIMARY KEY, ts TIMESTAMP NULL DEFAULT NULL)");
    execOk(db(), "SET SESSION time_zone = '+03:00'");
    execOk(db(), "INSERT INTO z (ts) VALUES ('2026-12-10 09:05:03')");
    // The server stores a TIMESTAMP in UTC and converts it to the session's zone when it is read.
    // Exported under +03:00 the row must show 09:05:03 again; read in UTC it would be 06:05:03.
    const QByteArray file = exportBytes(db(), "z", false);
    execOk(db(), "SET SESSION time_zone = '" + zone[0] + "'");
    EXPECT_EQ(file, QByteArray("INSERT INTO z (ts) VALUES ('2026-12-10 09:05:03');\r\n"));
}

}  // namespace
}  // namespace corvane::test
