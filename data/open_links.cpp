#include "data/open_links.h"

#include <QHash>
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
    ino_t inode = 0;
};

struct Registry {
    std::mutex mutex;
    QHash<QString, Link> links;
};

Registry& registry()
{
    static Registry* r = new Registry;  // outlives every thread's last close
    return *r;
}

bool linkOf(const QSqlDatabase& db, Link* out)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.metaType() != QMetaType::fromType<MYSQL*>())
        return false;
    MYSQL* mysql = handle.value<MYSQL*>();
    if (!mysql)
        return false;
    const int fd = int(mysql_get_socket(mysql));
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    *out = Link{fd, st.st_ino};
    return true;
}

// Shuts `link` down unless its number now names another file.
bool cutLink(const Link& link)
{
    struct stat st {};
    if (::fstat(link.fd, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_ino != link.inode)
        return false;
    return ::shutdown(link.fd, SHUT_RDWR) == 0;
}

}  // namespace

void OpenLinks::add(const QString& name, const QSqlDatabase& db)
{
    Link link;
    if (!linkOf(db, &link))
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.links.insert(name, link);
}

void OpenLinks::remove(const QString& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.links.remove(name);
}

int OpenLinks::cutAll()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    int cut = 0;
    for (const Link& link : std::as_const(r.links))
        cut += cutLink(link) ? 1 : 0;
    return cut;
}

}  // namespace corvane
