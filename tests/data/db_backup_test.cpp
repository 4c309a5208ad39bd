// The database copy and its restore: a zipped planned copy that unzip
// accepts, a restore that gives back the very rows mariadb-dump sees, and
// files that must not be loaded (damaged, foreign, failing) leaving every
// table as it was.
#include "data/db_backup.h"
#include "data/db_restore.h"
#include "data/sql_names.h"
#include "data/zip_single.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::test {
namespace CORVANE_TU {

// Copies a filled program database to a file, restores it and compares the tables before and
// after. The judges are outside the tested code: dump runs mariadb-dump through runTool, and
// checksums asks the server for CHECKSUM TABLE. A restore uses helper databases beside the target,
// named by restoreScratchName and restoreReplacedName, and a marker table inside them tells the
// program's own from someone else's. After a refused or finished restore the tests look for two
// things: the expected rows in the target, and no helper databases left except those a test made
// itself.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    // This is false for a program that could not be started as well as for one that hangs, so a
    // missing tool shows up as a failure of its own.
    if (!p.waitForFinished(testCapMs(kHangCapMs)))
        ADD_FAILURE() << program.toStdString() << " did not finish";
    if (exitCode)
        *exitCode = p.exitCode();
    // Error output is joined on, so that it reaches the failure messages of the callers. It also
    // means that a warning from a tool becomes part of the text being compared.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

TEST(BackupNames, PlannedCopyIsNamedByTheDatabaseAndTheMoment)
{
    const QDateTime moment(QDate(2026, 12, 10), QTime(9, 5, 3));
    // Day, month and year are joined by dots and the time by dashes, each part padded to two
    // digits: 9:05:03 gives 09-05-03. Windows does not allow a colon in a file name.
    EXPECT_EQ(backupStamp(moment), "10.12.2026_09-05-03");
    EXPECT_EQ(plannedBackupPath("/data", "fleet", moment), "/data/backup/fleet_10.12.2026_09-05-03.sql");
    EXPECT_EQ(zipPathFor("/data/backup/fleet_10.12.2026_09-05-03.sql"), "/data/backup/fleet_10.12.2026_09-05-03.zip");
    // The ending is recognised in capitals too and is replaced, not added to.
    EXPECT_EQ(zipPathFor("/x/copy.SQL"), "/x/copy.zip");
}

// Each test begins with a filled program database and may create further ones. Their names go into
// others_, and TearDown drops them even when the test stopped halfway.
class DbBackupTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        QSqlDatabase c = db();
        for (const QString& line : settingsStartDataLines(Settings{}))
            execOk(c, startDataStatement(line, dbName()));
        QSqlQuery q(c);
        ASSERT_TRUE(q.prepare("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, photo, comment, checked) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        // 3000 bytes in steps of 7 modulo 256 contain every byte value, so NUL, quotes,
        // backslashes and line breaks all have to survive in the copy.
        QByteArray photo;
        for (int i = 0; i < 3000; ++i)
            photo += char(i * 7);
        // Each name is a trap for writing or splitting SQL text: a quote, a backslash that would
        // swallow the closing quote, a line break inside a value, Cyrillic, and an empty string
        // that must not turn into NULL.
        const QStringList names = {"it's", "a\\", "two\r\nlines", QString::fromUtf8("Склад «Восток»"), ""};
        for (int i = 0; i < names.size(); ++i) {
            q.addBindValue(QString("g%1").arg(i));
            q.addBindValue(names[i]);
            q.addBindValue(37.6 + i * 0.1);
            // The third row gets a NULL through a typed empty QVariant. The others differ in the
            // ninth decimal, as in 55.750000001, so a latitude written with too few digits changes
            // the dump.
            q.addBindValue(i == 2 ? QVariant(QMetaType::fromType<double>()) : QVariant(55.75 + 1e-9 * i));
            q.addBindValue(i);
            q.addBindValue(i == 0 ? QVariant(photo) : QVariant(QMetaType::fromType<QByteArray>()));
            q.addBindValue(QString::fromUtf8(i % 2 ? "примечание" : "note"));
            q.addBindValue(i % 2);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        // The second row holds a NULL, a zero date and numbers such as 0.30000000000000004, which
        // need 17 digits to come back as the same double.
        execOk(c, "INSERT INTO gps_coords (id_obj, datetime, date, time, lat, lon, speed, lcontr, timek) VALUES "
                  "(1, '2026-12-10 09:05:03', '2026-12-10', '09:05:03', 55.1, 37.2, 40, 0.1, NULL), "
                  "(1, NULL, '0000-00-00', '00:00:00', 0.30000000000000004, -1e-7, NULL, 1e30, '2012-03-05 01:02:03')");
        // The next insert continues after the gap, so the ids are 2 and 3. A restore that numbered
        // the rows afresh would give 1 and 2 and differ in the dump.
        execOk(c, "DELETE FROM gps_coords WHERE id = 1");  // ids with a gap
        execOk(c, "INSERT INTO gps_coords (id_obj, date) VALUES (2, '2012-03-05')");
    }
    void TearDown() override
    {
        // A listed database may never have been made, or may already be gone after a successful
        // restore, hence IF EXISTS.
        for (const QString& name : others_)
            execOnServer("DROP DATABASE IF EXISTS " + quoteIdentifier(name));
        DatabaseTest::TearDown();
    }
    // A fresh program database beside this test's one.
    QString freshDatabase(const QString& suffix)
    {
        // The name is noted before the database is created, so TearDown also removes one whose
        // tables could not all be made.
        const QString name = dbName() + suffix;
        others_ << name;
        EXPECT_TRUE(execOnServer("CREATE DATABASE " + quoteIdentifier(name) + " DEFAULT CHARACTER SET cp1251"));
        QSqlDatabase c = db();
        EXPECT_TRUE(createSchema(c, name).ok());
        return name;
    }
    QString dump(const QString& database)
    {
        // The options make two dumps comparable as plain text: one INSERT per row, rows in primary
        // key order, blobs as hex, and no comments, which would carry the database name. Table
        // definitions are left out, so a difference in columns alone is not looked for here.
        int code = -1;
        const QString out = runTool("mariadb-dump", {"--no-defaults", "--socket=" + socketPath(), "--user=root",
                                                     "--no-create-info", "--skip-extended-insert", "--order-by-primary",
                                                     "--hex-blob", "--skip-comments", database},
                                    &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        return out;
    }
    QStringList schemasLike(const QString& prefix)
    {
        // An underscore matches any character in LIKE, so the two after the prefix are escaped. A
        // name such as the prefix with "_fresh" has just one underscore there and is not found.
        return column(db(), "SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME LIKE '"
                                + prefix + "\\_\\_%'");
    }
    QStringList others_;
    QTemporaryDir dir;
};

TEST_F(DbBackupTest, ZippedCopyPassesUnzipAndRestoresToTheSameRows)
{
    QDir().mkpath(dir.filePath("backup"));
    const QString sql = plannedBackupPath(dir.path(), "fleet", QDateTime(QDate(2026, 12, 10), QTime(9, 5, 3)));
    QSqlDatabase c = db();
    qint64 lastDone = -1, lastTotal = -1;
    BackupProgress progress;
    progress.rows = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
        return true;
    };
    const BackupResult made = backupDatabase(c, sql, true, progress);
    // The given path ends in .sql, and with zipping on the name really written comes back in
    // made.file.
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    EXPECT_EQ(made.file, dir.filePath("backup/fleet_10.12.2026_09-05-03.zip"));
    EXPECT_EQ(made.tables, 21);
    EXPECT_EQ(lastDone, lastTotal);
    // Both counters start at -1 and would equal each other if the progress was never called. The
    // comparison with made.rows rules that out.
    EXPECT_EQ(lastDone, made.rows);
    // The archive is alone in the folder: no plain .sql stays beside it.
    EXPECT_EQ(QDir(dir.filePath("backup")).entryList(QDir::Files), QStringList{"fleet_10.12.2026_09-05-03.zip"});

    int code = -1;
    const QString tested = runTool("unzip", {"-t", made.file}, &code);
    EXPECT_EQ(code, 0) << tested.toStdString();
    // -Z1 prints the bare entry names, one per line, so this equality also proves that the archive
    // has a single entry.
    const QString listed = runTool("unzip", {"-Z1", made.file}, &code);
    EXPECT_EQ(listed.trimmed(), "fleet_10.12.2026_09-05-03.sql");

    const QString fresh = freshDatabase("_fresh");
    // The restore gets a connection of its own, opened on the fresh database, while c stays on the
    // original.
    ScopedConnection target(paramsFor(socketPath(), fresh), "restore_target");
    ASSERT_TRUE(target.isOpen()) << target.error().toStdString();
    QSqlDatabase t = target.db();
    const RestoreResult restored = restoreDatabase(t, fresh, made.file);
    ASSERT_TRUE(restored.ok) << restored.error.toStdString() << restored.details.join('\n').toStdString();
    EXPECT_TRUE(restored.changed);
    // The file holds one statement per row, so the statements carried out must equal the rows
    // copied.
    EXPECT_EQ(restored.statements, made.rows);
    const QString before = dump(dbName());
    // Two dumps without rows would be equal as well, so one known table is looked for first.
    EXPECT_TRUE(before.contains("INSERT INTO `bookmarks`"));
    EXPECT_EQ(dump(fresh), before);
    EXPECT_TRUE(schemasLike(fresh).isEmpty()) << "scratch databases left";

    // An unzipped copy restores the same way.
    const QString plain = dir.filePath("copy.sql");
    ASSERT_TRUE(backupDatabase(c, plain, false).ok);
    EXPECT_TRUE(QFile::exists(plain));
    // The target is already full from the first restore. An equal dump therefore shows that rows
    // are replaced and not added a second time.
    ASSERT_TRUE(restoreDatabase(t, fresh, plain).ok);
    EXPECT_EQ(dump(fresh), before);
}

// CHECKSUM TABLE of every base table of `database`: "table checksum" lines.
QStringList checksums(QSqlDatabase db, const QString& database)
{
    QStringList out;
    for (const QString& t : column(db, "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '"
                                           + database + "' AND TABLE_TYPE = 'BASE TABLE'")) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("CHECKSUM TABLE " + quoteIdentifier(database) + "." + quoteIdentifier(t)) && q.next())
            << t.toStdString();
        // The name is written without its database, unlike the first column of the server's
        // answer, so that the lists of two databases can be compared directly.
        out << t + " " + q.value(1).toString();
    }
    // The server promises no order for the table names, and the lists are compared as a whole.
    out.sort();
    return out;
}

// Text the file's single-byte code cannot hold, in the program's own tables
// (a column changed to utf8mb4, one added in latin1) and in a table of
// another tool: a copy, a restore and a load by the mariadb client give
// every table back with the same checksum.
TEST_F(DbBackupTest, TextOutsideTheFilesCodeComesBackByteForByte)
{
    QSqlDatabase c = db();
    execOk(c, "ALTER TABLE bookmarks MODIFY b_name VARCHAR(255) CHARACTER SET utf8mb4, "
              "ADD COLUMN note_latin VARCHAR(64) CHARACTER SET latin1 NULL");
    execOk(c, "CREATE TABLE zz_foreign (id INT AUTO_INCREMENT PRIMARY KEY, u TEXT CHARACTER SET utf8mb4, "
              "l VARCHAR(64) CHARACTER SET latin1, w VARCHAR(64) CHARACTER SET cp1251, s VARCHAR(32) CHARACTER SET "
              "utf16, e ENUM('один', '二', 'é') CHARACTER SET utf8mb4, b BLOB, d DATE, dt DATETIME, "
              "f DOUBLE) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
    const QStringList texts = {QString::fromUtf8("日本語 テキスト"), QString::fromUtf8("emoji 😀 ok"),
                               QString::fromUtf8("𝄞 𠜎 four bytes"), QString::fromUtf8("Склад «Восток» №5"),
                               QStringLiteral("it's a\\b\r\nc"), QString()};
    // Goes with texts row by row, six entries each. A null QString stands for SQL NULL in both
    // lists, so the last row is NULL in u, l, s, b and f.
    const QStringList latin = {QString::fromUtf8("café Ñandú ß ÿ"), QString::fromUtf8("naïve"),
                               QStringLiteral("plain"), QString::fromUtf8("© « »"), QString(), QString()};
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += char(i);
    QSqlQuery q(c);
    ASSERT_TRUE(q.prepare("INSERT INTO zz_foreign (u, l, s, e, b, d, dt, f) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < texts.size(); ++i) {
        const bool none = texts[i].isNull();
        q.addBindValue(none ? QVariant(QMetaType::fromType<QString>()) : QVariant(texts[i]));
        q.addBindValue(latin[i].isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(latin[i]));
        q.addBindValue(none ? QVariant(QMetaType::fromType<QString>()) : QVariant(texts[i]));
        q.addBindValue(QString::fromUtf8(i % 3 == 0 ? "один" : i % 3 == 1 ? "二" : "é"));
        // Leaving out the first i bytes gives each row a different blob. Row 0 has all 256 values
        // and starts with NUL.
        q.addBindValue(none ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(everyByte.mid(i)));
        // Odd rows get zero dates, which have to come back as such and not as NULL.
        q.addBindValue(i % 2 ? QStringLiteral("0000-00-00") : QStringLiteral("2026-12-10"));
        q.addBindValue(i % 2 ? QStringLiteral("0000-00-00 00:00:00") : QStringLiteral("2026-12-10 09:05:03"));
        q.addBindValue(none ? QVariant(QMetaType::fromType<double>()) : QVariant(0.1 * i));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // The one byte cp1251 leaves unassigned, kept by a cp1251 column.
    execOk(c, "UPDATE zz_foreign SET w = CONCAT(_cp1251 0x98, _cp1251 0xC0) WHERE id = 1");
    ASSERT_TRUE(q.prepare("INSERT INTO bookmarks (b_name, note_latin) VALUES (?, ?)"));
    for (int i = 0; i < texts.size(); ++i) {
        q.addBindValue(texts[i]);
        q.addBindValue(latin[i]);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // The emoji is stored as its four UTF-8 bytes.
    ASSERT_EQ(column(c, "SELECT HEX(b_name) FROM bookmarks WHERE b_name LIKE 'emoji%'"),
              QStringList{"656D6F6A6920F09F9880206F6B"});
    const QStringList before = checksums(c, dbName());
    // The program's 21 tables and zz_foreign.
    ASSERT_EQ(before.size(), 22);

    const QString file = dir.filePath("copy.sql");
    const BackupResult made = backupDatabase(c, file, false);
    ASSERT_TRUE(made.ok) << made.error.toStdString();

    // Another tool loads the copy: the mariadb client, into tables made like these.
    const QString fresh = dbName() + "_client";
    others_ << fresh;
    ASSERT_TRUE(execOnServer("CREATE DATABASE " + quoteIdentifier(fresh) + " DEFAULT CHARACTER SET cp1251"));
    // The copy brings rows and no table definitions, so the tables are first made with LIKE, which
    // also takes over the character set of each column.
    for (const QString& line : before) {
        const QString t = line.section(' ', 0, 0);
        execOk(c, "CREATE TABLE " + quoteIdentifier(fresh) + "." + quoteIdentifier(t) + " LIKE "
                      + quoteIdentifier(dbName()) + "." + quoteIdentifier(t));
    }
    QProcess client;
    client.setStandardInputFile(file);
    // The client is told that the file is in cp1251. Text beyond that code, such as the emoji,
    // must therefore be written in a form that survives this reading.
    client.start("mariadb", {"--no-defaults", "--socket=" + socketPath(), "--user=root",
                             "--default-character-set=cp1251", fresh});
    ASSERT_TRUE(client.waitForFinished(testCapMs(kHangCapMs)));
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    EXPECT_EQ(checksums(c, fresh).join('\n').toStdString(), before.join('\n').toStdString());

    // The program's own restore, after the rows have changed.
    execOk(c, "UPDATE zz_foreign SET u = 'changed', l = NULL, b = NULL");
    execOk(c, "DELETE FROM bookmarks WHERE id % 2 = 0");
    // Proves that the updates really altered the tables. Otherwise equal checksums after the
    // restore would say nothing.
    ASSERT_NE(checksums(c, dbName()), before);
    const RestoreResult restored = restoreDatabase(c, dbName(), file);
    ASSERT_TRUE(restored.ok) << restored.error.toStdString() << restored.details.join('\n').toStdString();
    EXPECT_EQ(checksums(c, dbName()).join('\n').toStdString(), before.join('\n').toStdString());
    // Ids start at 1 and the list at 0, so id 2 is texts[1], the emoji line, checked once more as
    // text besides the checksum.
    EXPECT_EQ(column(c, "SELECT u FROM zz_foreign WHERE id = 2").join('|').toStdString(), texts[1].toStdString());
}

TEST_F(DbBackupTest, DamagedForeignOrFailingFilesLeaveEveryTableAsItWas)
{
    QSqlDatabase c = db();
    const QString zip = dir.filePath("copy.sql");
    const BackupResult made = backupDatabase(c, zip, true);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    QFile f(made.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();

    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return dir.filePath(name);
    };
    // XOR with a constant other than 0 changes each of the 60 bytes from 200 to 259, while the
    // length stays the same. Unlike the shortened archive, this one can't be told by its size.
    QByteArray flipped = good;
    for (int i = 200; i < 260; ++i)
        flipped[i] = char(flipped[i] ^ 0x5A);
    const QString otherZip = dir.filePath("two.zip");
    {
        // An archive of two files.
        const QString a = write("a.sql", "INSERT INTO params (name) VALUES ('x');\r\n");
        ASSERT_TRUE(zipSingleFile(a, otherZip));
    }
    struct Case {
        QString path;
        const char* why;
    };
    // In drop.sql and failing.sql a valid INSERT comes before the bad statement, so a restore that
    // wrote straight into the tables would leave that row behind. The files are written while this
    // array is built, except for missing.sql, which is meant not to exist.
    const Case cases[] = {
        {write("cut.zip", good.left(good.size() / 2)), "archive cut short"},
        {write("flipped.zip", flipped), "damaged archive"},
        {write("foreign.sql", "hello world\r\n"), "not SQL"},
        {write("other_table.sql", "INSERT INTO strangers (a) VALUES (1);\r\n"), "a table this database lacks"},
        {write("drop.sql", "INSERT INTO params (name) VALUES ('x');\r\nDROP TABLE params;\r\n"), "another statement"},
        {write("qualified.sql", "INSERT INTO mysql.user (a) VALUES (1);\r\n"), "another database"},
        {write("cut.sql", "INSERT INTO bookmarks (b_name) VALUES ('a');\r\nINSERT INTO bookmarks (b_name) VALUES ('b"),
         "SQL cut short"},
        {write("failing.sql", "INSERT INTO bookmarks (b_name) VALUES ('a');\r\nINSERT INTO bookmarks (nope) VALUES (1);\r\n"),
         "a statement that fails"},
        {write("empty.sql", ""), "empty"},
        {dir.filePath("missing.sql"), "missing"},
    };
    const QString before = dump(dbName());
    for (const Case& k : cases) {
        const RestoreResult r = restoreDatabase(c, dbName(), k.path);
        EXPECT_FALSE(r.ok) << k.why;
        EXPECT_FALSE(r.changed) << k.why;
        EXPECT_FALSE(r.error.isEmpty()) << k.why;
        // The dump is taken after each file and not once at the end, so a failure names the file
        // that changed something.
        EXPECT_EQ(dump(dbName()), before) << k.why;
    }
    EXPECT_TRUE(schemasLike(dbName()).isEmpty()) << "scratch databases left";
    const RestoreResult failing = restoreDatabase(c, dbName(), dir.filePath("failing.sql"));
    ASSERT_FALSE(failing.details.isEmpty());
    // The bad INSERT stands on the second line of failing.sql, and the details have to name that
    // line.
    EXPECT_TRUE(failing.details.join('\n').contains("строка 2")) << failing.details.join('\n').toStdString();
}

TEST_F(DbBackupTest, ADatabaseOfAScratchNameThatIsNotOursSurvivesAndTheRestoreSaysWhy)
{
    QSqlDatabase c = db();
    const BackupResult made = backupDatabase(c, dir.filePath("copy.sql"), false);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    const QString before = dump(dbName());
    // Both names are derived from the database's own, so another database that happens to bear one
    // of them stands in the way of the restore.
    const QString scratch = restoreScratchName(dbName());
    const QString replaced = restoreReplacedName(dbName());
    others_ << scratch << replaced;
    // A database counts as the program's own only if its marker fits in owner and in part. The
    // first two cases have no marker, the third names another owner, and the fourth has the right
    // owner but 'restore' in the database of the replaced part.
    struct Case {
        QString name;
        QString marker;  // a table of the marker's name holding this row, if any
        const char* why;
    } const cases[] = {
        {scratch, {}, "someone's database of the loading name"},
        {replaced, {}, "someone's database of the replaced name"},
        {scratch, "('other', 'restore')", "a marker naming another database"},
        {replaced, "('" + dbName() + "', 'restore')", "a marker of the other part"},
    };
    for (const Case& k : cases) {
        const QString db = quoteIdentifier(k.name);
        ASSERT_TRUE(execOnServer("CREATE DATABASE " + db));
        // The table with its row 42 stands for someone's data. It is read again after the refused
        // restore to show that it was not dropped or emptied.
        ASSERT_TRUE(execOnServer("CREATE TABLE " + db + ".orders (id INT)"));
        ASSERT_TRUE(execOnServer("INSERT INTO " + db + ".orders VALUES (42)"));
        if (!k.marker.isEmpty()) {
            // The marker is built by hand under the name the program itself uses, so what decides
            // is the row in it and not merely the presence of the table.
            const QString marker = db + "." + quoteIdentifier(restoreMarkerTable());
            ASSERT_TRUE(execOnServer("CREATE TABLE " + marker + " (owner VARCHAR(64), part VARCHAR(16), made DATETIME)"));
            ASSERT_TRUE(execOnServer("INSERT INTO " + marker + " (owner, part) VALUES " + k.marker));
        }
        const RestoreResult r = restoreDatabase(c, dbName(), made.file);
        EXPECT_FALSE(r.ok) << k.why;
        EXPECT_FALSE(r.changed) << k.why;
        EXPECT_TRUE(r.error.contains(k.name) && r.error.contains("созданная не этой программой"))
            << k.why << ": " << r.error.toStdString();
        EXPECT_EQ(column(c, "SELECT id FROM " + db + ".orders"), QStringList{"42"}) << k.why;
        EXPECT_EQ(dump(dbName()), before) << k.why;
        // Just the stranger's database is found, so the refused restore left no helper of its own
        // either.
        EXPECT_EQ(schemasLike(dbName()), QStringList{k.name}) << k.why;
        // Frees the name, since two of the four cases use each of the two names.
        ASSERT_TRUE(execOnServer("DROP DATABASE " + db));
    }

    // With the names free the same file restores, and leaves nothing behind.
    const RestoreResult r = restoreDatabase(c, dbName(), made.file);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(schemasLike(dbName()).isEmpty());
}

// A table made after the copy (here by another tool) is not in the file: the
// restore leaves it and its rows as they were, while a program table that was
// empty when the copy was made is empty again.
TEST_F(DbBackupTest, ATableTheCopyDidNotHoldKeepsItsRowsThroughARestore)
{
    QSqlDatabase c = db();
    const QStringList empty = column(c, "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '"
                                            + dbName() + "' AND TABLE_ROWS = 0 AND TABLE_NAME <> 'gps_coords' "
                                                         "ORDER BY TABLE_NAME");
    // front() on an empty list is undefined, so the test has to stop here if no table is empty.
    ASSERT_FALSE(empty.isEmpty());
    const QString wasEmpty = quoteIdentifier(empty.front());
    // TABLE_ROWS is just an estimate for some storage engines, so the chosen table is counted
    // before the test relies on it.
    ASSERT_EQ(column(c, "SELECT COUNT(*) FROM " + wasEmpty), QStringList{"0"});
    const BackupResult made = backupDatabase(c, dir.filePath("copy.sql"), false);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    const QString copied = dump(dbName());

    execOk(c, "CREATE TABLE zz_late (id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(20)) ENGINE=MyISAM");
    execOk(c, "INSERT INTO zz_late (what) VALUES ('first'), ('second')");
    // Empty column and value lists insert a row of defaults, which works without knowing the
    // columns of the chosen table.
    execOk(c, "INSERT INTO " + wasEmpty + " () VALUES ()");
    execOk(c, "DELETE FROM bookmarks");

    const RestoreResult r = restoreDatabase(c, dbName(), made.file);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << r.details.join('\n').toStdString();
    // kept names the tables that the restore left alone because the file did not hold them.
    EXPECT_EQ(r.kept.join(' ').toStdString(), "zz_late");
    EXPECT_EQ(column(c, "SELECT what FROM zz_late ORDER BY id").join(' ').toStdString(), "first second");
    EXPECT_EQ(column(c, "SELECT COUNT(*) FROM " + wasEmpty), QStringList{"0"}) << "emptied as the copy held it";
    // The five rows from SetUp are back, although the table was emptied after the copy was made.
    EXPECT_EQ(column(c, "SELECT COUNT(*) FROM bookmarks"), QStringList{"5"});
    // dump covers all tables of the database, so the late one has to go before the text can equal
    // the one taken earlier.
    execOk(c, "DROP TABLE zz_late");
    EXPECT_EQ(dump(dbName()), copied);
    EXPECT_TRUE(schemasLike(dbName()).isEmpty());
}

// A scratch database that is ours by its marker but holds a table the
// program did not put there is not dropped: the restore refuses and names
// the table, which survives.
TEST_F(DbBackupTest, AScratchDatabaseWithATableThatIsNotOursIsRefusedAndKept)
{
    QSqlDatabase c = db();
    const BackupResult made = backupDatabase(c, dir.filePath("copy.sql"), false);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    const QString before = dump(dbName());
    const QString scratch = restoreScratchName(dbName());
    const QString replaced = restoreReplacedName(dbName());
    others_ << scratch << replaced;
    // A restore that died while loading leaves its scratch database behind...
    struct Dies final : RestoreProgress {
        // The exception leaves restoreDatabase from within its progress call, so the steps that
        // would follow the loading do not run.
        bool loading(qint64) override { throw std::runtime_error("the program died"); }
    } dies;
    EXPECT_THROW(restoreDatabase(c, dbName(), made.file, &dies), std::runtime_error);
    // If the program really died, its connection would end and its table locks with it. Here the
    // connection lives on, so whatever locks it still holds are released by hand before other
    // tables are used.
    execOk(c, "UNLOCK TABLES");
    ASSERT_EQ(schemasLike(dbName()), QStringList{scratch});
    // ... and one of the replaced part with the same marker.
    const QString marker = quoteIdentifier(restoreMarkerTable());
    ASSERT_TRUE(execOnServer("CREATE DATABASE " + quoteIdentifier(replaced)));
    // The marker's columns and row are copied from the real one, so the owner is right and just
    // the part has to be changed below.
    ASSERT_TRUE(execOnServer("CREATE TABLE " + quoteIdentifier(replaced) + "." + marker + " LIKE "
                             + quoteIdentifier(scratch) + "." + marker));
    ASSERT_TRUE(execOnServer("INSERT INTO " + quoteIdentifier(replaced) + "." + marker + " SELECT * FROM "
                             + quoteIdentifier(scratch) + "." + marker));
    ASSERT_TRUE(execOnServer("UPDATE " + quoteIdentifier(replaced) + "." + marker + " SET part = 'replaced'"));

    // The foreign table is put into one database at a time, so each of the two has to be examined,
    // not just the one used for loading.
    for (const QString& name : {scratch, replaced}) {
        const QString orders = quoteIdentifier(name) + ".orders";
        ASSERT_TRUE(execOnServer("CREATE TABLE " + orders + " (id INT)"));
        ASSERT_TRUE(execOnServer("INSERT INTO " + orders + " VALUES (42)"));
        const RestoreResult r = restoreDatabase(c, dbName(), made.file);
        EXPECT_FALSE(r.ok) << name.toStdString();
        EXPECT_FALSE(r.changed) << name.toStdString();
        EXPECT_TRUE(r.error.contains(name) && r.error.contains("orders")) << r.error.toStdString();
        EXPECT_EQ(column(c, "SELECT id FROM " + orders), QStringList{"42"});
        EXPECT_EQ(dump(dbName()), before);
        // Without this, the next round would be refused because of the first database and would
        // prove nothing about the second.
        ASSERT_TRUE(execOnServer("DROP TABLE " + orders));
    }
    // Without the stranger both are ours again and go.
    const RestoreResult r = restoreDatabase(c, dbName(), made.file);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(dump(dbName()), before);
    EXPECT_TRUE(schemasLike(dbName()).isEmpty());
}

TEST_F(DbBackupTest, TheScratchLeftByARestoreThatDiedIsOursAndGoesAtTheNextRestore)
{
    QSqlDatabase c = db();
    const BackupResult made = backupDatabase(c, dir.filePath("copy.sql"), false);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    const QString before = dump(dbName());
    // Noted for TearDown in case the second restore fails and leaves them behind.
    others_ << restoreScratchName(dbName()) << restoreReplacedName(dbName());
    // The program dies while loading: nothing cleans up behind it.
    struct Dies final : RestoreProgress {
        bool loading(qint64) override { throw std::runtime_error("the program died"); }
    } dies;
    EXPECT_THROW(restoreDatabase(c, dbName(), made.file, &dies), std::runtime_error);
    execOk(c, "UNLOCK TABLES");
    // At this stage the loading database is there and the one for the replaced tables is not. The
    // marker must already be in it by now, or the next restore could not recognise it as its own
    // and would refuse.
    ASSERT_EQ(schemasLike(dbName()), QStringList{restoreScratchName(dbName())});

    const RestoreResult r = restoreDatabase(c, dbName(), made.file);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(dump(dbName()), before);
    EXPECT_TRUE(schemasLike(dbName()).isEmpty());
}

}  // namespace
}  // namespace corvane::test
