// Junk on the security-program link inside the whole program, wired as the
// entry wires it: a peer on loopback sends 1 MiB in one burst, then two
// events, while the link's settings window with its log is hidden and then
// shown; the junk is random bytes, and then markers (0x88) only. Prints,
// for each, the longest pause of the main thread (the longest gap between
// two ticks of a 10 ms timer) until both events are in the map's list,
// that time, and the link log's lines and characters afterwards. The goal:
// no pause of 200 ms or more.
//
//   bench_halvorn_junk [MiB=1]
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/halvorn_wiring.h"
#include "bench/support/bench_database.h"
#include "bench/support/goal_line.h"
#include "bench/support/bench_program.h"
#include "bench/support/main_thread_pause.h"
#include "intake/windows/tfmsethalvorn.h"
#include "platform/appdir.h"
#include "shell/line_list.h"
#include "tests/support/halvorn_peer.h"

using namespace corvane;

namespace {

constexpr char kName[] = "bench_halvorn_junk";

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int mebibytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return bench_fail(kName, error);
    setAppDir(database.path(QStringLiteral("home")));
    test::HalvornPeer peer;
    if (!peer.start())
        return bench_fail(kName, QStringLiteral("the peer did not start"));

    qint64 worstOfAll = 0;
    int failures = 0;
    {
        BenchProgram program;
        if (!program.start(database, &error, [&](Settings& s) {
                s.useHalvorn = true;
                s.halvornHost = QStringLiteral("127.0.0.1");
                s.halvornPort = QString::number(peer.port());
            }))
            return bench_fail(kName, error);
        auto* settingsWindow = program.app.window<TfmSetHalvorn>(u"fmSetHalvorn");
        if (!settingsWindow)
            return bench_fail(kName, QStringLiteral("no link settings window"));

        HalvornWiring& halvorn = program.wired().halvorn();
        halvorn.link().processes = [] { return QStringList{QStringLiteral("halvorn.exe")}; };
        halvorn.link().btHalvornClick(true);
        if (!run_events_until([&] { return halvorn.link().step() == HalvornLink::Step::Done; }, 10000).done
            || !halvorn.link().active())
            return bench_fail(kName, QStringLiteral("the link did not come up"));

        const QByteArray a = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
        const QByteArray b = test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b");
        const qsizetype size = qsizetype(mebibytes) << 20;
        const struct Case {
            const char* junk;
            bool shown;
        } cases[] = {{"random", false}, {"random", true}, {"markers", false}, {"markers", true}};
        for (const Case& c : cases) {
            settingsWindow->setVisible(c.shown);
            QCoreApplication::processEvents();
            const QByteArray junk = c.junk[0] == 'r' ? test::halvorn_peer_junk(size, 7) : QByteArray(size, char(0x88));
            const int before = int(halvorn.mapData().events.size());
            bool sent = false;
            std::thread sender([&] { sent = peer.send(junk + a + b); });
            const MainThreadPauses p =
                run_events_until([&] { return halvorn.mapData().events.size() >= before + 2; }, 15 * 60 * 1000);
            const qint64 ms = p.elapsedMs;
            const qint64 worst = p.done ? p.longestMs : -1;
            if (worst < 0)
                halvorn.link().socket_disconnect();
            sender.join();
            const LineList& log = *settingsWindow->linkLog();
            std::printf("%d MiB %s junk, window %s: both events after %lld ms, longest main-thread pause %lld ms, "
                        "link log %d lines, %lld characters\n",
                        mebibytes, c.junk, c.shown ? "shown" : "hidden", static_cast<long long>(ms),
                        static_cast<long long>(worst), log.lineCount(), static_cast<long long>(log.textSize()));
            std::fflush(stdout);
            if (worst < 0 || !sent) {
                ++failures;
                worstOfAll = std::max<qint64>(worstOfAll, ms);
            } else {
                worstOfAll = std::max(worstOfAll, worst);
            }
        }
        settingsWindow->hide();
        halvorn.link().btHalvornClick(false);
    }
    peer.stop();
    const std::string figure =
        "longest main-thread pause, " + std::to_string(mebibytes) + " MiB of junk on the security link";
    print_goal(figure.c_str(), double(worstOfAll), GoalKind::Below, 200, "ms");
    return failures > 0 ? 1 : 0;
}
