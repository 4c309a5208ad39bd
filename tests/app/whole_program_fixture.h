#pragma once
// The whole program wired in a fresh data root as its entry wires it, with
// no database and no start-up run: every window created, the map kept
// offline, every balloon answered Ok and kept in `shown`. A fixture that
// needs more (a hook of its own, a loaded track) adds it after
// WholeProgramTest::SetUp().
#include "app/startup.h"
#include "app/wired_program.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

#include <QList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {

class WholeProgramTest : public ::testing::Test {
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
        app->balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            return int(MessageBalloon::Ok);
        });
        createAllWindows(*app, {});
        form1 = app->window<TForm1>(u"Form1");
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
    TForm1* form1 = nullptr;
    std::unique_ptr<WiredProgram> wired;
    QList<BalloonMessage> shown;
};

}  // namespace corvane::test
