#pragma once
// The whole program as its entry wires it (WiredProgram), on a database of
// its own on the private test server.
//   ProgramDatabaseTest: a data root of its own whose params.cip names a
//     database (the stem and the process id), dropped at the end.
//   WiredRun: one run of the program on that data root, logged in as the
//     administrator; a test that restarts the program makes a second one.
#include "app/bookmarks_wiring.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/params_file.h"
#include "shell/windows/tform1.h"
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane::test {

// The first start's offer of the demonstration data: answered No unless a
// test asks for that data, so that a test's own rows are the only ones.
inline constexpr int kDemonstrationQuestion = 1126;

// The balloon's answer when a test has no other: OK, or Yes to a question
// (No to the demonstration data).
inline int okOrYes(const BalloonMessage& m)
{
    if (m.buttons == BalloonButtons::Ok)
        return int(MessageBalloon::Ok);
    return int(m.text == restr(kDemonstrationQuestion) ? MessageBalloon::No : MessageBalloon::Yes);
}

class ProgramDatabaseTest : public ::testing::Test {
protected:
    explicit ProgramDatabaseTest(QString stem) : stem_(std::move(stem)) {}

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        QString error;
        server = privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        dbName = stem_ + QString::number(QCoreApplication::applicationPid());
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        if (server)
            execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
        setAppDir(before);
    }

    QTemporaryDir home;
    QString before;
    PrivateDbServer* server = nullptr;
    QString dbName;

private:
    QString stem_;
};

struct WiredRun {
    // `prepare` runs before the windows are made (settings, the balloon's
    // answer; by default every message is answered okOrYes), `beforeStart`
    // after the wiring and before the start-up.
    explicit WiredRun(PrivateDbServer* server, const std::function<void(WiredRun&)>& prepare = {},
                      const std::function<void(WiredRun&)>& beforeStart = {})
    {
        app.statusLog.setLogFilePath(appDir() + QStringLiteral("log.txt"));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.balloon.setTestHook([](const BalloonMessage& m) { return okOrYes(m); });
        if (prepare)
            prepare(*this);
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        if (!form1)
            return;
        ProgramOptions o;
        o.externalServer = server;
        o.powerOff = &power;
        o.process = &process;
        wired = std::make_unique<WiredProgram>(app, *form1, o);
        login = std::make_unique<FrameOverride>(wired->program().startup());
        login->onServiceLogin = [](bool, bool, QString*, QString*) { return false; };
        if (beforeStart)
            beforeStart(*this);
        app.session.commandLine = {QString::fromUtf8("-uАдминистратор"), QStringLiteral("-p")};
        app.session.formsCreated = true;
        app.mainWindow()->show();
        QElapsedTimer t;
        t.start();
        while (app.session.startupPending && !app.session.closing && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The bookmarks the start-up asked for are read on a worker.
        while (wired->bookmarks().reading() && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ~WiredRun()
    {
        if (wired && wired->program().shutdown().isPending())
            wired->program().shutdown().runPending();
        if (wired && !wired->program().shutdown().hasRun())
            wired->program().shutdown().close_tarvisk(true, false);
        login.reset();
        wired.reset();
    }
    WiredRun(const WiredRun&) = delete;
    WiredRun& operator=(const WiredRun&) = delete;

    bool started() const { return wired && !app.session.startupPending && !app.session.closing; }
    QSqlDatabase db() { return wired->program().data().db(); }
    QStringList logLines() const
    {
        QStringList out;
        for (int i = 0; i < app.statusLog.lineCount(); ++i)
            out << app.statusLog.line(i);
        return out;
    }

    FakeProgramProcess process;
    App app;
    FakePowerOff power;
    TForm1* form1 = nullptr;
    std::unique_ptr<WiredProgram> wired;
    std::unique_ptr<FrameOverride> login;
};

// A `prepare` for WiredRun: every message the balloon shows is kept in
// `shown` and answered okOrYes.
inline std::function<void(WiredRun&)> keepBalloons(QList<BalloonMessage>& shown)
{
    return [&shown](WiredRun& r) {
        r.app.balloon.setTestHook([&shown](const BalloonMessage& m) {
            shown << m;
            return okOrYes(m);
        });
    };
}

}  // namespace corvane::test
