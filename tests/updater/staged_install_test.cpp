// The archive check, the staged swap with its journal and the rollback, on
// real files in temporary folders.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_caps.h"
#include "tests/updater/zip_fixture.h"
#include "updater/installer.h"
#include "updater/staged_swap.h"
#include "updater/update_archive.h"

using namespace corvane;
using namespace corvane::updater;
using corvane::test::writeZip;
using corvane::test::ZipItem;

namespace CORVANE_TU {

QByteArray readAll(const QString& path)
{
    // A missing file reads as "<missing>" and not as empty, so state() can show in its "mixed"
    // text which file was absent at that moment.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    // Creates the parent folders first, so that paths such as lib/data.txt can be written into an
    // empty folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

int unzipTest(const QString& zip)
{
    // A second opinion from the system's unzip: exit code 0 means that it found the archive sound.
    // Good fixtures are checked this way before the installer sees them, and the broken one must
    // fail here too.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip});
    p.waitForFinished(30000);
    return p.exitCode();
}

// D and E with an old installation: E/corvane, E/lib/data.txt, D/history.txt
// and a user file in D.
struct Folders {
    QTemporaryDir d;
    QTemporaryDir e;
    UpdateLayout layout;
    Folders()
    {
        layout.dataRoot = d.path() + QLatin1Char('/');
        layout.installDir = e.path();
        writeFile(e.filePath(QStringLiteral("corvane")), "old program");
        // Written files are not executable by default, so the old program gets its bit here.
        QFile::setPermissions(e.filePath(QStringLiteral("corvane")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeFile(e.filePath(QStringLiteral("lib/data.txt")), "old data");
        writeFile(d.filePath(QStringLiteral("history.txt")), "old history");
        writeFile(d.filePath(QStringLiteral("params.cip")), "user settings");
        // The tests write the archive into this folder themselves, before any installer could have
        // created it.
        QDir().mkpath(layout.updateDir());
    }
    QList<ZipItem> newVersion() const
    {
        // The four entries cover different cases: a program with its executable bit, a plain
        // replacement in a subfolder, a file the old version lacks with the unusual mode 0600, and
        // history.txt, which goes to the other folder.
        return {{QStringLiteral("corvane"), "new program", 0755},
                {QStringLiteral("lib/data.txt"), "new data", 0644},
                {QStringLiteral("lib/extra.txt"), "new extra", 0600},
                {QStringLiteral("history.txt"), "new history", 0644}};
    }
    // "old", "new" or "mixed" for the whole installation.
    QString state() const
    {
        const QByteArray prog = readAll(e.filePath(QStringLiteral("corvane")));
        const QByteArray data = readAll(e.filePath(QStringLiteral("lib/data.txt")));
        const QByteArray hist = readAll(d.filePath(QStringLiteral("history.txt")));
        const bool extra = QFileInfo::exists(e.filePath(QStringLiteral("lib/extra.txt")));
        // lib/extra.txt must be absent for "old" and present for "new", so a rollback that forgets
        // to remove an added file counts as mixed.
        if (prog == "old program" && data == "old data" && hist == "old history" && !extra)
            return QStringLiteral("old");
        if (prog == "new program" && data == "new data" && hist == "new history" && extra)
            return QStringLiteral("new");
        // Any other combination spells out what each file holds, so that a failed check shows how
        // far the swap had come.
        return QStringLiteral("mixed: ") + QString::fromUtf8(prog + '|' + data + '|' + hist) + (extra ? " +extra" : "");
    }
};

TEST(UpdateArchive, NamesThatLeaveTheFolderAreUnsafe)
{
    // "a/../../x" goes into a and then up twice, which ends above the folder. The drive letter and
    // the backslash forms are refused on this platform as well, and so is an empty name.
    for (const char* bad : {"../x", "a/../../x", "/etc/passwd", "\\x", "C:/x", "a\\..\\x", ""})
        EXPECT_FALSE(UpdateArchive::isSafeName(QString::fromUtf8(bad))) << bad;
    // Two dots inside a name, as in "a..b", do not climb, and the trailing slash of "dir/" is how
    // an archive writes a folder.
    for (const char* good : {"corvane", "lib/data.txt", "a..b", "dir/"})
        EXPECT_TRUE(UpdateArchive::isSafeName(QString::fromUtf8(good))) << good;
}

TEST(StagedInstall, ReplacesFilesWithTheirModesAndPutsHistoryInTheDataRoot)
{
    Folders f;
    ASSERT_TRUE(writeZip(f.layout.archive(), f.newVersion()));
    // Since unzip accepts the archive, a failure below lies with the installer and not with the
    // fixture.
    ASSERT_EQ(unzipTest(f.layout.archive()), 0);
    Installer installer(f.layout, {500, 500, 500});
    QString error;
    ASSERT_TRUE(installer.run(&error)) << error.toStdString();
    EXPECT_EQ(f.state(), QStringLiteral("new"));
    EXPECT_TRUE(QFileInfo(f.e.filePath(QStringLiteral("corvane"))).isExecutable());
    EXPECT_FALSE(QFileInfo(f.e.filePath(QStringLiteral("lib/data.txt"))).isExecutable());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(f.e.filePath(QStringLiteral("lib/extra.txt"))).constData(), &st), 0);
    // The mask drops the file type and keeps the permission and special bits: 0100600 & 07777 is
    // 0600. The mode must come from the archive and not from the umask.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // A file that the archive does not name is left alone.
    EXPECT_EQ(readAll(f.d.filePath(QStringLiteral("params.cip"))), "user settings");
    EXPECT_FALSE(QFileInfo::exists(f.layout.archive()));
    EXPECT_FALSE(QFileInfo::exists(f.layout.stagingDir()));
    EXPECT_FALSE(QFileInfo::exists(f.layout.backupDir()));
    EXPECT_FALSE(QFileInfo::exists(f.layout.journal()));
}

struct BadArchive {
    const char* what;
    const char* expect;  // part of the message
    // Builds the archive at the given path. An ASSERT that fails inside leaves only this function.
    std::function<void(const QString& zip)> make;
};

TEST(StagedInstall, BadArchivesAreRefusedAndEveryOldFileStays)
{
    const QList<BadArchive> cases = {
        {"not a zip", "не является zip-архивом",
         [](const QString& zip) { writeFile(zip, "<html>502 Bad Gateway</html>"); }},
        {"broken CRC", "Повреждён файл",
         [](const QString& zip) {
             ASSERT_TRUE(writeZip(zip, {{QStringLiteral("corvane"), QByteArray(4000, 'A'), 0755},
                                        {QStringLiteral("history.txt"), "new history"}},
                                  true));
             QFile z(zip);
             ASSERT_TRUE(z.open(QIODevice::ReadWrite));
             QByteArray all = z.readAll();
             // The run of letters can be found only if the entry lies uncompressed in the file,
             // which this case relies on to hit the data and not a header.
             const qsizetype at = all.indexOf(QByteArray(100, 'A'));
             ASSERT_GT(at, 0);
             // 50 bytes into a run of 100 is surely inside the data. The length and the headers
             // stay valid, so only the checksum can give the change away.
             all[at + 50] = 'B';
             // readAll() left the position at the end. The new content has the same length, so
             // writing from the start replaces the file exactly.
             z.seek(0);
             z.write(all);
             z.close();
             ASSERT_NE(unzipTest(zip), 0);  // unzip -t refuses it too
         }},
        {"entry ../x", "Недопустимое имя",
         [](const QString& zip) {
             // A good entry comes before the bad one: the whole archive must be refused, with the
             // good program not installed either.
             ASSERT_TRUE(writeZip(zip, {{QStringLiteral("corvane"), "new program", 0755},
                                        {QStringLiteral("../corvane-escape-x"), "escape"}}));
         }},
        {"absolute entry", "Недопустимое имя",
         [](const QString& zip) { ASSERT_TRUE(writeZip(zip, {{QStringLiteral("/tmp/corvane-escape"), "escape"}})); }},
        {"symlink entry", "Символическая ссылка",
         [](const QString& zip) {
             ASSERT_TRUE(writeZip(zip, {{QStringLiteral("corvane"), "/bin/sh", 0777, true}}));
         }},
    };
    for (const BadArchive& c : cases) {
        SCOPED_TRACE(c.what);
        // New folders for each case, so that nothing left by one archive can affect the next.
        Folders f;
        c.make(f.layout.archive());
        Installer installer(f.layout, {500, 500, 500});
        struct LogLines : InstallReport {
            void line(const QString& text) override { lines << text; }
            void percent(int) override {}
            QStringList lines;
        } log;
        installer.setReport(&log);
        QString error;
        EXPECT_FALSE(installer.run(&error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expect))) << error.toStdString();
        EXPECT_EQ(f.state(), QStringLiteral("old"));
        EXPECT_FALSE(QFileInfo::exists(f.d.filePath(QStringLiteral("../corvane-escape-x"))));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/corvane-escape")));
        // A refused archive leaves no journal, so the next start has nothing to undo.
        EXPECT_FALSE(QFileInfo::exists(f.layout.journal()));
    }
}

TEST(StagedSwap, AFailedRenameUndoesEveryRenameBeforeIt)
{
    Folders f;
    ASSERT_TRUE(writeZip(f.layout.archive(), f.newVersion()));
    UpdateArchive archive(f.layout.archive());
    // Extracts straight into staging and builds the swap list by hand, which tests the swap
    // without the installer around it.
    ASSERT_TRUE(archive.extractTo(f.layout.stagingDir()));
    const QDir staging(f.layout.stagingDir());
    QList<SwapItem> items = {
        {staging.filePath(QStringLiteral("corvane")), f.e.filePath(QStringLiteral("corvane")), f.layout.backupDir() + QStringLiteral("/e/corvane")},
        {staging.filePath(QStringLiteral("lib/extra.txt")), f.e.filePath(QStringLiteral("lib/extra.txt")), f.layout.backupDir() + QStringLiteral("/e/lib/extra.txt")},
        {staging.filePath(QStringLiteral("lib/data.txt")), f.e.filePath(QStringLiteral("lib/data.txt")), f.layout.backupDir() + QStringLiteral("/e/lib/data.txt")},
        {staging.filePath(QStringLiteral("history.txt")), f.d.filePath(QStringLiteral("history.txt")), f.layout.backupDir() + QStringLiteral("/d/history.txt")},
    };
    QFile::remove(items.last().staged);  // the last rename fails
    StagedSwap swap(f.layout.journal());
    QString error;
    EXPECT_FALSE(swap.run(items, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("history.txt"))) << error.toStdString();
    // The first three items were already in place when the fourth failed. "old" requires that the
    // two replaced files are back and that lib/extra.txt is gone.
    EXPECT_EQ(f.state(), QStringLiteral("old"));
    EXPECT_FALSE(swap.journalExists());
}

// A swap cut off after any number of renames, as by a kill: the next start
// leaves everything old (an unfinished swap) or new (a finished one).
TEST(StagedSwap, RecoveryAfterACutAtEveryRenameLeavesAllOldOrAllNew)
{
    // 3 existing files take two renames each, the new one one rename: 7.
    for (int cut = 0; cut <= 7; ++cut) {
        SCOPED_TRACE(cut);
        Folders f;
        ASSERT_TRUE(writeZip(f.layout.archive(), f.newVersion()));
        Installer installer(f.layout, {500, 500, 500});
        installer.setStopAfterRenames(cut);
        QString error;
        // run() reports failure at every cut, even at 7 when all the renames are done, because the
        // swap was not yet marked as finished.
        EXPECT_FALSE(installer.run(&error));
        // The journal is there even with a cut at 0, so it is written before the first rename.
        // Otherwise a kill right after that rename would leave no record of where the old file
        // went.
        ASSERT_TRUE(QFileInfo::exists(f.layout.journal()));
        ASSERT_TRUE(Installer::recover(f.layout, &error)) << error.toStdString();
        // Cut 7 goes back to the old version too: the journal decides, not the number of files
        // already in place.
        EXPECT_EQ(f.state(), QStringLiteral("old"));
        EXPECT_FALSE(QFileInfo::exists(f.layout.journal()));
        EXPECT_FALSE(QFileInfo::exists(f.layout.backupDir()));
    }
}

TEST(StagedSwap, AJournalThatSaysDoneIsFinished)
{
    Folders f;
    ASSERT_TRUE(writeZip(f.layout.archive(), f.newVersion()));
    UpdateArchive archive(f.layout.archive());
    ASSERT_TRUE(archive.extractTo(f.layout.stagingDir()));
    const QDir staging(f.layout.stagingDir());
    QList<SwapItem> items;
    for (const char* n : {"corvane", "lib/data.txt", "lib/extra.txt"})
        items.append({staging.filePath(QString::fromUtf8(n)), f.e.filePath(QString::fromUtf8(n)),
                      f.layout.backupDir() + QStringLiteral("/e/") + QString::fromUtf8(n)});
    items.append({staging.filePath(QStringLiteral("history.txt")), f.d.filePath(QStringLiteral("history.txt")),
                  f.layout.backupDir() + QStringLiteral("/d/history.txt")});
    StagedSwap swap(f.layout.journal());
    QString error;
    // A successful run() leaves its journal and the backups on disk. Clearing them away is a later
    // step, and a kill may come before it.
    ASSERT_TRUE(swap.run(items, &error));
    // Killed before the backups were removed.
    ASSERT_TRUE(swap.journalExists());
    ASSERT_TRUE(Installer::recover(f.layout, &error));
    // With the swap marked as finished, recovery goes forward: it keeps the new files and removes
    // only the backups and the journal.
    EXPECT_EQ(f.state(), QStringLiteral("new"));
    EXPECT_FALSE(QFileInfo::exists(f.layout.backupDir()));
    EXPECT_FALSE(swap.journalExists());
}

// A real SIGKILL in the middle of the swap (a child process swaps slowly).
TEST(StagedSwap, KilledInTheMiddleOfTheSwapTheNextStartLeavesNoMix)
{
    Folders f;
    ASSERT_TRUE(writeZip(f.layout.archive(), f.newVersion()));
    UpdateArchive archive(f.layout.archive());
    ASSERT_TRUE(archive.extractTo(f.layout.stagingDir()));
    const QDir staging(f.layout.stagingDir());
    QList<SwapItem> items;
    for (const char* n : {"corvane", "lib/data.txt", "lib/extra.txt"})
        items.append({staging.filePath(QString::fromUtf8(n)), f.e.filePath(QString::fromUtf8(n)),
                      f.layout.backupDir() + QStringLiteral("/e/") + QString::fromUtf8(n)});
    items.append({staging.filePath(QStringLiteral("history.txt")), f.d.filePath(QStringLiteral("history.txt")),
                  f.layout.backupDir() + QStringLiteral("/d/history.txt")});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // As the child works on copies of the parent's objects, it has to end with _exit; normal
    // destruction would delete the temporary folders under the parent.
    if (child == 0) {
        StagedSwap swap(f.layout.journal());
        swap.setPauseAfterRenameMs(300);
        QString error;
        swap.run(items, &error);
        ::_exit(0);
    }
    // Wait until the third rename has happened: the new program is in place.
    const QDeadlineTimer cap(testCapMs(kHangCapMs));
    // The program takes two renames, old file out and new file in, so its new text appears with
    // the second. The sleep of 350 ms then outlasts the pause of 300 ms, and lib/data.txt is on
    // its way before the kill.
    while (readAll(f.e.filePath(QStringLiteral("corvane"))) != "new program" && !cap.hasExpired())
        ::usleep(10000);
    ::usleep(350000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Makes sure that the kill really fell between two renames. If the files were all old or all
    // new, the recovery below would prove nothing.
    EXPECT_TRUE(f.state().startsWith(QStringLiteral("mixed"))) << f.state().toStdString();
    QString error;
    ASSERT_TRUE(Installer::recover(f.layout, &error)) << error.toStdString();
    EXPECT_EQ(f.state(), QStringLiteral("old"));
}

// An archive made by Info-ZIP's zip (directory entries, Unix modes) passes
// the check and keeps the executable bit.
TEST(StagedInstall, AnInfoZipArchiveInstallsWithItsModes)
{
    Folders f;
    QTemporaryDir src;
    writeFile(src.filePath(QStringLiteral("corvane")), "new program");
    // zip records the modes it finds on disk, so the bit has to be set before packing.
    QFile::setPermissions(src.filePath(QStringLiteral("corvane")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(src.filePath(QStringLiteral("lib/data.txt")), "new data");
    writeFile(src.filePath(QStringLiteral("lib/extra.txt")), "new extra");
    writeFile(src.filePath(QStringLiteral("history.txt")), "new history");
    QProcess zip;
    // Packing "." from inside the folder gives relative names such as lib/data.txt, as absolute
    // ones would be refused.
    zip.setWorkingDirectory(src.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-qr"), f.layout.archive(), QStringLiteral(".")});
    // A machine without zip skips the test instead of failing it.
    if (!zip.waitForStarted())
        GTEST_SKIP() << "no zip program";
    ASSERT_TRUE(zip.waitForFinished(testCapMs(kHangCapMs)));
    ASSERT_EQ(zip.exitCode(), 0);
    ASSERT_EQ(unzipTest(f.layout.archive()), 0);
    Installer installer(f.layout, {500, 500, 500});
    QString error;
    ASSERT_TRUE(installer.run(&error)) << error.toStdString();
    EXPECT_EQ(f.state(), QStringLiteral("new"));
    EXPECT_TRUE(QFileInfo(f.e.filePath(QStringLiteral("corvane"))).isExecutable());
}

}  // namespace
