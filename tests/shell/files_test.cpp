/*
 * Runs resource extraction, program starts, file copies and size queries against real files in the
 * fixture's temporary folder. A test writes its sources there, makes the call and reads the
 * results back from disk, so contents are compared as well as return values. The later copy tests
 * pass an observer whose answers they set themselves, which lets them cancel at a chosen moment or
 * refuse a replacement. The program test needs a POSIX sh.
 */
#include "shell/files.h"
#include "tests/shell/qt_print.h"
#include "tests/shell/temp_files.h"
#include "tests/support/test_caps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace corvane {
namespace CORVANE_TU {

using test::readAll;
using test::writeFile;

using FilesTest = test::TempFolderTest;

TEST_F(FilesTest, LoadFromResourcesWritesAndReplaces)
{
    const QByteArray expected = readAll(QStringLiteral(":/test/resource_sample.bin"));
    // Pins the sample's size first, so the comparisons below cannot pass on two empty reads.
    ASSERT_EQ(expected.size(), 3000);
    const QString target = at(QStringLiteral("updater.zip"));
    load_from_resources(QStringLiteral(":/test/resource_sample.bin"), target);
    EXPECT_EQ(readAll(target), expected);

    // The old content is longer than the 3000 bytes of the resource, so a file that was
    // overwritten but not shortened would fail the comparison.
    ASSERT_TRUE(writeFile(target, QByteArray(10000, 'x')));
    load_from_resources(QStringLiteral(":/test/resource_sample.bin"), target);
    EXPECT_EQ(readAll(target), expected);
}

TEST_F(FilesTest, LoadFromResourcesFailureLeavesNoFile)
{
    const QString target = at(QStringLiteral("old.bin"));
    // A file from before must go as well: after a failed load the target does not exist, rather
    // than holding stale content.
    ASSERT_TRUE(writeFile(target, "stale"));
    EXPECT_THROW(load_from_resources(QStringLiteral(":/test/missing.bin"), target), FileError);
    EXPECT_FALSE(QFile::exists(target));

    // The parent folders do not exist, and the load is expected to fail rather than create them.
    const QString unwritable = at(QStringLiteral("no/such/folder/x.bin"));
    EXPECT_THROW(load_from_resources(QStringLiteral(":/test/resource_sample.bin"), unwritable),
                 FileError);
    EXPECT_FALSE(QFile::exists(unwritable));
    // No scratch file is left behind either.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(FilesTest, RunProcessWaitsOrNot)
{
    const QString done = at(QStringLiteral("done.txt"));
    // The sleep makes a call that does not wait return before the file is written. The double
    // quotes keep the script together as the one argument of sh -c.
    EXPECT_TRUE(RunProcess(QStringLiteral("sh -c \"sleep 0.3; echo hi > '%1'\"").arg(done), true,
                           false));
    EXPECT_EQ(readAll(done), QByteArray("hi\n"));  // there as soon as it returns

    // Not waiting: the program goes on only once the test, after the call
    // returned, opens its gate (it gives up by itself after 20 s), so no
    // clock decides, however loaded the machine.
    const QString gate = at(QStringLiteral("gate"));
    const QString later = at(QStringLiteral("later.txt"));
    EXPECT_TRUE(RunProcess(QStringLiteral("sh -c \"i=0; while [ ! -f '%1' ] && [ $i -lt 400 ]; do sleep 0.05; "
                                          "i=$((i+1)); done; touch '%2'\"")
                               .arg(gate, later),
                           false, false));
    // Had the call waited, the loop would have used up its 400 rounds and touched the file before
    // the call returned.
    EXPECT_FALSE(QFile::exists(later)) << "the call waited for the program";
    ASSERT_TRUE(writeFile(gate, "open"));
    // The program runs on by itself now, so its file is polled for, up to a cap, rather than
    // expected at once.
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(later) && timer.elapsed() < testCapMs(kHangCapMs))
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(later));

    // A program that cannot be started gives false whether or not the call waits, and so does an
    // empty command line.
    EXPECT_FALSE(RunProcess(QStringLiteral("/no/such/program --x"), true, false));
    EXPECT_FALSE(RunProcess(QStringLiteral("/no/such/program"), false, true));
    EXPECT_FALSE(RunProcess(QString(), true, false));
}

TEST_F(FilesTest, CopyOneFile)
{
    ASSERT_TRUE(writeFile(at(QStringLiteral("src/a.txt")), "alpha"));
    // The folder has to exist first: an existing folder receives the file under its own name,
    // while a missing path is taken as the new file's name.
    QDir().mkpath(at(QStringLiteral("dst")));

    // Into an existing folder under its own name.
    EXPECT_TRUE(CopyFiles(at(QStringLiteral("src/a.txt")), at(QStringLiteral("dst"))));
    EXPECT_EQ(readAll(at(QStringLiteral("dst/a.txt"))), QByteArray("alpha"));
    // To a new name, creating the missing folders.
    EXPECT_TRUE(CopyFiles(at(QStringLiteral("src/a.txt")), at(QStringLiteral("new/b.txt"))));
    EXPECT_EQ(readAll(at(QStringLiteral("new/b.txt"))), QByteArray("alpha"));
    // Over an existing file.
    ASSERT_TRUE(writeFile(at(QStringLiteral("dst/a.txt")), "old and longer"));
    // The content being replaced is longer, 14 bytes against 5, so a leftover tail would show.
    EXPECT_TRUE(CopyFiles(at(QStringLiteral("src/a.txt")), at(QStringLiteral("dst"))));
    EXPECT_EQ(readAll(at(QStringLiteral("dst/a.txt"))), QByteArray("alpha"));
    // Onto itself, or from nowhere.
    EXPECT_FALSE(CopyFiles(at(QStringLiteral("src/a.txt")), at(QStringLiteral("src/a.txt"))));
    // The source must survive the refusal; opening it for writing before noticing that both paths
    // are the same would empty it.
    EXPECT_EQ(readAll(at(QStringLiteral("src/a.txt"))), QByteArray("alpha"));
    EXPECT_FALSE(CopyFiles(at(QStringLiteral("src/none.txt")), at(QStringLiteral("dst"))));
    EXPECT_STREQ(kFileCopyCancelled, "File copy process cancelled");
}

TEST_F(FilesTest, CopyFoldersRecursively)
{
    ASSERT_TRUE(writeFile(at(QStringLiteral("tree/a.txt")), "a"));
    // The explicit length is needed because the content starts with a zero byte, which would
    // otherwise end the string at once.
    ASSERT_TRUE(writeFile(at(QStringLiteral("tree/sub/deep/b.bin")), QByteArray("\0\1\2", 3)));
    ASSERT_TRUE(writeFile(at(QStringLiteral("tree/.hidden")), "h"));

    // The destination does not exist yet, so it becomes the copy of the tree itself. The same call
    // further down finds it there and makes copy/tree instead.
    EXPECT_TRUE(CopyFiles(at(QStringLiteral("tree")), at(QStringLiteral("copy"))));
    EXPECT_EQ(readAll(at(QStringLiteral("copy/a.txt"))), QByteArray("a"));
    EXPECT_EQ(readAll(at(QStringLiteral("copy/sub/deep/b.bin"))), QByteArray("\0\1\2", 3));
    EXPECT_EQ(readAll(at(QStringLiteral("copy/.hidden"))), QByteArray("h"));

    // An existing destination folder receives the folder itself.
    EXPECT_TRUE(CopyFiles(at(QStringLiteral("tree")), at(QStringLiteral("copy"))));
    EXPECT_EQ(readAll(at(QStringLiteral("copy/tree/sub/deep/b.bin"))), QByteArray("\0\1\2", 3));

    // Never into itself.
    EXPECT_FALSE(CopyFiles(at(QStringLiteral("tree")), at(QStringLiteral("tree"))));
    // A copy into its own subfolder would keep finding the files it has just made. The refusal
    // comes before any folder is created, as the next check shows.
    EXPECT_FALSE(CopyFiles(at(QStringLiteral("tree")), at(QStringLiteral("tree/sub/x"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("tree/sub/x"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("tree/tree"))));
}

// Progress counts the bytes of every file, folders included; a cancel in
// the middle of a file leaves that file as it was and stops the copy.
// A copy's observer that answers through the test's functions (unset: go on).
struct TestObserver final : CopyObserver {
    // Gets the bytes copied so far and the sum over all files; true goes on, false cancels.
    std::function<bool(qint64 done, qint64 total)> progressAnswer;
    std::function<bool(const QString& existing)> replaceAnswer;
    bool progress(qint64 done, qint64 total) override { return !progressAnswer || progressAnswer(done, total); }
    bool confirmReplace(const QString& existing) override { return !replaceAnswer || replaceAnswer(existing); }
};

TEST_F(FilesTest, CopyReportsProgressAndStopsWhenCancelled)
{
    // The 5 bytes over three whole MiB make the last piece a short one.
    const QByteArray big(3 * 1024 * 1024 + 5, 'b');  // four pieces
    ASSERT_TRUE(writeFile(at(QStringLiteral("tree/a.txt")), "12345"));
    ASSERT_TRUE(writeFile(at(QStringLiteral("tree/sub/z.bin")), big));

    std::vector<std::pair<qint64, qint64>> seen;
    TestObserver hooks;
    hooks.progressAnswer = [&](qint64 done, qint64 total) {
        seen.emplace_back(done, total);
        return true;
    };
    ASSERT_TRUE(CopyFiles(at(QStringLiteral("tree")), at(QStringLiteral("copy")), hooks));
    // The total is known before the first byte is copied: 5 + 3145733 = 3145738, already reported
    // together with 0 done.
    const qint64 total = 5 + big.size();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), std::make_pair(qint64(0), total));
    EXPECT_EQ(seen.back(), std::make_pair(total, total));
    // Reports may repeat a value but never go back, even when the copy moves on to the next file.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].first, seen[i - 1].first);

    // Cancelled after the second piece of the big file, which already
    // exists with other content: it keeps that content.
    ASSERT_TRUE(writeFile(at(QStringLiteral("copy/sub/z.bin")), "old"));
    int calls = 0;
    // The first three reports go on whatever they say; from the fourth on, a report with 5 or more
    // bytes done answers false.
    hooks.progressAnswer = [&](qint64 done, qint64) { return ++calls < 4 || done < 5; };
    EXPECT_FALSE(CopyFiles(at(QStringLiteral("tree")), at(QStringLiteral("copy")), hooks));
    EXPECT_EQ(readAll(at(QStringLiteral("copy/sub/z.bin"))), QByteArray("old"));

    // Cancelled before the first byte: nothing is made.
    hooks.progressAnswer = [](qint64, qint64) { return false; };
    // The first report, with 0 bytes done, comes before the destination is created, so refusing it
    // leaves no trace on disk.
    EXPECT_FALSE(CopyFiles(at(QStringLiteral("tree")), at(QStringLiteral("none")), hooks));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("none"))));
}

// Replacing an existing file asks first; a refusal stops the copy and keeps
// the file, files that did not exist are copied without a question.
TEST_F(FilesTest, ReplacingAnExistingFileAsksFirst)
{
    ASSERT_TRUE(writeFile(at(QStringLiteral("src/a.txt")), "new a"));
    ASSERT_TRUE(writeFile(at(QStringLiteral("src/b.txt")), "new b"));
    // Only b.txt has a counterpart in the destination, so it alone may raise the question.
    ASSERT_TRUE(writeFile(at(QStringLiteral("out/b.txt")), "old b"));

    QStringList asked;
    TestObserver hooks;
    hooks.replaceAnswer = [&](const QString& existing) {
        asked.append(QFileInfo(existing).fileName());
        return false;
    };
    EXPECT_FALSE(CopyFiles(at(QStringLiteral("src/*.txt")), at(QStringLiteral("out")), hooks));
    EXPECT_EQ(asked, QStringList{QStringLiteral("b.txt")});
    // A stopped copy is not rolled back: a.txt went over before the refusal and stays, although
    // the call returned false.
    EXPECT_EQ(readAll(at(QStringLiteral("out/a.txt"))), QByteArray("new a"));
    EXPECT_EQ(readAll(at(QStringLiteral("out/b.txt"))), QByteArray("old b"));

    // By now out/a.txt exists as well, so this answer has to cover both files.
    hooks.replaceAnswer = [&](const QString&) { return true; };
    EXPECT_TRUE(CopyFiles(at(QStringLiteral("src/*.txt")), at(QStringLiteral("out")), hooks));
    EXPECT_EQ(readAll(at(QStringLiteral("out/b.txt"))), QByteArray("new b"));
}

TEST_F(FilesTest, CopyWithWildcards)
{
    ASSERT_TRUE(writeFile(at(QStringLiteral("src/one.txt")), "1"));
    ASSERT_TRUE(writeFile(at(QStringLiteral("src/TWO.TXT")), "2"));
    ASSERT_TRUE(writeFile(at(QStringLiteral("src/three.dat")), "3"));
    ASSERT_TRUE(writeFile(at(QStringLiteral("src/f1.log")), "x"));
    ASSERT_TRUE(writeFile(at(QStringLiteral("src/f22.log")), "y"));

    // The pattern ignores case, so TWO.TXT matches *.txt. The missing destination is created as a
    // folder to hold the matches.
    EXPECT_TRUE(CopyFiles(at(QStringLiteral("src/*.txt")), at(QStringLiteral("out"))));
    QStringList copied = QDir(at(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name);
    // Sorting by name is case-sensitive here, which puts the capitals first.
    EXPECT_EQ(copied, (QStringList{QStringLiteral("TWO.TXT"), QStringLiteral("one.txt")}));

    // A ? stands for exactly one character, so f1.log matches and f22.log does not. Even with this
    // single match, logs becomes a folder and not a file name.
    EXPECT_TRUE(CopyFiles(at(QStringLiteral("src/f?.log")), at(QStringLiteral("logs"))));
    copied = QDir(at(QStringLiteral("logs"))).entryList(QDir::Files);
    EXPECT_EQ(copied, QStringList{QStringLiteral("f1.log")});

    // A pattern without a match is a failure, not a copy of nothing, and so is a source folder
    // that does not exist.
    EXPECT_FALSE(CopyFiles(at(QStringLiteral("src/*.none")), at(QStringLiteral("out2"))));
    EXPECT_FALSE(CopyFiles(at(QStringLiteral("missing/*.txt")), at(QStringLiteral("out3"))));
}

TEST_F(FilesTest, GetFileSize)
{
    ASSERT_TRUE(writeFile(at(QStringLiteral("five.bin")), "12345"));
    ASSERT_TRUE(writeFile(at(QStringLiteral("empty.bin")), ""));
    QDir().mkpath(at(QStringLiteral("folder")));
    EXPECT_EQ(GetFileSize(at(QStringLiteral("five.bin"))), 5);
    EXPECT_EQ(GetFileSize(at(QStringLiteral("empty.bin"))), 0);
    // A folder counts as found with size 0; -1 is kept for paths where nothing exists, so callers
    // can tell a missing file from an empty one.
    EXPECT_EQ(GetFileSize(at(QStringLiteral("folder"))), 0);
    EXPECT_EQ(GetFileSize(at(QStringLiteral("missing.bin"))), -1);
    EXPECT_EQ(GetFileSize(QString()), -1);
    // A pattern gives the size of a matching file; five.bin is the only match here.
    EXPECT_EQ(GetFileSize(at(QStringLiteral("f*.bin"))), 5);
    EXPECT_EQ(GetFileSize(at(QStringLiteral("*.none"))), -1);

    // Archives and databases pass 4 GB; the size must not wrap.
    QFile big(at(QStringLiteral("big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Only the length is set and no data is written, so this is quick where sparse files work;
    // elsewhere the test is skipped, not failed.
    if (!big.resize(5LL << 30))
        GTEST_SKIP() << "no sparse 5 GB file here";
    big.close();
    // 5 GiB is 5368709120 bytes; a size cut to 32 bits would come back as 1 GiB.
    EXPECT_EQ(GetFileSize(at(QStringLiteral("big.bin"))), 5LL << 30);
}

}  // namespace
}  // namespace corvane
