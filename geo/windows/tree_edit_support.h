#pragma once
// What the tree editors (the laid routes, the bookmarks panel, the
// settlements directory) share when they show an edit's answer.
#include <QString>
#include <QStringList>

namespace corvane {

// The open groups after a rename: paths at or below `oldPath` move to `newPath`.
inline void followRename(QStringList& expanded, const QString& oldPath, const QString& newPath)
{
    for (QString& p : expanded)
        if (p == oldPath || p.startsWith(oldPath + QLatin1Char('|')))
            p = newPath + p.mid(oldPath.size());
}

// The failure of a paste: how many rows were not written of how many.
inline QString notPastedText(int failed, int all)
{
    return QStringLiteral("Не вставлено записей: %1 из %2").arg(failed).arg(all);
}

}  // namespace corvane
