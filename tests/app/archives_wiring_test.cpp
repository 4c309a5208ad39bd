// The archives of old messages in the running program against the private
// server: the question at the cleanup (declined: nothing changes and the
// archive button says nothing is old), the cleanup of the planner's task
// without a question, the archive list with its sort and tint, restoring
// and viewing an archive.
#include "app/archives_wiring.h"
#include "app/program.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/sql_names.h"
#include "data/windows/tfmviewtext.h"
#include "platform/appdir.h"
#include "platform/private_db_server.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/params_file.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/test_caps.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace corvane {
namespace CORVANE_TU {

class ArchivesWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        dbName = QStringLiteral("arch%1").arg(QCoreApplication::applicationPid());
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();
        app.statusLog.setLogFilePath(appDir() + QStringLiteral("log.txt"));
        app.balloon.setTestHook([this](BalloonMessage& m) {
            shown << m;
            if (m.buttons == BalloonButtons::Ok)
                return int(MessageBalloon::Ok);
            m.checked = keepArchive;
            return int(answer);
        });
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        ProgramOptions o;
        o.externalServer = server;
        o.powerOff = &power;
        o.process = &process;
        wired = std::make_unique<WiredProgram>(app, *form1, o);
        frame = std::make_unique<test::FrameOverride>(wired->program().startup());
        frame->onServiceLogin = [](bool, bool, QString*, QString*) { return false; };
        app.session.commandLine = {QString::fromUtf8("-uАдминистратор"), QStringLiteral("-p")};
        app.session.formsCreated = true;
        answer = MessageBalloon::No;  // the start-up's question
        form1->show();
        QElapsedTimer t;
        t.start();
        while (app.session.startupPending && !app.session.closing && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(app.session.startupPending);
        options = app.window<TfmOptions>(u"fmOptions");
        ASSERT_NE(options, nullptr);
        folder = wired->archives().archiveFolder();
        startupShown = shown;
        shown.clear();
    }
    void TearDown() override
    {
        if (wired && !wired->program().shutdown().hasRun())
            wired->program().shutdown().close_tarvisk(false, false);
        frame.reset();
        wired.reset();
        if (server)
            test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
        setAppDir(before);
    }

    QSqlDatabase db() { return wired->program().data().db(); }
    int count(const QString& sql)
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    void addOld(int n)
    {
        QSqlQuery q(db());
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message, speed, "
                                              "satellite) VALUES (1, '2020-01-0%1', '10:00:00', %2, 37, 255, 10, 9)")
                                   .arg(i % 9 + 1)
                                   .arg(55 + (i % 9) * 0.01)));
        ASSERT_TRUE(q.exec("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) "
                           "VALUES (1, CURDATE(), '00:00:00', 55, 37, 255)"));
    }
    QStringList listNames()
    {
        QStringList out;
        for (int i = 0; i < options->lbOld->topLevelItemCount(); ++i)
            out << options->lbOld->topLevelItem(i)->text(0);
        return out;
    }

    QTemporaryDir home;
    QString before;
    PrivateDbServer* server = nullptr;
    QString dbName;
    test::FakeProgramProcess process;
    App app;
    TForm1* form1 = nullptr;
    test::FakePowerOff power;
    std::unique_ptr<WiredProgram> wired;
    std::unique_ptr<test::FrameOverride> frame;
    TfmOptions* options = nullptr;
    QString folder;
    QList<BalloonMessage> shown;
    QList<BalloonMessage> startupShown;  // what the first start asked
    MessageBalloon::Result answer = MessageBalloon::Yes;
    bool keepArchive = true;
};

TEST_F(ArchivesWiringTest, DecliningChangesNothingThenThePlannersCleanupAsksNothing)
{
    addOld(3);
    answer = MessageBalloon::No;
    options->btArchOld->click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, restr(1538));
    EXPECT_EQ(shown[0].checkBox, restr(484));
    EXPECT_EQ(shown[1].text, restr(1190));
    EXPECT_EQ(count("SELECT count(*) FROM gps_coords"), 4);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    // The question's check box comes ticked: answered Yes as it stands, an
    // archive is written.
    shown.clear();
    answer = MessageBalloon::Yes;
    app.settings.cleanupTaskOn = true;
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name, prkm1, prkm2) VALUES (1, 'Car1', 10, 10)"));
        ASSERT_TRUE(wired->program().refresh_all_objects());
    }
    QString why;
    ASSERT_TRUE(wired->planner().cleanupTask(&why)) << why.toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.value(0).text.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM gps_coords"), 1);
    // The old positions' distance (two legs of 0.01 degree) on the base
    // reading, by the program's odometer calculation.
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec("SELECT prkm1 FROM gps_objects WHERE id_obj = 1") && q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 12.2);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(options->lbOld->topLevelItemCount(), 1);

    // Restored: the rows come back, the completion names the number of files.
    options->lbOld->topLevelItem(0)->setCheckState(0, Qt::Checked);
    options->btRestoreOld->click();
    EXPECT_EQ(count("SELECT count(*) FROM gps_coords"), 4);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().text, restr(1194) + "1" + restr(1195) + restr(1));

    // Viewed as readable lines.
    options->lbOld->setCurrentItem(options->lbOld->topLevelItem(0));
    auto* viewer = app.window<TfmViewText>(u"fmViewText");
    ASSERT_NE(viewer, nullptr);
    QString seen;
    QTimer::singleShot(0, viewer, [&] {
        seen = viewer->mem->toPlainText();
        viewer->TeButton2->click();
    });
    options->btView->click();
    EXPECT_EQ(seen.count('\n'), 2) << seen.toStdString();
    EXPECT_TRUE(seen.startsWith("1: ")) << seen.toStdString();
}

// Restoring a large archive: the file is unpacked and checked while the
// window goes on answering, and both bars (the status bar's and the
// dialog's) move with it and with the records stored, up to the end.
TEST_F(ArchivesWiringTest, RestoringMovesBothBarsWhileTheWindowAnswers)
{
    constexpr int kRows = 30000;
    {
        QString sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message, speed, satellite) "
                                     "VALUES ");
        for (int i = 0; i < kRows; ++i)
            sql += QStringLiteral("%1(1, '2020-01-0%2', SEC_TO_TIME(%3), %4, 37, 255, 10, 9)")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(i % 9 + 1)
                       .arg(i % 86400)
                       .arg(55 + (i % 100) * 0.001);
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql));
    }
    app.settings.cleanupTaskOn = true;
    QString why;
    ASSERT_TRUE(wired->planner().cleanupTask(&why)) << why.toStdString();
    ASSERT_EQ(count("SELECT count(*) FROM gps_coords"), 0);
    ASSERT_EQ(options->lbOld->topLevelItemCount(), 1);
    options->lbOld->topLevelItem(0)->setCheckState(0, Qt::Checked);

    auto* status = form1->findChild<QProgressBar*>(QStringLiteral("statusProgress"));
    ASSERT_NE(status, nullptr);
    QList<int> dialogBar, statusBar;
    QObject::connect(options->pbar1, &QProgressBar::valueChanged, options, [&](int v) { dialogBar << v; });
    QObject::connect(status, &QProgressBar::valueChanged, status, [&](int v) { statusBar << v; });
    // The window's own events while the file is checked, before any row
    // is stored: a timer that fires whenever the event loop is free.
    int answeredWhileChecking = 0;
    QTimer idle;
    idle.setInterval(0);
    QObject::connect(&idle, &QTimer::timeout, [&] {
        if (!dialogBar.isEmpty() && dialogBar.last() > 0 && dialogBar.last() < 150)
            ++answeredWhileChecking;
    });
    idle.start();
    options->btRestoreOld->click();
    idle.stop();

    EXPECT_EQ(count("SELECT count(*) FROM gps_coords"), kRows);
    EXPECT_GT(answeredWhileChecking, 0);
    const auto between = [](const QList<int>& values, int low, int high) {
        return std::count_if(values.begin(), values.end(), [&](int v) { return v > low && v < high; });
    };
    // Steps of the check and of the load, forward only, to the end.
    EXPECT_GT(between(dialogBar, 0, 150), 0) << dialogBar.size();
    EXPECT_GT(between(dialogBar, 150, 1000), 1) << dialogBar.size();
    ASSERT_FALSE(dialogBar.isEmpty());
    EXPECT_EQ(dialogBar.last(), 1000);
    EXPECT_TRUE(std::is_sorted(dialogBar.begin(), dialogBar.end()));
    EXPECT_GT(between(statusBar, 15, 100), 1) << statusBar.size();
    EXPECT_TRUE(statusBar.contains(100));
}

// The cleanup of many old messages: while the snapshot is taken, the
// mileage carried and the rows deleted, the window goes on answering and
// its status line says which step runs.
TEST_F(ArchivesWiringTest, TheCleanupSaysWhichStepRunsWhileTheWindowAnswers)
{
    constexpr int kRows = 30000;
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name, prkm1, prkm2) VALUES (1, 'Car1', 10, 10)"));
        QString sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message, speed, satellite) "
                                     "VALUES ");
        for (int i = 0; i < kRows; ++i)
            sql += QStringLiteral("%1(1, '2020-01-0%2', SEC_TO_TIME(%3), %4, 37, 255, 10, 9)")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(i / 4000 + 1)
                       .arg(i % 4000 * 20)
                       .arg(55 + (i % 4000) * 0.0001);
        ASSERT_TRUE(q.exec(sql));
        ASSERT_TRUE(wired->program().refresh_all_objects());
    }
    Frame* frame = app.frame();
    ASSERT_NE(frame, nullptr);
    QStringList said;  // the status line whenever the window was free
    QTimer idle;
    idle.setInterval(0);
    QObject::connect(&idle, &QTimer::timeout, [&] {
        const QString text = frame->statusText(StatusPanel::Activity);
        if (said.isEmpty() || said.last() != text)
            said << text;
    });
    app.settings.cleanupTaskOn = true;
    idle.start();
    QString why;
    ASSERT_TRUE(wired->planner().cleanupTask(&why)) << why.toStdString();
    idle.stop();
    EXPECT_EQ(count("SELECT count(*) FROM gps_coords"), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    // The mileage reached the object in memory as well.
    const Objects& objects = wired->program().objects();
    const int at = objects.ind_from_id_obj(1);
    ASSERT_GE(at, 0);
    EXPECT_GT(objects.allObjects[size_t(at)].obj.prkm1, 10.0);
    // "Запуск чистки базы", "Обработка объекта:1", "Чистка базы от
    // устаревших записей".
    for (const QString& step : {restr(791), restr(489) + "1", restr(492)})
        EXPECT_TRUE(said.contains(step)) << step.toStdString() << " not among:\n"
                                         << said.join('\n').toStdString();
}

TEST_F(ArchivesWiringTest, TheQuestionComesOnlyWhenMessagesAreOlderThanTheCutoff)
{
    const auto questions = [](const QList<BalloonMessage>& messages) {
        int n = 0;
        for (const BalloonMessage& m : messages)
            n += m.text == restr(1538) ? 1 : 0;
        return n;
    };
    // The first start made the database: nothing in it is old.
    EXPECT_EQ(questions(startupShown), 0);

    // Only today's and yesterday's messages: no question at a second pass
    // (an options Apply), nor from the archive button, which says so.
    // Today's at midnight: a later time would be in the future before it,
    // and the start-up pass removes future-stamped points.
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) VALUES "
                           "(1, CURDATE(), '00:00:00', 55, 37, 255), "
                           "(1, CURDATE() - INTERVAL 1 DAY, '10:00:00', 55, 37, 255)"));
    }
    wired->program().startup().FormShow(false);
    EXPECT_EQ(questions(shown), 0);
    options->btArchOld->click();
    EXPECT_EQ(questions(shown), 0);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().text, restr(1190));
    EXPECT_EQ(count("SELECT count(*) FROM gps_coords"), 2);

    // One message older than the cutoff: the question again, with its box.
    shown.clear();
    answer = MessageBalloon::No;
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) VALUES "
                                          "(1, CURDATE() - INTERVAL %1 DAY, '10:00:00', 55, 37, 255)")
                               .arg(app.settings.oldDataDays + 2)));
    }
    wired->program().startup().FormShow(false);
    ASSERT_EQ(questions(shown), 1);
    for (const BalloonMessage& m : shown)
        if (m.text == restr(1538))
            EXPECT_EQ(m.checkBox, restr(484));
    EXPECT_EQ(count("SELECT count(*) FROM gps_coords"), 3);
}

// The page lists the folder's archives as soon as the dialog opens, not
// only after a header click.
TEST_F(ArchivesWiringTest, TheListIsFilledWhenTheDialogOpens)
{
    QDir().mkpath(folder);
    for (const char* name : {"1_01.01.2026_10-00-00.zip", "1_02.01.2026_10-00-00.zip"}) {
        QFile file(folder + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ASSERT_TRUE(listNames().isEmpty());
    options->show();
    EXPECT_EQ(listNames(), (QStringList{"1_01.01.2026_10-00-00.zip", "1_02.01.2026_10-00-00.zip"}));
    options->hide();
}

TEST_F(ArchivesWiringTest, TheListSortsByTheClickedColumnAndTintsEverySecondRow)
{
    QDir().mkpath(folder);
    const struct {
        const char* name;
        int size;
    } files[] = {{"b.zip", 3000}, {"a.zip", 5}, {"B.zip", 2000000}};
    for (const auto& f : files) {
        QFile file(folder + QString::fromLatin1(f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(f.size, 'x'));
        file.close();
        QThread::msleep(30);
    }
    options->lbOldColumnClick(0);
    EXPECT_EQ(listNames(), (QStringList{"B.zip", "a.zip", "b.zip"}));
    options->lbOldColumnClick(2);
    EXPECT_EQ(listNames(), (QStringList{"a.zip", "b.zip", "B.zip"}));
    EXPECT_EQ(options->lbOld->topLevelItem(0)->text(2), "5 " + restr(493));
    EXPECT_EQ(options->lbOld->topLevelItem(1)->text(2), "2.93 " + restr(494));
    EXPECT_EQ(options->lbOld->topLevelItem(2)->text(2), "1.91 " + restr(495));
    options->lbOldColumnClick(1);
    EXPECT_EQ(listNames(), (QStringList{"b.zip", "a.zip", "B.zip"}));
    EXPECT_EQ(options->lbOld->topLevelItem(0)->background(0).color(), QColor(Qt::white));
    EXPECT_EQ(options->lbOld->topLevelItem(1)->background(0).color(), QColor(196, 227, 253));
    EXPECT_EQ(options->lbOld->topLevelItem(2)->background(1).color(), QColor(Qt::white));

    options->lbOld->topLevelItem(0)->setCheckState(0, Qt::Checked);
    options->btDeleteOld->click();
    EXPECT_EQ(listNames(), (QStringList{"a.zip", "B.zip"}));
}

}  // namespace
}  // namespace corvane
