// The options dialog of the running program against the private server: a
// database name the server does not have, answered "Да" to "Создать ее?",
// is made (tables and settings rows), the user is told, and the program
// ends for the restart; a changed networked server is tried before Apply
// takes it.
#include "app/program.h"
#include "app/startup.h"
#include "data/connection.h"
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "platform/private_db_server.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/params_file.h"
#include "shell/session.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tfmoptions.h"
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/test_caps.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace corvane {
namespace CORVANE_TU {

// Runs the program with its real windows against a private database server, drives its options
// dialog and checks what the server, the connection file and a fake process object hold
// afterwards. SetUp writes a connection file naming dbName, wires the program and pumps events
// until the startup has ended; the tests then work on the dialog it left behind. Message boxes do
// not wait for a person: a hook answers them and keeps them in shown, from which the tests read
// their texts. The language and the remembered start command outlast one test, so TearDown puts
// both back.
class OptionsDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        const qint64 pid = QCoreApplication::applicationPid();
        // The process id goes into both names, so test processes running side by side on one
        // server do not meet in the same database: process 4711 gets opt4711 and optnew4711.
        dbName = QStringLiteral("opt%1").arg(pid);
        newName = QStringLiteral("optnew%1").arg(pid);
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        // Written before the windows and the program exist, so the startup finds dbName as its
        // database.
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();

        app.statusLog.setLogFilePath(appDir() + QStringLiteral("log.txt"));
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            // A box with only an Ok button gets Ok and any other gets Yes, so each offer to create
            // something is agreed to. The hook returns at once, which keeps a click on Apply from
            // blocking the test.
            return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
        });
        createAllWindows(app, {});
        ProgramOptions o;
        o.externalServer = server;
        o.powerOff = &power;
        process.restartStarts = true;
        o.process = &process;
        program = std::make_unique<Program>(app, o);
        program->wire();
        frame = std::make_unique<test::FrameOverride>(program->startup());
        frame->onServiceLogin = [](bool, bool, QString*, QString*) { return false; };
        app.session.commandLine = {QString::fromUtf8("-uАдминистратор"), QStringLiteral("-p")};
        // Started through a link of another name, as the program can be.
        rememberStartCommand({QStringLiteral("/opt/fleet/dispatch"),
                                 {QStringLiteral("--home"), appDir(), QString::fromUtf8("-uАдминистратор"),
                                  QStringLiteral("-p")},
                                 QStringLiteral("/srv/fleet")});
        app.session.formsCreated = true;
        app.mainWindow()->show();
        QElapsedTimer t;
        t.start();
        // The startup goes on through the event loop, so events are pumped in slices of up to 50
        // ms. A program that begins to close, or the time cap, also ends the loop; the assertion
        // below turns a startup still pending into a failure instead of a hang.
        while (app.session.startupPending && !app.session.closing && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(app.session.startupPending);
        options = app.window<TfmOptions>(u"fmOptions");
        ASSERT_NE(options, nullptr);
        // Boxes raised by the startup are dropped, so shown[0] in a test is the first box its own
        // actions caused.
        shown.clear();
    }
    // gtest calls this even when an assertion in SetUp failed, so program and server may still be
    // null and are tested first. The program is shut down unless the test already ended it, the
    // frame built on its startup object goes before it, and the databases are dropped last, when
    // the program no longer exists.
    void TearDown() override
    {
        rememberStartCommand({});
        Language::instance().setlanguage(0);
        if (program && !program->shutdown().hasRun())
            program->shutdown().close_tarvisk(false, false);
        frame.reset();
        program.reset();
        if (server)
            for (const QString& n : {dbName, newName})
                test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(n));
    }

    // Counts over a connection of its own, so it sees what really reached the server. A failed
    // connection, a failed statement or an empty result gives -1, which can pass neither the
    // comparison with 364 nor the one with more than 10.
    int countIn(const QString& database, const QString& sql)
    {
        ConnectionParams p;
        p.socketPath = server->socketPath();
        p.database = database;
        ScopedConnection c(p, QStringLiteral("options_db_test"));
        if (!c.isOpen())
            return -1;
        QSqlQuery q(c.db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    QString log() const
    {
        QStringList out;
        for (int i = 0; i < app.statusLog.lineCount(); ++i)
            out << app.statusLog.line(i);
        return out.join(u'\n');
    }

    // Declared first and so destroyed last: the folder with the connection file and the log
    // outlives the other members.
    QTemporaryDir home;
    PrivateDbServer* server = nullptr;
    QString dbName;
    QString newName;
    App app;
    test::FakePowerOff power;
    std::unique_ptr<Program> program;
    std::unique_ptr<test::FrameOverride> frame;
    TfmOptions* options = nullptr;
    QList<BalloonMessage> shown;
    test::FakeProgramProcess process;
};

TEST_F(OptionsDatabaseTest, AMissingDatabaseAnsweredYesIsCreatedAndTheProgramRestarts)
{
    options->show();
    // The typed name must be unknown, or Apply would have nothing to create. Finding dbName in the
    // same list shows that the list was filled and is not merely empty.
    ASSERT_FALSE(options->bases().contains(newName));
    ASSERT_TRUE(options->bases().contains(dbName));
    options->cbBase_name->setCurrentText(newName);
    options->btApply->click();

    QStringList texts;
    for (const BalloonMessage& m : shown)
        texts << m.text;
    // Fatal, because the checks below index the first box and take the last one.
    ASSERT_GE(shown.size(), 3) << texts.join(u'\n').toStdString();
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Заданная Вами база не существует! Создать ее?"));
    // The creation's own questions (demonstration data) answered Yes, then its completion.
    const auto done = std::find_if(shown.begin(), shown.end(), [this](const BalloonMessage& m) {
        // Found by its kind and the database name rather than by position, since the number of
        // questions asked in between is not fixed here.
        return m.kind == BalloonKind::Information && m.text.contains(newName);
    });
    EXPECT_NE(done, shown.end()) << texts.join(u'\n').toStdString();
    EXPECT_EQ(shown.last().text, QString::fromUtf8("Произошла смена базы. Необходима перезагрузка программы!"));

    EXPECT_EQ(countIn(newName, QStringLiteral("SELECT COUNT(*) FROM params")), 364);
    // DATABASE() is the database this connection was opened on, so tables of other databases on
    // the server are not counted.
    EXPECT_GT(countIn(newName, QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES "
                                              "WHERE TABLE_SCHEMA = DATABASE()")),
              10);
    EXPECT_TRUE(log().contains(QStringLiteral("База данных %1 создана").arg(newName))) << log().toStdString();
    EXPECT_TRUE(options->bases().contains(newName));
    // The restart: the new name in the connection file, the program ended.
    EXPECT_FALSE(options->isVisible());
    EXPECT_TRUE(program->shutdown().hasRun());
    EXPECT_EQ(process.ended, 1);
    QFile cip(appDir() + QStringLiteral("params.cip"));
    ASSERT_TRUE(cip.open(QIODevice::ReadOnly));
    const ParamsRead read = parseParamsFile(cip.readAll(), defaultConnectionValues(false));
    EXPECT_EQ(read.values.name, newName);
    EXPECT_EQ(read.values.lastUser, QStringLiteral("0"));
    // ... and started again exactly as this run was started.
    ASSERT_EQ(process.restarts.size(), 1);
    const StartCommand& again = process.restarts.front();
    EXPECT_EQ(again.program.toStdString(), "/opt/fleet/dispatch");
    EXPECT_EQ(again.arguments, startedAs().arguments);
    EXPECT_EQ(again.workingDirectory.toStdString(), "/srv/fleet");
}

// In the English interface every box of the creation and the restart is
// English.
TEST_F(OptionsDatabaseTest, TheCreationAndRestartBoxesFollowTheLanguage)
{
    QTemporaryDir lng;
    ASSERT_TRUE(lng.isValid());
    Language::instance().start(lng.path());
    // The returned 1 confirms the switch before the dialog is shown; without it, Russian boxes
    // below would say nothing about the translations.
    ASSERT_EQ(Language::instance().setlanguage(1), 1);
    options->show();
    options->cbBase_name->setCurrentText(newName);
    options->btApply->click();

    ASSERT_GE(shown.size(), 3);
    // One letter between U+0400 and U+04FF is enough to fail a box, so a half translated text is
    // caught as well as a wholly Russian one.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    for (const BalloonMessage& m : shown) {
        EXPECT_FALSE(m.title.contains(cyrillic)) << m.title.toStdString();
        EXPECT_FALSE(m.text.contains(cyrillic)) << m.text.toStdString();
    }
    EXPECT_EQ(shown.front().text, QStringLiteral("The database you specified does not exist! Create it?"));
    EXPECT_EQ(shown.last().text, QStringLiteral("The database has changed. The program must be restarted!"));
    EXPECT_EQ(process.restarts.size(), 1);
}

// A server that does not answer is refused before anything is taken; the
// remote user id is forgotten by an accepted Apply.
TEST_F(OptionsDatabaseTest, TheServerTestAndTheRemoteUserIdAreWired)
{
    OptionsDatabase* database = options->applier()->parts.database;
    ASSERT_NE(database, nullptr);
    QString why;
    // Port 1 on the loopback address stands for a server that does not answer. The reason must
    // carry host and port joined, so the user can tell which server failed.
    EXPECT_FALSE(database->testConnection(ServerValues{QStringLiteral("127.0.0.1"), QStringLiteral("root"), {}, 1}, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("127.0.0.1:1"))) << why.toStdString();

    // Any id other than -1 would do; starting from -1, the check below would pass even if Apply
    // left the field alone. No setting is changed here, so Apply closes the dialog without ending
    // the program.
    app.session.remoteUserId = 17;
    options->show();
    options->btApply->click();
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(options->result(), QDialog::Accepted);
    EXPECT_EQ(app.session.remoteUserId, -1);
    EXPECT_FALSE(program->shutdown().hasRun());
}

}  // namespace
}  // namespace corvane
