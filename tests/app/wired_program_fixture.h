#pragma once
// The whole program as its entry wires it (WiredProgram), started on a
// database of its own on the private test server and logged in as the
// administrator. A test fixture derives from it and may set the settings
// and the balloon's answer before start() through beforeStart().
#include "app/startup.h"
#include "app/wired_program.h"
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/params_file.h"
#include "shell/windows/tform1.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {

class WiredProgramTest : public ::testing::Test {
protected:
    // The stem of the database's name (the process id is added).
    explicit WiredProgramTest(QString stem) : stem_(std::move(stem)) {}

    // Settings and hooks before the program starts.
    virtual void beforeStart() {}
    // The balloon's answer; every message is kept in `shown`.
    virtual int answer(const BalloonMessage& m)
    {
        return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
    }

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

        app.statusLog.setLogFilePath(appDir() + QStringLiteral("log.txt"));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.balloon.setTestHook([this](BalloonMessage& m) {
            shown << m;
            return answer(m);
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        ProgramOptions o;
        o.externalServer = server;
        o.powerOff = &power;
        o.runningCopies = [] { return 1; };
        o.endProcess = [] {};
        wired = std::make_unique<WiredProgram>(app, *form1, o);
        login = std::make_unique<FrameOverride>(wired->program().startup());
        login->onServiceLogin = [](bool, bool, QString*, QString*) { return false; };
        beforeStart();
        app.session.commandLine = {QString::fromUtf8("-uАдминистратор"), QStringLiteral("-p")};
        app.session.formsCreated = true;
        app.mainWindow()->show();
        QElapsedTimer t;
        t.start();
        while (app.session.startupPending && !app.session.closing && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(app.session.startupPending);
    }
    void TearDown() override
    {
        Language::instance().setlanguage(0);
        if (wired) {
            if (!wired->program().shutdown().hasRun())
                wired->program().shutdown().close_tarvisk(true, false);
            login.reset();
            wired.reset();
        }
        if (server)
            execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
        setAppDir(before);
    }

    QSqlDatabase db() { return wired->program().data().db(); }
    QStringList logLines() const
    {
        QStringList out;
        for (int i = 0; i < app.statusLog.lineCount(); ++i)
            out << app.statusLog.line(i);
        return out;
    }

    QTemporaryDir home;
    QString before;
    PrivateDbServer* server = nullptr;
    QString dbName;
    App app;
    FakePowerOff power;
    TForm1* form1 = nullptr;
    std::unique_ptr<WiredProgram> wired;
    std::unique_ptr<FrameOverride> login;
    QList<BalloonMessage> shown;

private:
    QString stem_;
};

}  // namespace corvane::test
