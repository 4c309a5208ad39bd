#include "data/open_links.h"

#include "data/server_kill.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QVariant>

#include <mutex>

#include <mysql.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace corvane {
namespace {

struct Link {
    int fd = -1;
    dev_t device = 0;  // what fd named when it was listed
    ino_t inode = 0;
    qint64 threadId = 0;  // its session on the server; 0: not known
    ConnectionParams params;
    bool killAsked = false;  // its session's kill was asked for already
};

// How long a server that did not answer a kill is not asked again: the
// close's whole bound (shell/shutdown.h), so that the close's later cuts
// do not wait on it once more.
constexpr int kDeafMs = 10000;

// The server a link's session lives on, for grouping the kills.
QString serverKey(const ConnectionParams& p)
{
    return p.privateServer ? QStringLiteral("socket:") + p.socketPath
                           : QStringLiteral("%1:%2@%3").arg(p.user, QString::number(p.port), p.host);
}

struct Registry {
    std::mutex mutex;
    QHash<QString, Link> links;
    QSet<QString> cutBeforeListed;  // cuts asked for connections not listed yet
    QSet<QString> cut;              // listed connections cut since
    QHash<QString, QDeadlineTimer> deafServers;  // servers that did not answer a kill, until when
};

Registry& registry()
{
    static Registry* r = new Registry;  // outlives every thread's last close
    return *r;
}

// Shuts `link` down unless its number now names another file.
bool cutLink(const Link& link)
{
    struct stat st {};
    if (::fstat(link.fd, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_dev != link.device
        || st.st_ino != link.inode)
        return false;
    return ::shutdown(link.fd, SHUT_RDWR) == 0;
}

// The client socket of an open MariaDB/MySQL connection; -1 when there is
// none.
MYSQL* clientHandle(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.metaType() != QMetaType::fromType<MYSQL*>())
        return nullptr;
    return handle.value<MYSQL*>();
}

int clientSocket(MYSQL* mysql)
{
    if (!mysql)
        return -1;
    const my_socket fd = mysql_get_socket(mysql);
    return fd == MARIADB_INVALID_SOCKET ? -1 : int(fd);
}

}  // namespace

void OpenLinks::add(const QString& name, const QSqlDatabase& db, const ConnectionParams& params)
{
    MYSQL* mysql = clientHandle(db);
    const int fd = clientSocket(mysql);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return;
    const Link link{fd, st.st_dev, st.st_ino, qint64(mysql_thread_id(mysql)), params};
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.links.insert(name, link);
    if (r.cutBeforeListed.remove(name) && cutLink(link))
        r.cut.insert(name);
}

void OpenLinks::remove(const QString& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.links.remove(name);
    r.cutBeforeListed.remove(name);
    r.cut.remove(name);
}

bool OpenLinks::cut(const QString& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.links.constFind(name);
    if (it == r.links.cend()) {
        r.cutBeforeListed.insert(name);
        return false;
    }
    if (!cutLink(*it))
        return false;
    r.cut.insert(name);
    return true;
}

int OpenLinks::cutAll()
{
    Registry& r = registry();
    // The sessions to kill, by server. Cut first: a thread whose statement
    // the kill ends then meets a link it must not open again (wasCut).
    QHash<QString, QPair<ConnectionParams, QList<qint64>>> sessions;
    int cut = 0;
    {
        std::lock_guard lock(r.mutex);
        for (auto it = r.links.begin(); it != r.links.end(); ++it) {
            Link& link = it.value();
            if (cutLink(link)) {
                r.cut.insert(it.key());
                ++cut;
            }
            // A link whose socket the client library closed already (a
            // read that ran out of time) may still have its statement
            // running on the server: it is ended there all the same.
            const QString server = serverKey(link.params);
            const auto deaf = r.deafServers.constFind(server);
            if (link.threadId <= 0 || link.killAsked || (deaf != r.deafServers.cend() && !deaf->hasExpired()))
                continue;
            link.killAsked = true;
            auto& entry = sessions[server];
            entry.first = link.params;
            entry.second << link.threadId;
        }
    }
    // Not under the lock: the kill's own connection is listed as it opens.
    for (auto it = sessions.cbegin(); it != sessions.cend(); ++it)
        if (!ServerKill::killSessions(it.value().first, it.value().second)) {
            std::lock_guard lock(r.mutex);
            r.deafServers.insert(it.key(), QDeadlineTimer(kDeafMs));
        }
    return cut;
}

bool OpenLinks::wasCut(const QString& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.cut.contains(name);
}

}  // namespace corvane
