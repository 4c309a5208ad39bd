// Entry of every test program: a QApplication (offscreen under ctest) so that
// widget, network and database tests share one event loop. The private
// database server, started by the first test that needs it, is shut down
// after the last test.
//
// The data root of the whole run is a temporary folder, so that nothing a
// test writes (params.cip, log.txt) reaches the user's own data root; a test
// that points the data root elsewhere gets it back when it ends.
#include "platform/appdir.h"
#include "tests/support/halvorn_peer.h"
#include "tests/support/private_server_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

// Removed at exit, after the objects that may still write a last line there.
QString g_dataRoot;

void removeDataRoot()
{
    if (!g_dataRoot.isEmpty())
        QDir(g_dataRoot).removeRecursively();
}

class DataRootReset : public ::testing::EmptyTestEventListener {
public:
    explicit DataRootReset(QString dir) : dir_(std::move(dir)) {}
    void OnTestEnd(const ::testing::TestInfo&) override { corvane::setAppDir(dir_); }

private:
    QString dir_;
};

// A test that starts this program again for one of its tests (a child under
// a virtual display, a stand-in peer) wants that test, whatever share of
// the tests this run was given: googletest has chosen the share before the
// program starts, so the share's variables go here.
class ShareForgotten : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Started as halvorn.exe: the security program's stand-in, not the tests.
    if (int code = 0; corvane::test::runHalvornPeerProgram(argc, argv, &code))
        return code;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Child processes of a test (started from this same program) share the
    // parent's folder; only the parent removes it.
    constexpr char kInherited[] = "CORVANE_TEST_DATA_ROOT";
    QString dataRoot = qEnvironmentVariable(kInherited);
    if (dataRoot.isEmpty()) {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/corvane-test-root-XXXXXX"));
        if (made.isValid()) {
            made.setAutoRemove(false);
            dataRoot = g_dataRoot = made.path();
            qputenv(kInherited, QFile::encodeName(dataRoot));
            std::atexit(removeDataRoot);
        }
    }
    if (!dataRoot.isEmpty())
        corvane::setAppDir(dataRoot);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!dataRoot.isEmpty())
        ::testing::UnitTest::GetInstance()->listeners().Append(new DataRootReset(dataRoot));
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShareForgotten);
    corvane::test::registerPrivateServerEnvironment();
    return RUN_ALL_TESTS();
}
