/*
 * Cleans a folder path and gives it native separators; an empty path stays empty, without a
 * separator.
 */
#include "shell/options_select_path.h"

#include <QDir>

namespace corvane {

QString selectPathText(const QString& directory)
{
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(directory));
    if (path.isEmpty() || path.endsWith(QDir::separator()))
        return path;
    return path + QDir::separator();
}

}  // namespace corvane
