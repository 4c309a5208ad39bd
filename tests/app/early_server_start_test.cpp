// The private server started before the windows are made, with the whole
// program: the program takes it over with the data root's lock, a failed
// start reaches the program with its own error text, and a run that ends
// before the settings stops the server it launched. The start on its own is
// tested in tests/data/early_server_start_test.cpp.
#include "data/early_server_start.h"
#include "app/program.h"
#include "platform/appdir.h"
#include "platform/instance_lock.h"
#include "platform/private_db_server.h"
#include "shell/params_file.h"
#include "shell/shutdown.h"
#include "tests/app/program_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class EarlyServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setAppDir(home.path());
        dataDir = appDir() + QStringLiteral("mysql/data");
    }

    void writeParams(bool embedded)
    {
        ConnectionValues v = defaultConnectionValues(false);
        v.embedded = embedded;
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v));
    }

    QTemporaryDir home;
    QString dataDir;
};

TEST_F(EarlyServerTest, AFailedStartReachesTheProgramWithItsOwnErrorText)
{
    writeParams(true);
    // A data folder that looks initialised and a server program that cannot run.
    ASSERT_TRUE(QDir().mkpath(dataDir + QStringLiteral("/mysql")));
    const QString notAProgram = appDir() + QStringLiteral("mariadbd");
    QFile f(notAProgram);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("CORVANE_MARIADBD", QFile::encodeName(notAProgram));
    struct Unset {
        ~Unset() { qunsetenv("CORVANE_MARIADBD"); }
    } unset;
    QString direct;
    ASSERT_FALSE(PrivateDbServer(dataDir).start(&direct));
    ASSERT_FALSE(direct.isEmpty());

    EarlyServerStart early(appDir());
    early.begin();
    EXPECT_TRUE(early.begun());
    ProgramRun run(nullptr, &early);
    QString error;
    EXPECT_FALSE(run.program->preparePrivateServer(&error));
    EXPECT_EQ(error, direct);
    EXPECT_FALSE(run.program->ownsPrivateServer());
    EXPECT_TRUE(run.logLines().contains(QStringLiteral("Запуск сервера базы данных")));
}

TEST_F(EarlyServerTest, TheProgramTakesTheServerOverAndARunEndedBeforeTheSettingsStopsIt)
{
    writeParams(true);
    {
        EarlyServerStart early(appDir());
        early.begin();
        ProgramRun run(nullptr, &early);
        run.app.session.commandLine = {QStringLiteral("-uАдминистратор"), QStringLiteral("-p")};
        start(run);
        ASSERT_FALSE(run.app.session.closing);
        EXPECT_TRUE(run.program->ownsPrivateServer());
        EXPECT_TRUE(run.program->instanceLock().isLocked());
        EXPECT_FALSE(PrivateDbServer(dataDir).serverPids().isEmpty());
        run.program->shutdown().close_tarvisk(true, false);
        EXPECT_EQ(run.process.ended, 1);
        EXPECT_TRUE(PrivateDbServer(dataDir).serverPids().isEmpty());
    }
    {
        // A second copy by the count: the warning, and the server this run's
        // early start launched goes with the run.
        auto early = std::make_unique<EarlyServerStart>(appDir());
        early->begin();
        ASSERT_TRUE(early->begun());
        {
            ProgramRun run(nullptr, early.get(), 2);
            start(run);
            EXPECT_EQ(run.process.ended, 1);
            ASSERT_EQ(run.shown.size(), 1);
            EXPECT_EQ(run.shown[0].text,
                      QStringLiteral("Уже запущена одна копия программы. Нажмите \"ОК\" для выхода..."));
            EXPECT_FALSE(run.program->ownsPrivateServer());
        }
        early.reset();
        EXPECT_TRUE(PrivateDbServer(dataDir).serverPids().isEmpty());
        EXPECT_FALSE(PrivateDbServer(dataDir).isAnswering());
    }
    QFile err(appDir() + QStringLiteral("mysql/mariadbd.err"));
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    const QByteArray log = err.readAll();
    EXPECT_FALSE(log.contains("crashed")) << log.toStdString();
}

}  // namespace
}  // namespace corvane
