#include "data/tile_cache_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

namespace corvane {

QString tileZoomFolder(int zoom)
{
    return QString::number(zoom).rightJustified(2, QLatin1Char('0'));
}

bool makeTileCacheFolders(const QString& root, const QStringList& names, QString* failed)
{
    QDir dir;
    bool ok = true;
    for (const QString& name : names) {
        const QString base = root + name + QLatin1Char('/');
        // Folders and links to folders count as there; a file or a broken
        // link of a zoom's name is left to mkpath, which fails on it.
        QSet<QString> present;
        for (QDirIterator it(base, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden); it.hasNext();) {
            it.next();
            present.insert(it.fileName());
        }
        for (int zoom = 1; zoom <= 24; ++zoom) {
            const QString folder = tileZoomFolder(zoom);
            if (present.contains(folder))
                continue;
            if (!dir.mkpath(base + folder)) {
                if (failed && ok)
                    *failed = base + folder;
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace corvane
