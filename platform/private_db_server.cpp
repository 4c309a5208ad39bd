#include "platform/private_db_server.h"

#include "platform/process_list.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <thread>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace corvane {
namespace {

constexpr int kInstallTimeoutMs = 180000;
constexpr int kStopTimeoutMs = 60000;
// How long SHUTDOWN's connection waits for the server at each step: one
// that does not answer in this gets SIGTERM instead.
constexpr int kShutdownLinkSeconds = 2;
// How long a killed server may take to be gone.
constexpr int kKillWaitMs = 1000;
// How long a server that neither greeted nor took SHUTDOWN gets to end on
// SIGTERM before it is killed (stopWithin), and how long stopWithin waits
// for the greeting: a server on this machine greets within milliseconds
// even when it is busy.
constexpr int kUnansweredGraceMs = 1000;
constexpr int kGreetingWaitMs = 500;
constexpr int kPollMs = 50;
// How often a starting server is looked at: it answers as soon as its
// socket is there, and everything that waits for it (the program's way to
// its login dialog) waits for the look as well.
constexpr int kStartPollMs = 5;
constexpr int kLogTailLines = 15;

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

QString lastLines(const QByteArray& text, int count)
{
    QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

qint64 fileSize(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() ? fi.size() : 0;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The servers this process launched and has not seen stop, with the
// --datadir argument each was given (so a reused pid is never signalled).
struct Launched {
    qint64 pid;
    QByteArray dataDirArg;
};

struct LaunchRegistry {
    std::mutex mutex;
    std::vector<Launched> servers;
    bool hookSet = false;
};

LaunchRegistry& launchRegistry()
{
    static LaunchRegistry* r = new LaunchRegistry;  // outlives every atexit hook
    return *r;
}

// True while `pid` runs a server on the data folder of `dataDirArg`.
bool runsOn(qint64 pid, const QByteArray& dataDirArg)
{
    ProcessInfo info;
    return ProcessList::read(pid, &info) && info.arguments.contains(QFile::decodeName(dataDirArg));
}

void stopLaunchedAtExit()
{
    PrivateDbServer::stopLaunchedServers(kStopTimeoutMs);
}

void rememberLaunch(qint64 pid, const QString& dataDir)
{
    LaunchRegistry& r = launchRegistry();
    std::lock_guard lock(r.mutex);
    r.servers.push_back({pid, QFile::encodeName(QStringLiteral("--datadir=") + dataDir)});
    if (!r.hookSet) {
        std::atexit(stopLaunchedAtExit);
        r.hookSet = true;
    }
}

// Forgets the launched servers of `dataDir` that are no longer running.
void forgetStopped(const QString& dataDir)
{
    const QByteArray arg = QFile::encodeName(QStringLiteral("--datadir=") + dataDir);
    LaunchRegistry& r = launchRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.servers, [&](const Launched& l) { return l.dataDirArg == arg && !runsOn(l.pid, arg); });
}


// The start time of process `pid` in clock ticks since boot (field 22 of
// /proc/<pid>/stat), 0 when it is gone: with the pid it names one process,
// even after the pid has been given to another.
qint64 processStartTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // Fields after the name, from field 3 (the state) on.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields[19].toLongLong() : 0;
}

// What the child of launchTiedToThisProcess() needs, all made before it
// is cloned: the child shares the parent's memory until its exec and may
// only make system calls.
struct ChildStart {
    char* const* argv = nullptr;
    const char* dir = nullptr;
    long maxFd = 0;
    pid_t parent = 0;
    sigset_t mask{};  // the signal mask to run the program with
};

int childMain(void* arg)
{
    const ChildStart& c = *static_cast<const ChildStart*>(arg);
    // The parent's signal handlers must not run in the child, which still
    // shares its memory: caught signals go back to their defaults (blocked
    // meanwhile by the launching thread).
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction sa {};
        if (::sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN) {
            sa = {};
            sa.sa_handler = SIG_DFL;
            ::sigaction(sig, &sa, nullptr);
        }
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != c.parent)
        ::_exit(127);  // the program died before the line above
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
#endif
        for (long fd = 3; fd < c.maxFd; ++fd)
            ::close(int(fd));
    if (::chdir(c.dir) != 0)
        ::_exit(127);
    ::sigprocmask(SIG_SETMASK, &c.mask, nullptr);
    ::execv(c.argv[0], c.argv);
    ::_exit(127);
}

// Starts `program` with `args` as a child of a thread that stays with it
// and collects it when it ends; the child is told to end (SIGTERM, the
// server's clean shutdown) when that thread's process dies, so a crashed or
// killed program does not leave its server behind. The launching thread may
// end at any time: the parent is the waiting thread, not the caller. The
// child runs in a session of its own (no terminal signals), in `workDir`,
// with its standard channels on /dev/null and no other inherited file.
// The child is cloned sharing this process's memory until its exec (as
// posix_spawn does) instead of forked: a fork copies the page tables of the
// whole program, which at start-up is mapping its libraries and making its
// windows on the main thread meanwhile, and took tens of milliseconds on a
// busy machine. Returns the child's pid, or -1 with errno's text in *why.
qint64 launchTiedToThisProcess(const QString& program, const QStringList& args, const QString& workDir, QString* why)
{
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& a : args)
        storage.push_back(QFile::encodeName(a));
    const QByteArray dir = QFile::encodeName(workDir);
    rlimit files{};
    const long maxFd = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                           ? long(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                           : 65536;
    const pid_t parent = ::getpid();

    auto result = std::make_shared<std::promise<std::pair<qint64, int>>>();
    std::future<std::pair<qint64, int>> answer = result->get_future();
    std::thread([storage = std::move(storage), dir, maxFd, parent, result]() mutable {
        std::vector<char*> argv;
        for (QByteArray& a : storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ChildStart c;
        c.argv = argv.data();
        c.dir = dir.constData();
        c.maxFd = maxFd;
        c.parent = parent;
        // No signal is handled on this thread while the child shares its
        // memory; the child restores the mask before its exec.
        sigset_t all;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &c.mask);
        constexpr std::size_t kChildStack = 64 * 1024;
        std::vector<char> stack(kChildStack);
        const pid_t pid = ::clone(childMain, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &c);
        const int err = errno;
        ::pthread_sigmask(SIG_SETMASK, &c.mask, nullptr);
        result->set_value({qint64(pid), err});
        if (pid > 0) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }).detach();
    const auto [pid, err] = answer.get();
    if (pid < 0 && why)
        *why = QString::fromLocal8Bit(std::strerror(err));
    return pid;
}
}  // namespace

QList<qint64> PrivateDbServer::launchedPids()
{
    LaunchRegistry& r = launchRegistry();
    std::lock_guard lock(r.mutex);
    QList<qint64> out;
    for (const Launched& l : r.servers)
        out << l.pid;
    return out;
}

bool PrivateDbServer::stopLaunchedServers(int timeoutMs)
{
    LaunchRegistry& r = launchRegistry();
    std::vector<Launched> servers;
    {
        std::lock_guard lock(r.mutex);
        servers.swap(r.servers);
    }
    for (const Launched& l : servers)
        if (runsOn(l.pid, l.dataDirArg))
            ::kill(static_cast<pid_t>(l.pid), SIGTERM);
    bool allGone = true;
    for (const Launched& l : servers) {
        int waited = 0;
        while (runsOn(l.pid, l.dataDirArg) && waited < timeoutMs) {
            ::usleep(kPollMs * 1000);
            waited += kPollMs;
        }
        if (runsOn(l.pid, l.dataDirArg))
            allGone = false;
    }
    return allGone;
}

PrivateDbServer::PrivateDbServer(QString dataDir)
    : m_dataDir(QDir::cleanPath(QDir(dataDir).absolutePath()))
    , m_socketPath(socketPathFor(m_dataDir))
{
}

QString PrivateDbServer::pidFilePath() const
{
    return m_dataDir + QStringLiteral("/mariadbd.pid");
}

QString PrivateDbServer::errorLogPath() const
{
    return QFileInfo(m_dataDir).absolutePath() + QStringLiteral("/mariadbd.err");
}

QString PrivateDbServer::tmpDirPath() const
{
    return QFileInfo(m_dataDir).absolutePath() + QStringLiteral("/mariadbd.tmp");
}

bool PrivateDbServer::makeTmpDir(QString* error) const
{
    if (QDir().mkpath(tmpDirPath()))
        return true;
    setError(error, QStringLiteral("Cannot create the folder %1").arg(tmpDirPath()));
    return false;
}

QString PrivateDbServer::socketPathFor(const QString& dataDir)
{
    const QString clean = QDir::cleanPath(QDir(dataDir).absolutePath());
    const QString natural = QFileInfo(clean).absolutePath() + QStringLiteral("/mysql.sock");
    if (QFile::encodeName(natural).size() <= kMaxSocketPathBytes)
        return natural;
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(clean), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("/tmp/corvane-%1-%2.sock").arg(::geteuid()).arg(QString::fromLatin1(hash.left(8)));
}

QString PrivateDbServer::connectOptions(const QString& socketPath)
{
    return QStringLiteral("UNIX_SOCKET=") + socketPath;
}

void PrivateDbServer::configureConnection(QSqlDatabase& db, const QString& socketPath)
{
    db.setHostName(QStringLiteral("localhost"));
    db.setUserName(QStringLiteral("root"));
    db.setPassword(QString());
    db.setConnectOptions(connectOptions(socketPath));
}

QString PrivateDbServer::serverProgram()
{
    const QString env = qEnvironmentVariable("CORVANE_MARIADBD");
    if (!env.isEmpty())
        return env;
    QString found = QStandardPaths::findExecutable(QStringLiteral("mariadbd"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")});
    return found;
}

QString PrivateDbServer::installProgram()
{
    const QString name = QStringLiteral("mariadb-install-db");
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    return found;
}

bool PrivateDbServer::answers(const QString& socketPath, int timeoutMs)
{
    const QByteArray path = QFile::encodeName(socketPath);
    if (path.isEmpty() || path.size() > kMaxSocketPathBytes)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), path.size());
    bool ok = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 || errno == EINPROGRESS
        || errno == EAGAIN) {
        // The server's first packet: 3 bytes length, 1 byte sequence, then the
        // protocol version 10 of a greeting or 0xFF of an error packet (too
        // many connections and the like: a server that answers all the same).
        unsigned char head[5];
        int got = 0;
        QDeadlineTimer deadline(timeoutMs);
        while (got < 5) {
            pollfd p{fd, POLLIN, 0};
            const int left = int(deadline.remainingTime());
            const int r = ::poll(&p, 1, left < 0 ? 0 : left);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            const ssize_t n = ::recv(fd, head + got, sizeof head - got, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                break;
            got += int(n);
        }
        ok = got == 5 && (head[4] == 0x0A || head[4] == 0xFF);
    }
    ::close(fd);
    return ok;
}

bool PrivateDbServer::isAnswering() const
{
    return answers(m_socketPath);
}

QList<qint64> PrivateDbServer::serverPids() const
{
    QList<qint64> pids;
    const QString dataArg = QStringLiteral("--datadir=") + m_dataDir;
    // Start-up waits for this look: only the servers' own command lines
    // are read. The kernel names a process after the file it runs: the
    // program started here may have another name ($CORVANE_MARIADBD).
    QStringList names{QStringLiteral("mariadbd"), QStringLiteral("mysqld")};
    const QString program = QFileInfo(serverProgram()).fileName();
    if (!program.isEmpty() && !names.contains(program))
        names.append(program);
    for (const ProcessInfo& p : ProcessList::withKernelName(names))
        if (p.arguments.contains(dataArg) || p.arguments.contains(dataArg + QLatin1Char('/')))
            pids.append(p.pid);
    QFile pidFile(pidFilePath());
    if (pidFile.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 pid = pidFile.readAll().trimmed().toLongLong(&ok);
        ProcessInfo info;
        // A stale file may name a pid that now runs the server of another
        // folder.
        const auto otherFolder = [&info, &dataArg] {
            for (const QString& a : info.arguments)
                if (a.startsWith(QStringLiteral("--datadir=")) && a != dataArg && a != dataArg + QLatin1Char('/'))
                    return true;
            return false;
        };
        if (ok && !pids.contains(pid) && ProcessList::read(pid, &info)
            && std::any_of(names.cbegin(), names.cend(),
                           [&info](const QString& name) { return ProcessList::matches(info, name); })
            && !otherFolder())
            pids.append(pid);
    }
    return pids;
}

bool PrivateDbServer::isInitialised() const
{
    return QFileInfo(m_dataDir + QStringLiteral("/mysql")).isDir();
}

void PrivateDbServer::removeAbandonedInitFolders() const
{
    // "<data>.init-<pid>" folders of initialisations whose process died.
    const QFileInfo data(m_dataDir);
    QDir parent = data.absoluteDir();
    const QString prefix = data.fileName() + QStringLiteral(".init-");
    const QStringList found = parent.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : found) {
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&ok);
        if (ok && (pid == QCoreApplication::applicationPid() || !ProcessList::isAlive(pid)))
            QDir(parent.filePath(name)).removeRecursively();
    }
}

bool PrivateDbServer::initialise(QString* error)
{
    const QString program = installProgram();
    if (program.isEmpty()) {
        setError(error, QStringLiteral("mariadb-install-db was not found (PATH, /usr/bin, /usr/sbin)"));
        return false;
    }
    const QDir dir(m_dataDir);
    const bool fresh = !dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // A fresh folder is filled beside its final place and then renamed, so
    // that an interrupted initialisation never leaves a half-made folder that
    // would pass for a ready one. A folder that holds files already (user
    // databases without system tables) is completed where it is.
    const QString target = fresh ? m_dataDir + QStringLiteral(".init-%1").arg(QCoreApplication::applicationPid())
                                 : m_dataDir;
    removeAbandonedInitFolders();
    if (!QDir().mkpath(QFileInfo(m_dataDir).absolutePath())) {
        setError(error, QStringLiteral("Cannot create the folder %1").arg(QFileInfo(m_dataDir).absolutePath()));
        return false;
    }

    if (!makeTmpDir(error))
        return false;
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + target,
                     QStringLiteral("--auth-root-authentication-method=normal"),
                     QStringLiteral("--tmpdir=") + tmpDirPath()};
    if (runningAsRoot())
        args << QStringLiteral("--user=root");
    // The bootstrap run of mariadb-install-db now and then fails on a
    // heavily loaded machine and succeeds when run again: try twice.
    constexpr int kAttempts = 2;
    for (int attempt = 1;; ++attempt) {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.setStandardInputFile(QProcess::nullDevice());
        install.start(program, args);
        const bool finished = install.waitForStarted(10000) && install.waitForFinished(kInstallTimeoutMs);
        if (!finished) {
            install.kill();
            install.waitForFinished(5000);
        }
        const QByteArray output = install.readAll();
        if (finished && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0)
            break;
        if (fresh)
            QDir(target).removeRecursively();
        if (attempt < kAttempts && finished)
            continue;
        // The useful lines come first; the tool's closing advice is long.
        const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
        const QString shown = lines.mid(0, 25).join(QLatin1Char('\n'));
        setError(error, QStringLiteral("Initialising the data folder %1 with %2 failed (%3):\n%4")
                            .arg(m_dataDir, program,
                                 finished ? QStringLiteral("exit code %1").arg(install.exitCode())
                                          : install.errorString(),
                                 shown));
        return false;
    }
    if (fresh) {
        if (dir.exists())
            QDir().rmdir(m_dataDir);  // empty, checked above
        if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(m_dataDir).constData()) != 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            QDir(target).removeRecursively();
            setError(error, QStringLiteral("Cannot move the new data folder into %1: %2").arg(m_dataDir, why));
            return false;
        }
    }
    return true;
}

QString PrivateDbServer::errorLogTail(qint64 fromOffset) const
{
    QFile log(errorLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    if (fromOffset > log.size())
        fromOffset = 0;
    log.seek(fromOffset);
    return lastLines(log.readAll(), kLogTailLines);
}

bool PrivateDbServer::waitUntilAnswering(qint64 pid, qint64 logOffset, QString* error)
{
    QDeadlineTimer deadline(m_startTimeoutMs);
    for (;;) {
        if (answers(m_socketPath, 500))
            return true;
        if (!ProcessList::isAlive(pid)) {
            // Another start on the same folder may have won the race.
            const QList<qint64> others = serverPids();
            if (!others.isEmpty()) {
                pid = others.first();
                continue;
            }
            if (answers(m_socketPath, 500))
                return true;
            setError(error, QStringLiteral("The database server (%1) on %2 ended during start-up. %3:\n%4")
                                .arg(serverProgram(), m_dataDir, errorLogPath(), errorLogTail(logOffset)));
            return false;
        }
        if (deadline.hasExpired()) {
            setError(error,
                     QStringLiteral("The database server on %1 (pid %2) did not answer on %3 within %4 s. %5:\n%6")
                         .arg(m_dataDir)
                         .arg(pid)
                         .arg(m_socketPath)
                         .arg(m_startTimeoutMs / 1000)
                         .arg(errorLogPath(), errorLogTail(logOffset)));
            return false;
        }
        QThread::msleep(kStartPollMs);
    }
}

bool PrivateDbServer::start(QString* error, bool* launched)
{
    if (launched)
        *launched = false;
    const qint64 logOffset = fileSize(errorLogPath());

    // A server of this folder whose program is gone (a crash, a kill) is
    // ending or left over: it is shut down cleanly and a server of our own
    // takes its place. One whose program still runs (another process of
    // ours on the same data root) is reused; so is one still starting (or
    // recovering tables): never a second server on the same files.
    QList<qint64> running = serverPids();
    if (!running.isEmpty() && !ownerIsAlive()) {
        QString why;
        if (!stop(&why)) {
            setError(error, QStringLiteral("The database server left by an ended program could not be stopped: ") + why);
            return false;
        }
        running.clear();
    }
    if (!running.isEmpty())
        return waitUntilAnswering(running.first(), logOffset, error);
    if (isAnswering())
        return true;  // a server on our socket that we cannot see

    if (!isInitialised() && !initialise(error))
        return false;

    if (!makeTmpDir(error))
        return false;
    const QString program = serverProgram();
    if (program.isEmpty()) {
        setError(error, QStringLiteral("mariadbd was not found ($CORVANE_MARIADBD, PATH, /usr/sbin)"));
        return false;
    }
    if (!QFileInfo(program).isExecutable()) {
        setError(error, QStringLiteral("Cannot start %1: it is not an executable file").arg(program));
        return false;
    }
    QStringList args{QStringLiteral("--no-defaults"),
                     QStringLiteral("--datadir=") + m_dataDir,
                     QStringLiteral("--socket=") + m_socketPath,
                     QStringLiteral("--pid-file=") + pidFilePath(),
                     QStringLiteral("--character-set-server=cp1251"),
                     QStringLiteral("--collation-server=cp1251_general_ci"),
                     QStringLiteral("--sql-mode=NO_ENGINE_SUBSTITUTION"),
                     QStringLiteral("--myisam-recover-options=BACKUP,FORCE"),
                     // Index blocks stay in the key cache until the table is
                     // closed instead of being written at the end of every
                     // statement: the trackers' small INSERTs wrote most of
                     // their index blocks again and again. Each statement
                     // still writes its data rows; a server that dies without
                     // closing its tables gets their indexes rebuilt from the
                     // rows by the recovery above when a table is next opened.
                     QStringLiteral("--delay-key-write=ALL"),
                     QStringLiteral("--max-allowed-packet=64M"),
                     QStringLiteral("--tmpdir=") + tmpDirPath()};
    if (m_tcpPort > 0)
        args << QStringLiteral("--port=%1").arg(m_tcpPort) << QStringLiteral("--bind-address=127.0.0.1");
    else
        args << QStringLiteral("--skip-networking");
    if (runningAsRoot())
        args << QStringLiteral("--user=root");
    args << QStringLiteral("--log-error=") + errorLogPath();

    // The server ends with this process: an orderly end shuts it down with
    // stop() or the exit hook, a crash or a kill makes the kernel send it
    // SIGTERM. Its standard channels must not keep our own (a pipe of a
    // test runner, say) open.
    QString why;
    const qint64 pid = launchTiedToThisProcess(program, args, m_dataDir, &why);
    if (pid <= 0) {
        setError(error, QStringLiteral("Cannot start %1: %2").arg(program, why));
        return false;
    }
    writeOwner();
    rememberLaunch(pid, m_dataDir);
    if (launched)
        *launched = true;
    return waitUntilAnswering(pid, logOffset, error);
}

QString PrivateDbServer::ownerFilePath() const
{
    return QFileInfo(m_dataDir).absolutePath() + QStringLiteral("/mariadbd.owner");
}

void PrivateDbServer::writeOwner() const
{
    // "<pid> <start ticks>" of the process that launched the server.
    const qint64 self = QCoreApplication::applicationPid();
    QFile owner(ownerFilePath());
    if (owner.open(QIODevice::WriteOnly | QIODevice::Truncate))
        owner.write(QByteArray::number(self) + ' ' + QByteArray::number(processStartTicks(self)) + '\n');
}

bool PrivateDbServer::ownerIsAlive() const
{
    QFile owner(ownerFilePath());
    if (!owner.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = owner.readAll().trimmed().split(' ');
    if (fields.size() != 2)
        return false;
    const qint64 pid = fields[0].toLongLong();
    const qint64 ticks = fields[1].toLongLong();
    return pid > 0 && ProcessList::isAlive(pid) && processStartTicks(pid) == ticks;
}

bool PrivateDbServer::sendShutdown(QString* error) const
{
    if (!QCoreApplication::instance()) {
        setError(error, QStringLiteral("no application object for a database connection"));
        return false;
    }
    const QString name = QStringLiteral("corvane_private_server_shutdown_%1")
                             .arg(reinterpret_cast<quintptr>(this), 0, 16);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        configureConnection(db, m_socketPath);
        db.setConnectOptions(connectOptions(m_socketPath)
                             + QStringLiteral(";MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%1;"
                                              "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                   .arg(kShutdownLinkSeconds));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("SHUTDOWN"));
            if (!ok)
                setError(error, q.lastError().text());
        } else {
            setError(error, db.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool PrivateDbServer::stop(QString* error)
{
    return stopBy(QDeadlineTimer(kStopTimeoutMs), false, error, nullptr);
}

bool PrivateDbServer::stopWithin(QDeadlineTimer deadline, QString* error, bool* killed)
{
    return stopBy(deadline, true, error, killed);
}

bool PrivateDbServer::stopBy(QDeadlineTimer deadline, bool kill, QString* error, bool* killed)
{
    QElapsedTimer waited;
    waited.start();
    if (killed)
        *killed = false;
    QList<qint64> pids = serverPids();
    const bool answering = kill ? answers(m_socketPath, kGreetingWaitMs) : isAnswering();
    if (!answering && pids.isEmpty()) {
        forgetStopped(m_dataDir);
        return true;
    }

    QString why;
    if (!answering || !sendShutdown(&why)) {
        // A server that does not take SHUTDOWN (still starting, or the
        // connection failed) gets SIGTERM, which mariadbd treats the same way.
        for (qint64 pid : pids)
            ::kill(pid_t(pid), SIGTERM);
    }

    const auto gone = [this, &pids] {
        pids = serverPids();
        return pids.isEmpty() && !answers(m_socketPath, 200);
    };
    // A server that did not even greet is hung (stopped, or stuck) or still
    // starting: a stopped one never acts on SIGTERM, so where it may be
    // killed it is not waited for up to the deadline, which the caller's
    // earlier waits on the same server have mostly used up already.
    QDeadlineTimer graceful = deadline;
    if (kill && !answering)
        graceful = std::min(deadline, QDeadlineTimer(kUnansweredGraceMs));
    for (;;) {
        if (gone()) {
            forgetStopped(m_dataDir);
            return true;
        }
        if (graceful.hasExpired())
            break;
        QThread::msleep(kPollMs);
    }
    if (kill && !pids.isEmpty()) {
        // Stopped (SIGSTOP) or hung: it takes no signal it could handle,
        // and it must not outlive the program (the next start would count
        // this one as a copy still running).
        for (qint64 pid : pids)
            ::kill(pid_t(pid), SIGKILL);
        if (killed)
            *killed = true;
        const QDeadlineTimer killWait(kKillWaitMs);
        for (;;) {
            if (gone()) {
                forgetStopped(m_dataDir);
                return true;
            }
            if (killWait.hasExpired())
                break;
            QThread::msleep(kPollMs);
        }
    }
    QStringList list;
    for (qint64 pid : pids)
        list << QString::number(pid);
    setError(error, QStringLiteral("The database server on %1 did not stop within %2 s (pids %3)%4")
                        .arg(m_dataDir)
                        .arg((waited.elapsed() + 999) / 1000)
                        .arg(list.isEmpty() ? QStringLiteral("unknown") : list.join(QLatin1Char(',')),
                             why.isEmpty() ? QString() : QStringLiteral("; SHUTDOWN failed: ") + why));
    return false;
}

}  // namespace corvane
