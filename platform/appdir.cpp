/*
 * Settles the data root on first use and hands out the cached path afterwards, with g_mutex
 * guarding both the override and the cache. setAppDir() empties the cache, so the next appDir()
 * chooses again. Paths built earlier keep the old root, hence takeHomeArgument() belongs before
 * the first appDir().
 */
#include "platform/appdir.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace corvane {
namespace {

QMutex g_mutex;
QString g_override;
QString g_cached;

// Reads g_override, so the caller holds g_mutex. A variable set to an empty text counts as unset.
QString chooseRoot()
{
    if (!g_override.isEmpty())
        return g_override;
    const QString env = qEnvironmentVariable("CORVANE_HOME");
    if (!env.isEmpty())
        return env;
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/corvane");
    return QDir::homePath() + QStringLiteral("/.local/share/corvane");
}

}  // namespace

QString appDir()
{
    QMutexLocker lock(&g_mutex);
    if (g_cached.isEmpty()) {
        QString root = QDir(chooseRoot()).absolutePath();
        QDir().mkpath(root);
        // Only the file system's root "/" already ends with a slash here.
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        g_cached = root;
    }
    return g_cached;
}

void setAppDir(const QString& dir)
{
    QMutexLocker lock(&g_mutex);
    g_override = dir;
    g_cached.clear();
}

bool takeHomeArgument(QStringList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--home")) {
            if (i + 1 >= args.size())
                return false;
            setAppDir(args.at(i + 1));
            args.remove(i, 2);
            return true;
        }
        if (a.startsWith(QLatin1String("--home="))) {
            // Skips the 7 characters of "--home=". With nothing after them the override is empty
            // and chooseRoot() moves on to the environment.
            setAppDir(a.mid(7));
            args.remove(i);
            return true;
        }
    }
    return true;
}

}  // namespace corvane
