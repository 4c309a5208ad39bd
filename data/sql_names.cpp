/*
 * Builds and checks names for SQL text by plain string work, without asking a database.
 */
#include "data/sql_names.h"

namespace corvane {

QString quoteIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

bool isPlainIdentifier(const QString& name)
{
    // 64 characters is MySQL's limit for table and column names. The ranges below are ASCII only,
    // so a Cyrillic letter is refused.
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

QString perObjectTable(qint32 idObj)
{
    return QStringLiteral("sgps_coords") + QString::number(idObj);
}

}  // namespace corvane
