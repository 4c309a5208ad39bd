/*
 * Maps connection names to the sockets of open MySQL links, so that one thread can shut down a
 * link on which another is blocked. The name table and the two sets of cut names form one registry
 * for the whole process, and its mutex is held for every lookup, change and shutdown. A cut that
 * finds no listed link leaves its name behind, and listing that name later carries the cut out.
 * Removing a name clears every trace of it, so the name can be used again.
 */
#include "data/open_links.h"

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
};

struct Registry {
    std::mutex mutex;
    QHash<QString, Link> links;
    QSet<QString> cutBeforeListed;  // cuts asked for connections not listed yet
    QSet<QString> cut;              // listed connections cut since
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
    // Shutting down wakes a thread blocked in a read while the descriptor stays allocated; closing
    // it here would free the number while the client library still uses it.
    return ::shutdown(link.fd, SHUT_RDWR) == 0;
}

// The client socket of an open MariaDB/MySQL connection; -1 when there is
// none.
int clientSocket(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return -1;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The variant holds a MYSQL* only under the MySQL driver; the exact type check turns other
    // drivers away before the pointer is taken out.
    if (handle.metaType() != QMetaType::fromType<MYSQL*>())
        return -1;
    MYSQL* mysql = handle.value<MYSQL*>();
    if (!mysql)
        return -1;
    const my_socket fd = mysql_get_socket(mysql);
    return fd == MARIADB_INVALID_SOCKET ? -1 : int(fd);
}

}  // namespace

void OpenLinks::add(const QString& name, const QSqlDatabase& db)
{
    const int fd = clientSocket(db);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return;
    const Link link{fd, st.st_dev, st.st_ino};
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.links.insert(name, link);
    // The waiting request is used up here whether or not the shutdown succeeds, but wasCut()
    // reports only a cut that succeeded.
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
        // False here means the cut is still pending, not that it was dropped.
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
    std::lock_guard lock(r.mutex);
    int cut = 0;
    for (auto it = r.links.cbegin(); it != r.links.cend(); ++it)
        if (cutLink(it.value())) {
            r.cut.insert(it.key());
            ++cut;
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
