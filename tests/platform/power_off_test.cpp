/*
 * Checks that power-off commands are tried in list order up to the first success, and that the
 * error text covers each failure when none succeeds. The real default commands are only compared,
 * not run; the tests that do run commands pass their own list to the constructor.
 */
#include "platform/power_off.h"

#include "tests/support/fake_power_off.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(SystemPowerOff, TakesTheDocumentedCommands)
{
    const QList<SystemPowerOff::Command> commands = SystemPowerOff::defaultCommands();
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands.at(0), (QStringList{"systemctl", "poweroff"}));
    EXPECT_EQ(commands.at(1), (QStringList{"shutdown", "-h", "now"}));
}

// Harmless commands stand in for systemctl and shutdown.
TEST(SystemPowerOff, FallsBackToTheNextCommandAndStopsAtTheFirstSuccess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath("second-ran");
    const QString third = dir.filePath("third-ran");
    // With sh -c the first argument after the script becomes $0, so the path needs no quoting
    // inside the script.
    SystemPowerOff off({{"false"},
                        {"sh", "-c", "touch \"$0\"", marker},
                        {"sh", "-c", "touch \"$0\"", third}});
    QString error;
    EXPECT_TRUE(off.powerOff(&error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(third));
}

TEST(SystemPowerOff, ReportsEveryFailure)
{
    // Two kinds of failure: a program that cannot be started, and one that runs but exits with 3,
    // whose output must be reported as well.
    SystemPowerOff off({{"/nonexistent/systemctl", "poweroff"}, {"sh", "-c", "echo denied; exit 3"}});
    QString error;
    EXPECT_FALSE(off.powerOff(&error));
    EXPECT_TRUE(error.contains("/nonexistent/systemctl")) << error.toStdString();
    EXPECT_TRUE(error.contains("exit code 3")) << error.toStdString();
    EXPECT_TRUE(error.contains("denied")) << error.toStdString();

    // With no command to try, the result is a failure, not a success by default.
    SystemPowerOff none(QList<SystemPowerOff::Command>{});
    EXPECT_FALSE(none.powerOff(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(FakePowerOff, StandsInThroughTheInterface)
{
    test::FakePowerOff fake(false);
    PowerOff& off = fake;
    QString error;
    EXPECT_FALSE(off.powerOff(&error));
    EXPECT_FALSE(error.isEmpty());
    fake.setAccept(true);
    EXPECT_TRUE(off.powerOff());
    // The refused call counts as well: one refused and one accepted make 2.
    EXPECT_EQ(fake.calls(), 2);
}

}  // namespace
}  // namespace corvane
