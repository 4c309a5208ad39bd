/*
 * Finds the process that holds a data root and ends it by steps of growing force. stop() takes the
 * pid from the hand-over file or the instance lock, then tries the quit socket, SIGTERM and
 * SIGKILL, with waitGone() after each. runsExecutable() is asked again before each signal, because
 * the pid may have passed to another program during the wait. A private database server that still
 * answers is stopped last, after the program that may be using it.
 */
#include "updater/program_stop.h"

#include "platform/hand_over.h"
#include "platform/instance_lock.h"
#include "platform/private_db_server.h"
#include "platform/process_list.h"
#include "platform/quit_server.h"
#include "platform/worker_call.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <optional>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane::updater {

ProgramStop::ProgramStop(QString dataRoot, QString executable, StopTimeouts timeouts)
    : m_dataRoot(std::move(dataRoot))
    , m_executable(std::move(executable))
    , m_timeouts(timeouts)
{
}

void ProgramStop::log(const QString& line) const
{
    if (m_report)
        m_report->line(line);
}

bool ProgramStop::runsExecutable(qint64 pid, const QString& executable)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe.isEmpty())
        return false;
    // Linux adds " (deleted)", 10 characters, to the link when the running file has been unlinked.
    // Without the cut, a program whose file was already replaced would not be recognised.
    QString running = exe;
    if (running.endsWith(QLatin1String(" (deleted)")))
        running.chop(10);
    return QFileInfo(running).absoluteFilePath() == QFileInfo(executable).absoluteFilePath()
           || QFileInfo(running).canonicalFilePath() == QFileInfo(executable).canonicalFilePath();
}

bool ProgramStop::waitGone(qint64 pid, int ms) const
{
    // The kernel's descriptor of the process becomes readable once it has
    // ended, so the wait runs events until then instead of looking every few
    // milliseconds. Without a descriptor (an older kernel), and after it has
    // woken the wait once, the process is looked at every 50 ms.
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
    EventWait wait;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&wait] { wait.wake(); });
    std::optional<QSocketNotifier> ended;
    if (fd >= 0) {
        ended.emplace(qintptr(fd), QSocketNotifier::Read);
        QObject::connect(&*ended, &QSocketNotifier::activated, [&] {
            // The descriptor stays readable once the process has ended, so the notifier would fire
            // without pause. The timer takes over until isAlive() agrees.
            ended->setEnabled(false);
            look.start(50);
            wait.wake();
        });
    } else {
        look.start(50);
    }
    const bool gone = wait.until([pid] { return !ProcessList::isAlive(pid); }, ms);
    // The notifier must go before its descriptor is closed.
    ended.reset();
    if (fd >= 0)
        ::close(fd);
    return gone;
}

bool ProgramStop::stop(QString* error)
{
    m_how = QStringLiteral("none");
    qint64 pid = 0;
    HandOver h;
    if (HandOver::read(HandOver::filePath(m_dataRoot), &h))
        pid = h.pid;
    // The hand-over file may be absent or name a process that has ended; the holder of the lock is
    // the second source.
    if (pid <= 0 || !ProcessList::isAlive(pid)) {
        InstanceLock lock(QDir(m_dataRoot).filePath(QStringLiteral("corvane.lock")));
        pid = lock.holderPid();
    }
    if (pid > 0 && ProcessList::isAlive(pid)) {
        log(QStringLiteral("Завершение программы (процесс %1)...").arg(pid));
        // When the request cannot be sent, the wait is skipped and the signals come at once.
        if (QuitServer::sendQuit(HandOver::quitSocketName(m_dataRoot), 3000) && waitGone(pid, m_timeouts.quitMs)) {
            m_how = QStringLiteral("quit");
        } else if (!runsExecutable(pid, m_executable)) {
            // Reached when the pid no longer shows our executable. If it is alive it belongs to
            // something else and is left alone with an error; if not, the program ended just after
            // the wait and counts as "quit".
            if (ProcessList::isAlive(pid)) {
                *error = QStringLiteral("Процесс %1 не является программой \"%2\" и не завершён").arg(pid).arg(m_executable);
                return false;
            }
            m_how = QStringLiteral("quit");
        } else {
            log(QStringLiteral("Программа не закрылась по запросу, отправлен сигнал завершения"));
            ::kill(pid_t(pid), SIGTERM);
            if (waitGone(pid, m_timeouts.termMs)) {
                m_how = QStringLiteral("term");
            } else if (runsExecutable(pid, m_executable)) {
                log(QStringLiteral("Программа не завершилась, процесс снят"));
                ::kill(pid_t(pid), SIGKILL);
                if (!waitGone(pid, m_timeouts.killMs)) {
                    *error = QStringLiteral("Не удалось завершить программу (процесс %1)").arg(pid);
                    return false;
                }
                m_how = QStringLiteral("kill");
            } else {
                // The program ended late, after the wait for SIGTERM had run out.
                m_how = QStringLiteral("term");
            }
        }
    }
    // A private database server the program left behind.
    const QString dbDir = QDir(m_dataRoot).filePath(QStringLiteral("mysql/data"));
    // A socket file can outlive its server, so it must also answer. A failed stop is only logged
    // and leaves the result true.
    if (QFileInfo::exists(PrivateDbServer::socketPathFor(dbDir)) && PrivateDbServer::answers(PrivateDbServer::socketPathFor(dbDir), 500)) {
        PrivateDbServer server(dbDir);
        QString why;
        if (!server.stop(&why))
            log(QStringLiteral("Не удалось остановить сервер базы данных: %1").arg(why));
    }
    return true;
}

}  // namespace corvane::updater
