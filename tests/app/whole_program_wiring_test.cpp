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
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(WholeProgramWiring, EveryGapIsOnThePendingListAndEveryListedGapIsStillThere)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString before = appDir();
    setAppDir(home.path());
    {
        App app;
        app.statusLog.setLogFilePath(home.filePath(QStringLiteral("log.txt")));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.balloon.setTestHook([](const BalloonMessage&) { return int(MessageBalloon::Ok); });
        createAllWindows(app, {});
        auto* form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        WiredProgram wired(app, *form1);

        const QStringList gaps = wired.gaps();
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
    setAppDir(before);
}

}  // namespace
}  // namespace corvane
