// The whole program wired as its entry wires it: nothing another subsystem
// asks for is missing and no window-state binding names a control that
// does not exist, except what the pending list owns up to.
#include "app/pending.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// The program wired in a fresh data root, as its entry wires it.
class WholeProgramWiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        app = std::make_unique<App>();
        app->statusLog.setLogFilePath(home.filePath(QStringLiteral("log.txt")));
        app->settings.autoLoadTiles = false;
        app->settings.mapRasterCache = false;
        app->balloon.setTestHook([](const BalloonMessage&) { return int(MessageBalloon::Ok); });
        createAllWindows(*app, {});
        TForm1* form1 = app->forms.Form1.data();
        ASSERT_NE(form1, nullptr);
        wired = std::make_unique<WiredProgram>(*app, *form1);
    }
    void TearDown() override
    {
        wired.reset();
        app.reset();
        setAppDir(before);
    }

    QTemporaryDir home;
    QString before;
    std::unique_ptr<App> app;
    std::unique_ptr<WiredProgram> wired;
};

TEST_F(WholeProgramWiring, EveryGapIsOnThePendingListAndEveryListedGapIsStillThere)
{
    {
        const QStringList gaps = wired->gaps();
        const QStringList& pending = pendingGaps();
        QStringList unlisted;
        for (const QString& gap : gaps)
            if (!pending.contains(gap))
                unlisted << gap;
        QStringList gone;
        for (const QString& owed : pending)
            if (!gaps.contains(owed))
                gone << owed;
        EXPECT_TRUE(unlisted.isEmpty()) << "not on the pending list:\n  "
                                        << unlisted.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(gone.isEmpty()) << "built: take off the pending list:\n  "
                                    << gone.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_EQ(pending.size(), QSet<QString>(pending.begin(), pending.end()).size())
            << "a gap listed twice";
    }
}

// A hook the running program calls is filled by the wiring; an unset one
// would silently skip its step (the redraw after a download, the message
// log of the tracker server, the end of the link animation).
TEST_F(WholeProgramWiring, EveryHookTheProgramCallsIsSet)
{
    const QStringList unset = wired->unsetHooks();
    EXPECT_TRUE(unset.isEmpty()) << "hooks the program calls but nobody set:\n  "
                                 << unset.join(QStringLiteral("\n  ")).toStdString();
}

}  // namespace
}  // namespace corvane
