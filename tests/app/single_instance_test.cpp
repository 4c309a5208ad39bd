// The entry's single-instance test: a second copy is refused before the data
// root is touched, a data root held by a live program refuses at once, and
// one held by a copy that is ending is waited for.
#include "app/single_instance.h"
#include "platform/instance_lock.h"
#include "platform/process_list.h"
#include "tests/support/test_caps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <unistd.h>

namespace corvane {
namespace CORVANE_TU {

// This process's kernel name, put back when the test ends.
class OwnNameKept {
public:
    OwnNameKept()
    {
        QFile f(QStringLiteral("/proc/self/comm"));
        if (f.open(QIODevice::ReadOnly))
            name_ = f.readAll().trimmed();
    }
    ~OwnNameKept()
    {
        QFile f(QStringLiteral("/proc/self/comm"));
        if (!name_.isEmpty() && f.open(QIODevice::WriteOnly))
            f.write(name_);
    }

private:
    QByteArray name_;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.filePath(QStringLiteral("root"));
        lockPath = root + QStringLiteral("/corvane.lock");
    }
    QTemporaryDir dir;
    QString root;
    QString lockPath;
};

TEST_F(SingleInstanceTest, ASecondCopyIsRefusedBeforeItTouchesTheDataRoot)
{
    const SingleInstance r = checkSingleInstance(lockPath, [] { return 2; });
    EXPECT_FALSE(r.alone);
    EXPECT_EQ(r.copies, 2);
    EXPECT_EQ(r.lock, nullptr);
    EXPECT_EQ(r.why, QStringLiteral("Уже запущена копия программы (2 процесса)"));
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST_F(SingleInstanceTest, AloneTheCopyHoldsTheDataRoot)
{
    SingleInstance r = checkSingleInstance(lockPath, [] { return 1; });
    ASSERT_TRUE(r.alone);
    ASSERT_NE(r.lock, nullptr);
    EXPECT_TRUE(r.lock->isLocked());
    EXPECT_EQ(r.lock->holderPid(), qint64(::getpid()));
    // Another copy of any name on the same root is refused by the lock.
    const SingleInstance second = checkSingleInstance(lockPath, [] { return 1; });
    EXPECT_FALSE(second.alone);
    EXPECT_TRUE(second.why.startsWith(QStringLiteral("Папка данных занята другой копией программы"))) << second.why.toStdString();
}

TEST_F(SingleInstanceTest, ARootHeldByALiveProgramRefusesAtOnce)
{
    InstanceLock other(lockPath);
    ASSERT_TRUE(other.tryLock());
    QElapsedTimer t;
    t.start();
    const int waitMs = testCapMs(kHangCapMs);
    const SingleInstance r = checkSingleInstance(lockPath, [] { return 1; }, waitMs);
    EXPECT_FALSE(r.alone);
    EXPECT_LT(t.elapsed(), waitMs / 2) << "it waited for a live holder";
    EXPECT_EQ(r.lock, nullptr);
}

// The holder (this process, marked as ending the way a shutdown marks it)
// lets go after a while: the new copy waits for it; one that never lets go
// is refused once the wait is over.
TEST_F(SingleInstanceTest, ARootHeldByAnEndingCopyIsWaitedFor)
{
    OwnNameKept keep;
    {
        InstanceLock ending(lockPath);
        ASSERT_TRUE(ending.tryLock());
        ProcessList::markThisProcessEnding();
        const SingleInstance r = checkSingleInstance(lockPath, [] { return 1; }, 300);
        EXPECT_FALSE(r.alone);
    }
    InstanceLock ending(lockPath);
    ASSERT_TRUE(ending.tryLock());
    std::future<SingleInstance> check = std::async(std::launch::async, [this] {
        return checkSingleInstance(lockPath, [] { return 1; }, testCapMs(kHangCapMs));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(check.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    ending.unlock();
    const SingleInstance r = check.get();
    ASSERT_TRUE(r.alone) << r.why.toStdString();
    EXPECT_TRUE(r.lock->isLocked());
}

}  // namespace
}  // namespace corvane
