/*
 * Writes answers to a duplicated socket descriptor without blocking, under one mutex that guards
 * the descriptor and the turned-over flag, so that close() waits for a send in progress and cannot
 * pull the descriptor from under it.
 */
#include "intake/reply_line.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane {

std::shared_ptr<ReplyLine> ReplyLine::open(qintptr descriptor)
{
    if (descriptor < 0)
        return {};
    const int fd = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return {};
    return std::shared_ptr<ReplyLine>(new ReplyLine(fd));
}

ReplyLine::~ReplyLine() { close(); }

qsizetype ReplyLine::send(const QByteArray& bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_fd < 0 || m_handedOver)
        return 0;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_DONTWAIT keeps a full buffer from blocking the thread while it holds the mutex;
        // MSG_NOSIGNAL makes a connection closed by the peer an error here instead of a SIGPIPE.
        const ssize_t n =
            ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Full, or gone: the socket object takes over and sees for itself.
        m_handedOver = true;
        break;
    }
    return done;
}

void ReplyLine::close()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ReplyLine::handedOver() const
{
    std::lock_guard lock(m_mutex);
    return m_fd < 0 || m_handedOver;
}

}  // namespace corvane
