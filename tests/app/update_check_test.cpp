// The update check of the wired program: the about box's button and the
// start-up part, against a local HTTP server in place of the update server.
#include "app/startup.h"
#include "app/update_check.h"
#include "app/wired_program.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/startup_sequence.h"
#include "shell/update_versions.h"
#include "shell/windows/tfmabout.h"
#include "shell/windows/tform1.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

// Runs the wired program's update check from trigger to result, with the network probe and the
// updater launch replaced by recorders. The fixture moves the data root to a temporary folder,
// creates the windows, wires the program and points the check at a local HTTP server. A test sets
// the program's own version and the server's reply, triggers the check through the start-up part
// or the about box, and pumps the event loop until the check stops. It then compares the balloons,
// command lines, probed hosts, requests and log lines left behind. Balloon replies come from a
// queue that has to be filled before the trigger.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The data root is process-wide, so the old value is kept for TearDown to put back;
        // otherwise later tests would run on a folder that has been deleted.
        before = appDir();
        setAppDir(home.path());
        app.statusLog.setLogFilePath(appDir() + QStringLiteral("log.txt"));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        // A balloon with only an Ok button takes nothing from the queue, so answers holds replies
        // to questions alone. A question that finds the queue empty is answered No, and so a test
        // that queues nothing launches nothing.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            if (m.buttons == BalloonButtons::Ok)
                return int(MessageBalloon::Ok);
            return answers.isEmpty() ? int(MessageBalloon::No) : answers.takeFirst();
        });
        // The windows come first: the next line looks up Form1 in app and dereferences the result.
        createAllWindows(app, {});
        wired = std::make_unique<WiredProgram>(app, *app.window<TForm1>(u"Form1"));
        ASSERT_TRUE(server.isListening());
        check().baseUrl = base();
        // The port is ignored and only the host recorded. probeAnswer is read at the time of the
        // call, so a test can change it after SetUp.
        check().probe = [this](const QString& host, quint16) {
            probed << host;
            return probeAnswer;
        };
        // Nothing is started. Returning true tells the check that the launch worked, and the whole
        // command line is kept for comparison, quotes included.
        check().launch = [this](const QString& line) {
            launched << line;
            return true;
        };
    }
    void TearDown() override
    {
        // The program is taken down while the temporary folder is still the data root, so whatever
        // its destruction does with files stays in there.
        wired.reset();
        setAppDir(before);
    }

    UpdateCheck& check() { return wired->updates(); }
    // Drops the trailing slash, because the paths appended to it, such as /sf/exe.zip, bring their
    // own.
    QString base() const { return server.url("/").toString().chopped(1); }
    // The release version goes on the first line and the beta on the second, each ended by CR LF.
    void serveVersions(const QByteArray& release, const QByteArray& beta)
    {
        server.serveBytes("/sf/version.txt", release + "\r\n" + beta + "\r\n", "text/plain");
    }
    // A failed assertion here leaves only this helper, not the test that called it; the test goes
    // on with its own checks.
    void wait()
    {
        QElapsedTimer t;
        t.start();
        while (check().isRunning() && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(check().isRunning());
    }
    // The about box's button: the manual check.
    void clickCheck()
    {
        auto* about = app.window<TfmAbout>(u"fmAbout");
        ASSERT_NE(about, nullptr);
        // click() does nothing on a disabled button, and wait() would then return at once, so a
        // test expecting silence would pass without any check having run.
        ASSERT_TRUE(about->btCheck->isEnabled());
        about->btCheck->click();
        wait();
    }
    // The start-up's call.
    void startupCheck()
    {
        StartupUpdates* part = wired->program().startup().parts().updates;
        // wait() watches check(). If the start-up part were another object, wait() would see
        // nothing running and return before the result was there.
        ASSERT_EQ(part, &check());
        part->checking_updates(0);
        wait();
    }
    bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < testCapMs(30000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The condition is evaluated once more after the loop, so one that came true in the last
        // slice of events still counts.
        return done();
    }
    QString log() const
    {
        QStringList out;
        for (int i = 0; i < app.statusLog.lineCount(); ++i)
            out << app.statusLog.line(i);
        return out.join(u'\n');
    }

    // Members are destroyed in reverse order. home stands first so that its folder outlives app,
    // whose log file lies in it, and wired stands after app because it works on it.
    QTemporaryDir home;
    QString before;
    test::FakeHttpServer server;
    App app;
    std::unique_ptr<WiredProgram> wired;
    QList<BalloonMessage> shown;
    QList<int> answers;
    QStringList probed;
    bool probeAnswer = true;
    QStringList launched;
};

// The versions end in a day.month.year date. The program's 31.10.2013 equals the release, so that
// question is skipped, while the beta's 15.11.2013 is later and is offered.
TEST_F(UpdateCheckTest, AnEqualReleaseAndANewerBetaAskOnlyTheBetaQuestion)
{
    app.programVersion = QStringLiteral("1.0.31.10.2013");
    serveVersions("1.0.31.10.2013", "1.0.15.11.2013");
    startupCheck();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "Проверено");
    EXPECT_EQ(shown[0].kind, BalloonKind::Confirmation);
    EXPECT_EQ(shown[0].text,
              "На сайте имеется beta-версия программы v1.0.15.11.2013 (" + base()
                  + "/sf/exe_beta.zip). Устанавливать ее рекомендуется ТОЛЬКО ОПЫТНЫМ ПОЛЬЗОВАТЕЛЯМ!!! Программа "
                    "находится на стадии тестирования! Установленная у вас версия программы v1.0.31.10.2013. "
                    "Обновить ее?");
    EXPECT_TRUE(launched.isEmpty());  // answered No
    // One probe for the whole check, made with the bare host and without the port that the base
    // URL carries.
    EXPECT_EQ(probed, QStringList{"127.0.0.1"});
}

TEST_F(UpdateCheckTest, ANewerOwnVersionIsSilentAtStartupAndSaidFromTheAboutBox)
{
    // 01.12.2013 is later than both 31.10.2013 and 15.11.2013, though its day is the smallest of
    // the three. Comparing the numbers from left to right would wrongly call this program
    // outdated.
    app.programVersion = QStringLiteral("1.0.01.12.2013");
    serveVersions("1.0.31.10.2013", "1.0.15.11.2013");
    startupCheck();
    EXPECT_TRUE(shown.isEmpty());
    clickCheck();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, BalloonKind::Information);
    EXPECT_EQ(shown[0].text, "Обновлений программы на сайте нет. Последняя версия v1.0.31.10.2013. Последняя "
                             "beta-версия v1.0.15.11.2013.");
}

TEST_F(UpdateCheckTest, NoToTheReleaseLeadsToTheBetaAndYesHandsOverToTheUnpackedUpdater)
{
    app.programVersion = QStringLiteral("1.0.01.01.2013");
    serveVersions("1.0.31.10.2013", "1.0.15.11.2013");
    // Taken in the order asked: No to the release brings up the beta question, and Yes to that one
    // launches.
    answers = {MessageBalloon::No, MessageBalloon::Yes};
    clickCheck();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, "На сайте имеется версия программы v1.0.31.10.2013(" + base()
                                 + "/sf/exe.zip). Установленная у вас версия программы v1.0.01.01.2013. Обновить ее?");
    EXPECT_TRUE(shown[1].text.startsWith("На сайте имеется beta-версия программы v1.0.15.11.2013"));
    const QString updater = appDir() + QStringLiteral("updater");
    // The quotes keep a path with blanks together as one argument; beta stands outside them as the
    // updater's own argument.
    EXPECT_EQ(launched, QStringList{"\"" + updater + "\" beta"});
    // The launch is only recorded, but the unpacking is real: the updater has to be in the data
    // root, not empty and executable.
    const QFileInfo file(updater);
    EXPECT_TRUE(file.isFile() && file.isExecutable() && file.size() > 0);

    // Yes to the release: the updater without an argument, no beta question.
    shown.clear();
    launched.clear();
    // With only one reply queued, a beta question would still be answered No, so the single
    // balloon is what shows that it was not asked.
    answers = {MessageBalloon::Yes};
    clickCheck();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(launched, QStringList{"\"" + updater + "\""});
}

TEST_F(UpdateCheckTest, FailuresAreLoggedAndOnlyTheManualCheckSaysSo)
{
    app.programVersion = QStringLiteral("1.0.01.01.2013");
    // The probe fails: the server is not asked.
    probeAnswer = false;
    startupCheck();
    EXPECT_TRUE(shown.isEmpty());
    // No request at all: a failed probe ends the check before the download.
    EXPECT_EQ(server.requestCount("/sf/version.txt"), 0);
    EXPECT_TRUE(log().contains("сервер обновлений 127.0.0.1 не отвечает"));
    // The probe is not made with pingBeforeConnect off.
    app.settings.pingBeforeConnect = false;
    // The failed check above recorded its host, which has to go before the list can show that no
    // probe was made.
    probed.clear();

    // A web page instead of the version file.
    server.serveBytes("/sf/version.txt", "<!DOCTYPE html>\n<html><body>moved</body></html>\n", "text/html");
    startupCheck();
    EXPECT_TRUE(probed.isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    clickCheck();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, BalloonKind::Error);
    EXPECT_TRUE(launched.isEmpty());

    // No server at all.
    shown.clear();
    // The check reads baseUrl anew on each run. Probing is still off here, so the failure has to
    // come from the download itself, and the log text differs from the probe's.
    check().baseUrl = QStringLiteral("http://127.0.0.1:1");
    startupCheck();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(log().contains("файл версий не получен"));
}

// A version answer of 200 MiB is refused once more has come than a version
// file can hold, and the connection is closed long before the server could
// send it all; a normal answer afterwards is read as always.
TEST_F(UpdateCheckTest, AHugeVersionAnswerIsRefusedBeforeItIsReadAndANormalOneStillWorks)
{
    constexpr qint64 kHuge = 200LL * 1024 * 1024;
    app.programVersion = QStringLiteral("1.0.01.12.2013");
    // Gives a default record while the server has noted no body yet, so it can be polled from the
    // start.
    const auto lastBody = [this] {
        const QList<test::SentBody> bodies = server.sentBodies();
        return bodies.isEmpty() ? test::SentBody{} : bodies.last();
    };
    // With a length given, the answer can be refused from its header; without one, only counting
    // the bytes as they arrive can stop it.
    for (const bool lengthSaid : {true, false}) {
        SCOPED_TRACE(lengthSaid ? "Content-Length says 200 MiB" : "no Content-Length");
        test::HttpReply huge = test::HttpReply::bytes("1.0.31.10.2013\r\n1.0.15.11.2013\r\n", "text/plain");
        huge.generatedBytes = kHuge;
        huge.noContentLength = !lengthSaid;
        server.serve("/sf/version.txt", huge);
        shown.clear();
        clickCheck();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, BalloonKind::Error);
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("ответ сервера больше 64 КБ"))) << shown[0].text.toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("ответ сервера больше 64 КБ")));
        // The balloon can appear before the server notices the closed connection, so its record is
        // awaited before it is read.
        ASSERT_TRUE(waitFor([&] { return lastBody().ended; }));
        EXPECT_TRUE(lastBody().cutByClient);
        // A quarter is 50 MiB, far above the 64 KB limit, because the server may push data into
        // socket buffers before the close reaches it.
        EXPECT_LT(lastBody().sent, kHuge / 4);
    }

    // The same check object is used again, so this also shows that a refused answer leaves nothing
    // behind that spoils the next one.
    serveVersions("1.0.31.10.2013", "1.0.15.11.2013");
    shown.clear();
    clickCheck();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, BalloonKind::Information);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Обновлений программы на сайте нет")));
}

TEST_F(UpdateCheckTest, UpdateTrafficNeverGoesThroughTheAnonymizer)
{
    app.settings.useAnonymizer = true;
    // The anonymizer address lies on the same test server, so a request sent through it would be
    // recorded too, with a target under /anon/ in place of the plain path.
    app.settings.anonymizerUrl = base() + QStringLiteral("/anon/");
    serveVersions("1.0.31.10.2013", "1.0.31.10.2013");
    clickCheck();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/sf/version.txt");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace CORVANE_TU {

// Every outcome of the start-up check leaves a line in the status log, and
// an about-box check asked while the start-up one runs is answered (the
// running check reports as the manual one would).
TEST_F(UpdateCheckTest, EveryOutcomeLeavesALogLineAndAManualCheckDuringTheStartupOneIsAnswered)
{
    const auto lines = [this] {
        QStringList out;
        for (int i = 0; i < app.statusLog.lineCount(); ++i)
            out << app.statusLog.line(i);
        return out;
    };
    // In order: own version newest, all three equal, release newer, a beta whose trailing x spoils
    // its date, and an own version without a date, which the log line has to quote. The third case
    // asks questions, and the empty queue answers them No.
    const struct {
        const char* own;
        QByteArray release, beta;
        const char* logged;  // in the last line
    } cases[] = {
        {"1.0.01.12.2013", "1.0.31.10.2013", "1.0.15.11.2013", "обновлений нет"},
        {"1.0.31.10.2013", "1.0.31.10.2013", "1.0.31.10.2013", "обновлений нет"},
        {"1.0.01.01.2013", "1.0.31.10.2013", "1.0.15.11.2013", "v1.0.31.10.2013"},
        {"1.0.31.10.2013", "1.0.31.10.2013", "1.0.15.11.2013x", "не оканчивается датой"},
        {"без даты", "1.0.31.10.2013", "1.0.15.11.2013", "без даты"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        app.programVersion = QString::fromUtf8(c.own);
        serveVersions(c.release, c.beta);
        // The log keeps growing and the first two cases expect the same text, so only a higher
        // line count proves that this run wrote its own line.
        const int before = int(lines().size());
        startupCheck();
        const QStringList now = lines();
        ASSERT_GT(now.size(), before) << "no log line";
        EXPECT_TRUE(now.last().startsWith(QStringLiteral("Проверка обновлений"))) << now.last().toStdString();
        EXPECT_TRUE(now.last().contains(QString::fromUtf8(c.logged))) << now.last().toStdString();
    }

    // The about box's button while the start-up check is under way.
    shown.clear();
    app.programVersion = QStringLiteral("1.0.01.12.2013");
    serveVersions("1.0.31.10.2013", "1.0.15.11.2013");
    StartupUpdates* part = wired->program().startup().parts().updates;
    // Called without wait(), so no events are handled before the click and the first check is
    // still running when the button is pressed.
    part->checking_updates(0);
    ASSERT_TRUE(check().isRunning());
    clickCheck();
    // Exactly one balloon: the start-up check, silent on its own, now reports, and the click adds
    // no second report.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, BalloonKind::Information);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Обновлений программы на сайте нет")));
}

}  // namespace
}  // namespace corvane
