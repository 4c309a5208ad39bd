// The orderly shutdown with every hook and seam recorded: the fixed
// order, the skipped saves, the failures that must not stop it, a second
// request, and the close request's question.
#include "shell/app.h"
#include "shell/shutdown.h"
#include "tests/shell/qt_print.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_shutdown.h"

#include "platform/worker_call.h"
#include "tests/support/test_caps.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace corvane {
namespace CORVANE_TU {

// Wires an App and a Shutdown to fakes that append their names to the one list `calls`, so a test
// checks the order of the whole shutdown by comparing that list. SetUp installs the hooks. A test
// then sets the flags below, sends a request through FormCloseQuery, close_tarvisk or timers_off,
// and reads `calls`, the status log and the power-off count. The hooks capture `this` and read the
// flags when they are called, so a flag set in the test body still takes effect.
class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        // The hook answers in place of the user: it keeps the message for checks on its text and
        // returns whatever `answer` holds at that moment.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            calls << "balloon";
            return answer;
        });
        fake.attach(shutdown);
        // This has to stay a reference, because the assignments below must change the hooks inside
        // `fake`, not those of a copy.
        test::ShutdownCalls& h = fake.calls;
        h.save_all_objects = [this] {
            calls << "save_all_objects";
            if (objectsThrow)
                throw std::runtime_error("object 3 not stored");
        };
        app.pollingTimers.add(&pollingTimer);
        // The long interval keeps the timer active without it firing in a normal test, so
        // isActive() turns false only when something stops it.
        pollingTimer.start(60000);
        // No hook exists for this step, so "stopTimers" is recorded from the signal. The check
        // inside also requires the timers to be stopped already when the signal arrives.
        QObject::connect(&app.pollingTimers, &PollingTimers::stopped, [this] {
            EXPECT_FALSE(pollingTimer.isActive());
            calls << "stopTimers";
        });
        h.serverButtonDown = [this] { return serverDown; };
        record(h.releaseServerButton, "releaseServerButton");
        record(h.get_pos_windows, "get_pos_windows");
        // The name is recorded before the throw, so a failing step still appears in `calls`.
        h.disconnect_base = [this] {
            calls << "disconnect_base";
            if (disconnectThrows)
                throw std::runtime_error("lost");
        };
        record(h.disconnect_remote, "disconnect_remote");
        record(h.closeComPort, "closeComPort");
        record(h.stopPrerender, "stopPrerender");
        record(h.stopWorkers, "stopWorkers");
        record(h.stopPrivateServer, "stopPrivateServer");
        h.processEvents = [] {};
        // Optionally sends another request from inside the last step, with saving and power-off
        // both asked for. If it were obeyed, a second "save_params" or a power-off call would show
        // it.
        h.endProcess = [this] {
            calls << "endProcess";
            if (closeAgainFromEnd)
                shutdown.close_tarvisk(true, true);
        };
        Seams& s = app.seams;
        // The seam gets the address of the fixture's own object, so changing geo.savesEnd in a
        // test changes what the shutdown sees.
        s.geo.bookmarks = &geo;
        s.shell.save_params.set([this] { calls << "save_params"; });
        s.intake.server = &server;
        s.intake.service = &service;
    }

    // Replaces the hook with one that only records. The lambda keeps the bare `name` pointer, so
    // pass a string literal or something else that outlives the fixture.
    void record(std::function<void()>& hook, const char* name)
    {
        hook = [this, name] {
            calls << QString::fromLatin1(name);
            // Takes the power-off count at the moment the server stops, because a count read after
            // the shutdown could not tell which of the two came first.
            if (QString::fromLatin1(name) == QLatin1String("stopPrivateServer"))
                powerCallsAtServerStop = power.calls();
        };
    }

    QTemporaryDir dir;
    App app;
    QTimer pollingTimer;
    test::FakePowerOff power;
    test::FakeShutdown fake;
    // Declared after `app` and `power`, since members are built in declaration order and this one
    // is given both.
    Shutdown shutdown{app, &power};
    QStringList calls;
    // The geo objects: saving the bookmarks' state is recorded.
    struct RecordedGeo : GeoBookmarks {
        explicit RecordedGeo(QStringList& calls) : calls_(calls) {}
        void refresh_points() override {}
        void refresh_tvBookMarks() override {}
        void save_state_bookmarks() override { calls_ << QStringLiteral("save_state_bookmarks"); }
        // Reports at once whether the saves ended and ignores the time limit passed in, so the
        // case of saves that take too long costs the test no waiting.
        bool finishStateSaves(int) override { return savesEnd; }
        void abandonStateSaves() override { calls_ << QStringLiteral("abandonStateSaves"); }
        QStringList& calls_;
        bool savesEnd = true;
    } geo{calls};
    // The server button and the service client: their calls are recorded.
    struct RecordedServer : IntakeServerButton {
        explicit RecordedServer(QStringList& calls) : calls_(calls) {}
        void btServerClick(bool down) override { calls_ << (down ? "btServerClick down" : "btServerClick up"); }
        QStringList& calls_;
    } server{calls};
    struct RecordedService : IntakeServiceClient {
        explicit RecordedService(std::function<void()> onClose) : onClose_(std::move(onClose)) {}
        void close_sock() override { onClose_(); }
        std::function<void()> onClose_;
    } service{[this] {
        // Runs in each test that gets as far as closing the service link. Both requests below
        // arrive while the shutdown is under way: the first must be refused without a new
        // question, the second must start nothing. A nested run would repeat entries in `calls`.
        calls << "close_sock";
        // A close request dispatched while the links are closed.
        EXPECT_FALSE(shutdown.FormCloseQuery());
        shutdown.close_tarvisk(true, false);
    }};
    QList<BalloonMessage> shown;
    int answer = MessageBalloon::Yes;
    bool serverDown = false;
    bool objectsThrow = false;
    bool disconnectThrows = false;
    bool closeAgainFromEnd = false;
    // Starts at -1 so that a server stop that was never reached differs from one reached with no
    // power-off call yet, which gives 0.
    int powerCallsAtServerStop = -1;
};

TEST_F(ShutdownTest, AConfirmedCloseSavesEverythingBeforeAnyLinkIsClosed)
{
    // With the button down, the shutdown also has to click it up, which adds "btServerClick up"
    // right after "releaseServerButton".
    serverDown = true;
    app.settings.mapRasterCache = true;
    EXPECT_TRUE(shutdown.FormCloseQuery());
    // Comparing the whole list catches a step that is missing, added or moved. With no wait or
    // dialog open, the shutdown runs inside FormCloseQuery, so the list is complete when it
    // returns true.
    EXPECT_EQ(calls, (QStringList{"balloon", "save_state_bookmarks", "save_all_objects",
                                  "stopTimers", "releaseServerButton", "btServerClick up",
                                  "get_pos_windows", "save_params", "disconnect_base",
                                  "disconnect_remote", "closeComPort", "close_sock",
                                  "stopPrerender", "stopWorkers", "stopPrivateServer",
                                  "endProcess"}));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Вы уверены?"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Закрыть программу?"));
    EXPECT_EQ(shown[0].kind, BalloonKind::Confirmation);
    EXPECT_EQ(shown[0].buttons, BalloonButtons::YesNo);
    EXPECT_TRUE(app.session.closing);
    EXPECT_TRUE(shutdown.hasRun());
    EXPECT_EQ(power.calls(), 0);
}

TEST_F(ShutdownTest, AnsweringNoChangesNothing)
{
    answer = MessageBalloon::No;
    EXPECT_FALSE(shutdown.FormCloseQuery());
    EXPECT_EQ(calls, QStringList{"balloon"});
    EXPECT_FALSE(app.session.closing);
    EXPECT_FALSE(shutdown.hasRun());
}

// If a missing answer counted as No, a program unable to show its question could not be closed by
// this route.
TEST_F(ShutdownTest, ABalloonThatCouldNotBeShownCountsAsYes)
{
    answer = MessageBalloon::None;
    EXPECT_TRUE(shutdown.FormCloseQuery());
    EXPECT_EQ(calls.last(), QStringLiteral("endProcess"));
}

TEST_F(ShutdownTest, AStartUpFailureSavesNothing)
{
    app.session.noDatabase = true;
    // The first argument asks for the saves and the second for the power-off. Without saves, the
    // links, the workers and the server are still closed down in the usual order.
    shutdown.close_tarvisk(false, false);
    EXPECT_EQ(calls, (QStringList{"stopTimers", "disconnect_base", "disconnect_remote",
                                  "closeComPort", "close_sock", "stopWorkers",
                                  "stopPrivateServer", "endProcess"}));
    EXPECT_TRUE(app.session.closing);
}

TEST_F(ShutdownTest, PowerOffComesAfterTheSavesAndTheServerAndBeforeTheEnd)
{
    shutdown.close_tarvisk(true, true);
    EXPECT_EQ(power.calls(), 1);
    // Zero proves two things: the server stop was reached, and the power-off had not been asked
    // for by then.
    EXPECT_EQ(powerCallsAtServerStop, 0);
    EXPECT_TRUE(calls.indexOf("save_params") < calls.indexOf("stopPrivateServer"));
    EXPECT_EQ(calls.last(), QStringLiteral("endProcess"));

    // A refused power-off is logged; the process still ends.
    test::FakeShutdown f;
    int ended = 0;
    f.calls.endProcess = [&] { ++ended; };
    f.calls.processEvents = [] {};
    test::FakePowerOff refusing(false);
    App other;
    other.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log2.txt")));
    // Here the hooks go in through the constructor, so they are filled in before f.parts() is
    // called.
    Shutdown s(other, &refusing, f.parts());
    s.close_tarvisk(false, true);
    EXPECT_EQ(refusing.calls(), 1);
    EXPECT_EQ(ended, 1);
    // Looks at the last log line only, so this also requires that nothing is logged after the
    // refusal.
    EXPECT_TRUE(other.statusLog.line(other.statusLog.lineCount() - 1).contains(QStringLiteral("power-off refused")));
}

TEST_F(ShutdownTest, FailingStepsAreLoggedAndTheRestStillRuns)
{
    // One failure comes from a save and the other from closing a link, so the test covers an
    // exception in both halves of the shutdown.
    objectsThrow = true;
    disconnectThrows = true;
    shutdown.close_tarvisk(true, false);
    EXPECT_TRUE(calls.contains("save_params"));
    EXPECT_TRUE(calls.contains("stopPrivateServer"));
    EXPECT_EQ(calls.last(), QStringLiteral("endProcess"));
    QStringList lines;
    for (int i = 0; i < app.statusLog.lineCount(); ++i)
        lines << app.statusLog.line(i);
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("object 3 not stored")));
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("lost")));
}

TEST_F(ShutdownTest, CheckStateSavesThatOutlastTheirBoundAreGivenUpBeforeTheServerStops)
{
    geo.savesEnd = false;
    shutdown.close_tarvisk(true, false);
    const qsizetype given = calls.indexOf(QStringLiteral("abandonStateSaves"));
    // Stops here if the entry is missing, because the index -1 would make the position checks
    // below meaningless.
    ASSERT_GE(given, 0) << calls.join(' ').toStdString();
    // Both saves were started before the wait for either.
    EXPECT_EQ(calls.mid(given - 2, 2), (QStringList{"save_state_bookmarks", "save_all_objects"}));
    EXPECT_LT(given, calls.indexOf(QStringLiteral("stopPrivateServer")));
    QStringList lines;
    for (int i = 0; i < app.statusLog.lineCount(); ++i)
        lines << app.statusLog.line(i);
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("состояние закладок и маршрутов не записано")));
}

TEST_F(ShutdownTest, ASecondRequestDoesNotRunTheShutdownAgain)
{
    closeAgainFromEnd = true;
    shutdown.close_tarvisk(true, false);
    const QStringList first = calls;
    EXPECT_EQ(calls.count("save_params"), 1);  // also not from the close request inside it
    EXPECT_EQ(calls.count("endProcess"), 1);
    // Two more requests after the end, one of them asking for a power-off. The unchanged list
    // shows that neither ran a step or asked the question again.
    shutdown.close_tarvisk(false, true);
    EXPECT_TRUE(shutdown.FormCloseQuery());  // after the shutdown the window may close
    EXPECT_EQ(calls, first);
    EXPECT_EQ(power.calls(), 0);
}

// Runs the main loop until the shutdown has ended the process (endProcess)
// or `ms` have passed; true when it ended.
bool mainLoopUntilEnd(QStringList& calls, int ms)
{
    QEventLoop loop;
    QTimer limit;
    // Without this limit the loop would never return if the shutdown failed to reach its end.
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The list is a plain QStringList that sends no signal, so it is polled every 5 ms.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (calls.contains(QStringLiteral("endProcess")))
            loop.quit();
    });
    limit.start(testCapMs(ms));
    look.start(5);
    loop.exec();
    // Reads the list again instead of noting which timer ended the loop, so an end recorded just
    // as the limit expires still counts.
    return calls.contains(QStringLiteral("endProcess"));
}

TEST_F(ShutdownTest, ARequestInsideAWaitRunsOnlyOnceTheWaitHasUnwound)
{
    // The close question answered Yes and a termination signal, each
    // arriving in the middle of a wait that would last 20 s.
    struct Case {
        const char* name;
        std::function<void(Shutdown&)> request;
    };
    const Case cases[] = {
        {"close + Да", [](Shutdown& s) { EXPECT_FALSE(s.FormCloseQuery()) << "the window stays until the end"; }},
        {"SIGTERM", [](Shutdown& s) { s.terminationRequested(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own App and Shutdown, because a Shutdown that has run ignores later
        // requests.
        App app2;
        app2.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log-%1.txt").arg(c.name)));
        QStringList order;
        app2.balloon.setTestHook([&](const BalloonMessage& m) {
            order << "balloon " + m.title;
            return int(MessageBalloon::Yes);
        });
        test::FakeShutdown f;
        f.calls.save_all_objects = [&] { order << "save_all_objects"; };
        f.calls.disconnect_base = [&] { order << "disconnect_base"; };
        f.calls.processEvents = [] {};
        f.calls.endProcess = [&] { order << "endProcess"; };
        Shutdown s(app2, &power, f.parts());

        QObject context;
        // Fires 100 ms into the wait below, so the request is handled by the event loop nested
        // inside that wait.
        QTimer::singleShot(100, &context, [&] { c.request(s); });
        QElapsedTimer t;
        t.start();
        constexpr int kOwnMs = 20000;
        // The condition never becomes true, so the wait can end early only by being given up. It
        // then returns false well under the 10 s checked below, instead of after 20 s.
        const bool waited = EventWait().until([] { return false; }, kOwnMs);
        // The handler after its wait: it learns that the program ends, and
        // a question it would ask is not shown.
        order << "after the wait";
        EXPECT_FALSE(waited);
        EXPECT_LT(t.elapsed(), kOwnMs / 2) << "the wait ran to its own time";
        EXPECT_TRUE(NestedWaits::givingUp());
        // The hook would have answered Yes and added a "balloon" entry. None, together with the
        // exact list checked later, shows that the question never reached it.
        EXPECT_EQ(app2.balloon.ask("ОШИБКА!", "x", BalloonKind::Error, BalloonButtons::Ok), MessageBalloon::None);
        EXPECT_TRUE(s.isPending());
        EXPECT_TRUE(app2.session.closing);
        EXPECT_FALSE(s.FormCloseQuery()) << "a second close request while it is kept";

        // The request has only been kept so far; its steps run once this loop gives the event loop
        // a turn outside the wait.
        ASSERT_TRUE(mainLoopUntilEnd(order, kHangCapMs));
        // The two cases differ only in the question: a termination request is carried out without
        // asking. In both, "after the wait" comes before the first save.
        const QStringList expected =
            QString::fromUtf8(c.name) == QLatin1String("SIGTERM")
                ? QStringList{"after the wait", "save_all_objects", "disconnect_base", "endProcess"}
                : QStringList{"balloon Вы уверены?", "after the wait", "save_all_objects", "disconnect_base",
                              "endProcess"};
        EXPECT_EQ(order, expected);
        EXPECT_FALSE(NestedWaits::givingUp()) << "the shutdown's own waits work";
        EXPECT_TRUE(s.hasRun());
    }
}

TEST_F(ShutdownTest, ARequestWhileADialogIsOpenDismissesItAndThenRuns)
{
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    edit->setText(QStringLiteral("Газель 12"));
    bool pendingInside = false;
    // dialog.exec() runs its own event loop, so this request arrives inside it. It must return
    // with the shutdown pending, not run.
    QTimer::singleShot(100, &dialog, [&] {
        shutdown.close_tarvisk(true, false);
        pendingInside = shutdown.isPending();
    });
    const int result = dialog.exec();
    // Added once exec() has returned, so it marks the point that every shutdown step must come
    // after.
    calls << "dialog closed";
    EXPECT_TRUE(pendingInside);
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_TRUE(mainLoopUntilEnd(calls, kHangCapMs));
    EXPECT_EQ(calls.first(), QStringLiteral("dialog closed")) << "nothing of the shutdown ran inside the dialog";
    EXPECT_EQ(calls.last(), QStringLiteral("endProcess"));
}

TEST_F(ShutdownTest, AnsweringNoOverAnOpenDialogLeavesItAsItWas)
{
    answer = MessageBalloon::No;
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    edit->setText(QStringLiteral("Газель 12"));
    bool stillOpen = false;
    QTimer::singleShot(100, &dialog, [&] {
        EXPECT_FALSE(shutdown.FormCloseQuery());
        // The main loop's turn comes and goes: nothing closes the dialog.
        QTimer::singleShot(300, &dialog, [&] {
            stillOpen = dialog.isVisible();
            // 42 differs from both Rejected (0) and Accepted (1), so getting it back from exec()
            // proves that this call closed the dialog and nothing else did.
            dialog.done(42);
        });
    });
    EXPECT_EQ(dialog.exec(), 42);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(edit->text(), QStringLiteral("Газель 12"));
    EXPECT_FALSE(shutdown.isPending());
    EXPECT_FALSE(app.session.closing);
    EXPECT_EQ(calls, QStringList{"balloon"});
}

TEST_F(ShutdownTest, TimersOffStopsThePollingTimersOnly)
{
    // Gives the same "stopTimers" entry as a full shutdown, but no other step follows and the
    // session is not marked as closing.
    shutdown.timers_off();
    EXPECT_EQ(calls, QStringList{"stopTimers"});
    EXPECT_FALSE(pollingTimer.isActive());
    EXPECT_FALSE(app.session.closing);
}

}  // namespace
}  // namespace corvane
