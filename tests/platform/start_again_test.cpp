// The restart's hand-over from the ending copy to the new one: the new
// copy's arguments, their reading, and the wait for the old process.
#include "platform/start_again.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(StartAgain, TheNewCopyGetsTheDataRootTheOldProcessAndTheFirstStartsArguments)
{
    const QStringList args = startAgainArguments(
        {QStringLiteral("-uАдминистратор"), QStringLiteral("--after"), QStringLiteral("17"), QStringLiteral("-at"),
         QStringLiteral("--home=/elsewhere")},
        QStringLiteral("/data/root/"), 4242);
    EXPECT_EQ(args, (QStringList{"--home", "/data/root/", "--after", "4242", "-uАдминистратор", "-at"}));

    QStringList read = QStringList{QStringLiteral("corvane")} + args;
    EXPECT_EQ(takeAfterArgument(read), 4242);
    EXPECT_EQ(read, (QStringList{"corvane", "--home", "/data/root/", "-uАдминистратор", "-at"}));
    EXPECT_EQ(takeAfterArgument(read), 0);  // none left

    const struct {
        QStringList in;
        QStringList left;
    } odd[] = {
        {{"corvane", "--after"}, {"corvane"}},
        {{"corvane", "--after", "x", "-at"}, {"corvane", "-at"}},
        {{"corvane", "--after", "-5"}, {"corvane"}},
    };
    for (const auto& c : odd) {
        QStringList in = c.in;
        EXPECT_EQ(takeAfterArgument(in), 0) << c.in.join(u' ').toStdString();
        EXPECT_EQ(in, c.left);
    }
}

TEST(StartAgain, TheWaitEndsWhenTheOldProcessEndsAndNotBefore)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sleep")).isEmpty())
        GTEST_SKIP() << "no sleep";
    QProcess old;
    old.start(QStringLiteral("sleep"), {QStringLiteral("0.6")});
    ASSERT_TRUE(old.waitForStarted());
    const qint64 pid = old.processId();
    EXPECT_FALSE(waitForProcessEnd(pid, 100));
    QElapsedTimer t;
    t.start();
    // Ended but not yet collected by its parent (this test): it counts as
    // ended.
    EXPECT_TRUE(waitForProcessEnd(pid, 10000));
    EXPECT_LT(t.elapsed(), 5000);
    old.waitForFinished();
    EXPECT_TRUE(waitForProcessEnd(pid, 0));
}

}  // namespace
}  // namespace corvane
