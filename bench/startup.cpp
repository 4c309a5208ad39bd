// Start-up to the login dialog against the bare private server start, on
// the same data root. A data root is made once by a first start of the
// program; every measured start works on a fresh copy of it:
//   base: the private server started on the copy until it answers
//         "SELECT 1" through a connection of the program's kind;
//   ours: the program (offscreen, CORVANE_EXIT_AT_LOGIN=1) from its launch
//         until it writes that the login dialog is shown.
// The medians of `runs` starts each are compared. With --profile the
// program's own start-up marks (CORVANE_STARTUP_TIMES=1) of the median run
// are printed as well.
//
// Usage: bench_startup [runs=5] [--profile] [--program PATH]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/bench_database.h"
#include "bench/support/goal_line.h"
#include "platform/private_db_server.h"

using namespace corvane;

namespace {

constexpr char kName[] = "bench_startup";
constexpr int kStartTimeoutMs = 120000;
constexpr char kLoginShown[] = "login dialog shown";
// A figure to watch, not a goal: the program keeps its one process (no
// separate launcher), and this ratio is printed to see where it goes.
constexpr double kWatch = 1.2;

int fail(const QString& what)
{
    return bench_fail(kName, what);
}

bool copyTree(const QString& from, const QString& to, QString* error)
{
    QProcess cp;
    cp.setProcessChannelMode(QProcess::MergedChannels);
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    if (!cp.waitForFinished(-1) || cp.exitStatus() != QProcess::NormalExit || cp.exitCode() != 0) {
        *error = QStringLiteral("cp -a %1 %2: %3").arg(from, to, QString::fromLocal8Bit(cp.readAll()));
        return false;
    }
    return true;
}

struct ProgramStart {
    double seconds = 0;      // launch until the login dialog was shown
    QStringList marks;       // the program's own "startup <ms> <what>" lines
};

// Runs the program on `home` until it shows the login dialog (which the
// switch then cancels) and waits for its orderly end. False with *error.
bool startProgram(const QString& program, const QString& home, bool profile, ProgramStart* out, QString* error)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_EXIT_AT_LOGIN"), QStringLiteral("1"));
    if (profile)
        env.insert(QStringLiteral("CORVANE_STARTUP_TIMES"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, {QStringLiteral("--home"), home});
    QByteArray pending;
    bool shown = false;
    QStringList all;
    while (!shown && t.elapsed() < kStartTimeoutMs) {
        if (!p.waitForReadyRead(1000)) {
            if (p.state() == QProcess::NotRunning)
                break;
            continue;
        }
        pending += p.readAll();
        for (int nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
            const QString line = QString::fromLocal8Bit(pending.left(nl));
            pending.remove(0, nl + 1);
            all << line;
            if (line.startsWith(QLatin1String("startup ")))
                out->marks << line;
            if (line.endsWith(QLatin1String(kLoginShown)))
                shown = true;
        }
    }
    out->seconds = t.elapsed() / 1000.0;
    if (!p.waitForFinished(kStartTimeoutMs)) {
        p.kill();
        p.waitForFinished(-1);
        *error = QStringLiteral("the program did not end after the login dialog");
        return false;
    }
    if (!shown) {
        *error = QStringLiteral("the program never showed the login dialog:\n") + all.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

// The private server started on `dataDir` until it answers a query; it is
// stopped afterwards (not timed). Seconds, or -1 with *error.
double startBareServer(const QString& dataDir, QString* error)
{
    PrivateDbServer server(dataDir);
    QElapsedTimer t;
    t.start();
    if (!server.start(error))
        return -1;
    bool answered = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_bare"));
        PrivateDbServer::configureConnection(db, server.socketPath());
        if (db.open()) {
            QSqlQuery q(db);
            answered = q.exec(QStringLiteral("SELECT 1")) && q.next();
        }
        if (!answered)
            *error = QStringLiteral("the server started but did not answer SELECT 1");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_bare"));
    const double seconds = t.elapsed() / 1000.0;
    QString why;
    if (!server.stop(&why) && answered) {
        *error = why;
        return -1;
    }
    return answered ? seconds : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    bool profile = false;
    QString program = QStringLiteral(CORVANE_PROGRAM_PATH);
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--profile"))
            profile = true;
        else if (args[i] == QLatin1String("--program") && i + 1 < args.size())
            program = args[++i];
        else
            runs = std::max(1, args[i].toInt());
    }
    if (!QFileInfo(program).isExecutable())
        return fail(QStringLiteral("no program at %1 (build the corvane target or pass --program)").arg(program));

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString templ = scratch.filePath(QStringLiteral("template"));
    QString error;
    ProgramStart first;
    // The first start makes the data root: the server's data folder, the
    // program database and the settings file.
    if (!startProgram(program, templ, false, &first, &error))
        return fail(QStringLiteral("first start: ") + error);
    std::printf("first start on a new data root (data folder initialised, database made): %.3f s\n", first.seconds);

    std::vector<double> bare;
    std::vector<double> ours;
    std::vector<ProgramStart> starts;
    for (int i = 0; i < runs; ++i) {
        const QString a = scratch.filePath(QStringLiteral("bare%1").arg(i));
        const QString b = scratch.filePath(QStringLiteral("prog%1").arg(i));
        if (!copyTree(templ, a, &error) || !copyTree(templ, b, &error))
            return fail(error);
        const double base = startBareServer(a + QStringLiteral("/mysql/data"), &error);
        if (base < 0)
            return fail(QStringLiteral("bare server start: ") + error);
        ProgramStart start;
        if (!startProgram(program, b, profile, &start, &error))
            return fail(error);
        bare.push_back(base);
        ours.push_back(start.seconds);
        starts.push_back(start);
        std::printf("run %d: program %.3f s, bare server %.3f s\n", i + 1, start.seconds, base);
        QDir(a).removeRecursively();
        QDir(b).removeRecursively();
    }
    const double o = median(ours);
    const double b = median(bare);
    if (profile) {
        for (const ProgramStart& s : starts)
            if (s.seconds == o) {
                std::printf("marks of the median start (ms since the program's entry):\n");
                for (const QString& m : s.marks)
                    std::printf("  %s\n", qPrintable(m));
                break;
            }
    }
    std::printf("start-up to the login dialog / bare private server start (medians of %d): %.3f / %.3f = %.3f "
                "(to watch: <= %g)\n",
                runs, o, b, o / b, kWatch);
    print_watch("start to the login dialog / bare private server start", o / b, GoalKind::AtMost, kWatch);
    return 0;
}
