#include "data/table_repair.h"

#include "data/data_module.h"
#include "data/schema.h"
#include "data/sql_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace corvane {
namespace {

// The extension as the file system sees it: from the last dot on, dot
// included; empty without a dot.
QString extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

bool tidyTableFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return false;
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : files) {
        const QString ext = extensionOf(name);
        if (ext.size() <= 4)
            continue;
        if (ext == QLatin1String(".deleted")) {
            QFile::remove(dir.filePath(name));
        } else if (ext.left(4).toUpper() == QLatin1String(".MYD")) {
            const QString target = dir.filePath(name.left(name.size() - ext.size()) + QStringLiteral(".MYD"));
            if (!QFileInfo::exists(target))
                QFile::rename(dir.filePath(name), target);
        }
    }
    return true;
}

}  // namespace

bool isProgramTable(const QString& table)
{
    static const QStringList own = [] {
        QStringList names = schemaTableNames();
        names << QStringLiteral("tmpgps");
        return names;
    }();
    static const QRegularExpression perObject(QStringLiteral("^sgps_coords\\d+$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return own.contains(table, Qt::CaseInsensitive) || perObject.match(table).hasMatch();
}

bool repair_tables(QSqlDatabase db, const QString& dbName, bool cleanFiles,
                   const std::function<void()>& disconnect)
{
    if (!db.isValid() || (!db.isOpen() && !db.open()))
        return false;
    const QStringList tables = db.tables(QSql::Tables);
    if (tables.isEmpty() && db.lastError().isValid())
        return false;

    QString folder;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select @@datadir")) && q.next()) {
            QString dataDir = q.value(0).toString();
            if (!dataDir.isEmpty() && !dataDir.endsWith(QLatin1Char('/')))
                dataDir += QLatin1Char('/');
            folder = dataDir + dbName + QLatin1Char('/');
        }
    }
    if (!cleanFiles)
        folder.clear();

    for (const QString& table : tables) {
        // The user may name any database of a shared server: a table of
        // another application is never repaired (USE_FRM rebuilds its index
        // and may drop rows of a format it does not expect).
        if (!isProgramTable(table))
            continue;
        if (!folder.isEmpty()) {
            const QString tmd = folder + table + QStringLiteral(".TMD");
            const QString myd = folder + table + QStringLiteral(".MYD");
            if (QFileInfo::exists(tmd) && !QFileInfo::exists(myd))
                QFile::rename(tmd, myd);
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("REPAIR TABLE %1 EXTENDED USE_FRM;").arg(quoteIdentifier(table)));  // failures skipped
    }

    if (disconnect)
        disconnect();
    if (!folder.isEmpty() && !tidyTableFolder(folder))
        return false;
    return true;
}

bool repair_tables(DataModule& data, const QString& dbName, bool privateServer)
{
    return repair_tables(data.db(), dbName, privateServer, [&data] { data.disconnect_base(); });
}

}  // namespace corvane
