#include "data/sql_table_file.h"

#include "data/sql_names.h"
#include "shell/cp1251.h"

#include <QIODevice>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace corvane {
namespace {

// Rows read per query: the driver holds a whole result in memory.
constexpr int kPageRows = 5000;

bool isTemporal(SqlColumnKind kind)
{
    return kind == SqlColumnKind::Date || kind == SqlColumnKind::Time || kind == SqlColumnKind::DateTime;
}

// "2012-03-05" -> "2012-3-5"; false when the text is not a date.
bool compactDate(const QString& text, QByteArray* out)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return false;
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY);
    const int m = parts[1].toInt(&okM);
    const int d = parts[2].toInt(&okD);
    if (!okY || !okM || !okD || y < 0 || m < 0 || d < 0)
        return false;
    // The year keeps four digits: a shorter one would read as 20xx.
    *out = QByteArray::number(y).rightJustified(4, '0') + '-' + QByteArray::number(m) + '-'
           + QByteArray::number(d);
    return true;
}

bool isTimeText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!(c.isDigit() || c == u':' || c == u'.' || c == u'-'))
            return false;
    return true;
}

QByteArray temporalText(const QString& text, SqlColumnKind kind)
{
    QByteArray out;
    if (kind == SqlColumnKind::Date) {
        if (!compactDate(text, &out))
            return QByteArrayLiteral("NULL");
        return '\'' + out + '\'';
    }
    if (kind == SqlColumnKind::Time) {
        if (!isTimeText(text))
            return QByteArrayLiteral("NULL");
        return '\'' + text.toLatin1() + '\'';
    }
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0 || !compactDate(text.left(blank), &out) || !isTimeText(text.mid(blank + 1)))
        return QByteArrayLiteral("NULL");
    return '\'' + out + ' ' + text.mid(blank + 1).toLatin1() + '\'';
}

QByteArray integerText(const QVariant& value)
{
    bool ok = false;
    const int type = value.metaType().id();
    if (type == QMetaType::ULongLong || type == QMetaType::UInt || type == QMetaType::ULong) {
        const qulonglong u = value.toULongLong(&ok);
        if (ok)
            return QByteArray::number(u);
    }
    const qlonglong n = value.toLongLong(&ok);
    if (ok)
        return QByteArray::number(n);
    return QByteArrayLiteral("NULL");
}

}  // namespace

SqlColumnKind sqlColumnKind(const QString& dataType, const QString& columnType)
{
    const QString t = dataType.toLower();
    if (t == u"char" || t == u"varchar" || t == u"tinytext" || t == u"text" || t == u"mediumtext"
        || t == u"longtext")
        return SqlColumnKind::Text;
    if (t == u"tinyint" && columnType.toLower().startsWith(QLatin1String("tinyint(1)")))
        return SqlColumnKind::Boolean;
    if (t == u"tinyint" || t == u"smallint" || t == u"mediumint" || t == u"int" || t == u"integer"
        || t == u"bigint")
        return SqlColumnKind::Integer;
    if (t == u"float" || t == u"double" || t == u"real" || t == u"double precision")
        return SqlColumnKind::Float;
    if (t == u"date")
        return SqlColumnKind::Date;
    if (t == u"time")
        return SqlColumnKind::Time;
    if (t == u"datetime" || t == u"timestamp")
        return SqlColumnKind::DateTime;
    if (t == u"tinyblob" || t == u"blob" || t == u"mediumblob" || t == u"longblob" || t == u"binary"
        || t == u"varbinary")
        return SqlColumnKind::Binary;
    return SqlColumnKind::Other;
}

bool readTableColumns(QSqlDatabase& db, const QString& table, QVector<SqlColumn>* columns, QString* error)
{
    columns->clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE FROM INFORMATION_SCHEMA.COLUMNS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
    q.addBindValue(table);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        columns->append({q.value(0).toString(), sqlColumnKind(q.value(1).toString(), q.value(2).toString())});
    if (columns->isEmpty()) {
        if (error)
            *error = QStringLiteral("таблица %1 не найдена").arg(table);
        return false;
    }
    return true;
}

QByteArray sqlTextLiteral(const QString& text)
{
    const QByteArray bytes = toCp1251(text);
    QByteArray out;
    out.reserve(bytes.size() + 8);
    out += '\'';
    for (char c : bytes) {
        switch (c) {
        case '\'': out += "''"; break;
        case '\\': out += "\\\\"; break;
        case '\0': out += "\\0"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    out += '\'';
    return out;
}

QByteArray sqlValueText(const QVariant& value, SqlColumnKind kind)
{
    if (value.isNull() || !value.isValid())
        return QByteArrayLiteral("NULL");
    switch (kind) {
    case SqlColumnKind::Text:
    case SqlColumnKind::Other:
        return sqlTextLiteral(value.toString());
    case SqlColumnKind::Integer:
        return integerText(value);
    case SqlColumnKind::Boolean: {
        const QByteArray n = integerText(value);
        if (n == "0")
            return QByteArrayLiteral("False");
        if (n == "1")
            return QByteArrayLiteral("True");
        return n;
    }
    case SqlColumnKind::Float: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return QByteArrayLiteral("NULL");
        return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    case SqlColumnKind::Date:
    case SqlColumnKind::Time:
    case SqlColumnKind::DateTime:
        return temporalText(value.toString(), kind);
    case SqlColumnKind::Binary: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            return QByteArrayLiteral("''");
        return "0x" + bytes.toHex().toUpper();
    }
    }
    return QByteArrayLiteral("NULL");
}

QByteArray sqlNameText(const QString& name)
{
    return toCp1251(isPlainIdentifier(name) ? name : quoteIdentifier(name));
}

QString withSqlExtension(const QString& path)
{
    if (path.toLower().endsWith(QLatin1String(".sql")))
        return path;
    return path + QStringLiteral(".sql");
}

qint64 countTableRows(QSqlDatabase& db, const QString& table, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(table)) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

TableExportResult writeTableLines(QSqlDatabase& db, const QString& table, bool withId, QIODevice& out,
                                  const RowProgress& progress)
{
    TableExportResult r;
    QVector<SqlColumn> all;
    if (!readTableColumns(db, table, &all, &r.error))
        return r;
    QVector<SqlColumn> columns;
    bool hasId = false;
    for (const SqlColumn& c : all) {
        if (c.name == u"id") {
            hasId = true;
            if (!withId)
                continue;
        }
        columns.append(c);
    }
    if (columns.isEmpty()) {
        r.ok = true;  // nothing but an id: no line to write
        return r;
    }

    QByteArray head = "INSERT INTO " + sqlNameText(table) + " (";
    QString select = QStringLiteral("SELECT ");
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            head += ", ";
            select += QStringLiteral(", ");
        }
        head += sqlNameText(columns[i].name);
        const QString quoted = quoteIdentifier(columns[i].name);
        // Dates and times as the server writes them: zero dates included.
        select += isTemporal(columns[i].kind) || columns[i].kind == SqlColumnKind::Other
                      ? QStringLiteral("CAST(%1 AS CHAR)").arg(quoted)
                      : quoted;
    }
    head += ") VALUES (";
    const int idColumn = columns.size();
    if (hasId)
        select += QStringLiteral(", `id`");
    select += QStringLiteral(" FROM ") + quoteIdentifier(table);

    qint64 lastId = std::numeric_limits<qint64>::min();
    bool first = true;
    for (;;) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok = false;
        if (hasId) {
            QString sql = select;
            if (!first)
                sql += QStringLiteral(" WHERE `id` > ?");
            sql += QStringLiteral(" ORDER BY `id` LIMIT %1").arg(kPageRows);
            ok = q.prepare(sql);
            if (ok && !first)
                q.addBindValue(lastId);
            ok = ok && q.exec();
        } else {
            ok = q.exec(select);
        }
        if (!ok) {
            r.error = q.lastError().text();
            return r;
        }
        first = false;
        int pageRows = 0;
        QByteArray line;
        while (q.next()) {
            ++pageRows;
            line = head;
            for (int i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    line += ", ";
                line += sqlValueText(q.value(i), columns[i].kind);
            }
            line += ");\r\n";
            if (out.write(line) != line.size()) {
                r.error = out.errorString();
                return r;
            }
            ++r.rows;
            if (hasId)
                lastId = q.value(idColumn).toLongLong();
            if (r.rows % kProgressRows == 0 && progress && !progress(r.rows)) {
                r.stopped = true;
                r.error = QStringLiteral("прервано");
                return r;
            }
        }
        if (!hasId || pageRows < kPageRows)
            break;
    }
    if (progress && !progress(r.rows)) {
        r.stopped = true;
        r.error = QStringLiteral("прервано");
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace corvane
