/*
 * Turns the schema resource, one statement per line, into statement lists, table names and a
 * cp1251 script, and runs the statements on a connection. The list is built once from the
 * resource, and the other forms cut its lines at the fixed prefix "CREATE TABLE ", so a resource
 * line must begin with exactly that text. createSchema() pairs statements and names by index to
 * label its errors. The builders for the per-object and tmpgps tables only return SQL; running it
 * is left to the caller.
 */
#include "data/schema.h"

#include "data/sql_names.h"
#include "shell/cp1251.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

// Resources of a static library are registered explicitly.
static void initSchemaResource()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, which is why this function stands
    // outside corvane.
    Q_INIT_RESOURCE(schema);
}

namespace corvane {

namespace {

const char kCreateTable[] = "CREATE TABLE ";

QString resourceText()
{
    // Read once per run. A failed open is kept as empty text as well, so createSchema() then finds
    // 0 statements and stops.
    static const QString text = [] {
        initSchemaResource();
        QFile f(QStringLiteral(":/data/sql/corvane.sql"));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }();
    return text;
}

}  // namespace

QStringList schemaStatements()
{
    static const QStringList statements = [] {
        QStringList out;
        const QStringList lines = resourceText().split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            // Skips blank lines, such as the empty piece that split() yields after a final line
            // feed.
            if (!line.trimmed().isEmpty())
                out << line;
        }
        return out;
    }();
    return statements;
}

QStringList schemaStatements(const QString& dbName)
{
    // 13 characters: sizeof also counts the terminating zero, which is taken off.
    const qsizetype prefix = qsizetype(sizeof(kCreateTable) - 1);
    QStringList out;
    for (const QString& s : schemaStatements())
        out << s.left(prefix) + quoteIdentifier(dbName) + QLatin1Char('.') + s.mid(prefix);
    return out;
}

QStringList schemaTableNames()
{
    const qsizetype prefix = qsizetype(sizeof(kCreateTable) - 1);
    QStringList names;
    // The name ends at the next space: in "CREATE TABLE abc (" that space is at 16, so 16 - 13 = 3
    // characters are taken. A name written directly against its parenthesis would be cut wrongly.
    for (const QString& s : schemaStatements())
        names << s.mid(prefix, s.indexOf(QLatin1Char(' '), prefix) - prefix);
    return names;
}

QByteArray schemaScriptCp1251()
{
    QByteArray out;
    for (const QString& s : schemaStatements())
        out += toCp1251(s) + '\n';
    return out;
}

SchemaResult createSchema(QSqlDatabase& db, const QString& dbName)
{
    SchemaResult result;
    const QStringList statements = dbName.isEmpty() ? schemaStatements() : schemaStatements(dbName);
    const QStringList names = schemaTableNames();
    // Checked before the first query, so an unreadable or incomplete resource creates no table at
    // all.
    if (statements.size() != 21) {
        result.errors << QStringLiteral("The schema resource holds %1 statements instead of 21").arg(statements.size());
        return result;
    }
    QSqlQuery q(db);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        if (q.exec(statements[i]))
            ++result.created;
        else
            result.errors << names.value(i) + QStringLiteral(": ") + q.lastError().text();
    }
    return result;
}

QString perObjectTableStatement(qint32 idObj)
{
    const QString id = QString::number(idObj);
    // IF NOT EXISTS leaves a table that is already there as it is, even when its columns differ
    // from these.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(perObjectTable(idObj))
        + QStringLiteral(
              " (`id` bigint(20) NOT NULL AUTO_INCREMENT COMMENT \"id\", "
              "`id_obj` bigint(20) DEFAULT NULL COMMENT \"id объекта\", "
              "`mtime` datetime DEFAULT NULL COMMENT \"Время сообщения\", "
              "`lat` double DEFAULT NULL COMMENT \"Широта\", "
              "`lon` double DEFAULT NULL COMMENT \"Долгота\", "
              "`height` bigint(20) DEFAULT NULL COMMENT \"Высота над уровнем моря\", "
              "`speed` bigint(20) DEFAULT NULL COMMENT \"Скорость движения\", "
              "`message` bigint(20) DEFAULT NULL COMMENT \"Сообщение прибора\", "
              "`satellite` int(11) DEFAULT \"0\" COMMENT \"Количество спутников\", "
              "`contr` varchar(64) DEFAULT \"NOP\" COMMENT \"Контрольная точка\", "
              "`lcontr` float DEFAULT \"0\" COMMENT \"Расстояние до контрольной точки\", "
              "`system` bigint(20) DEFAULT \"0\" COMMENT \"Система навигации\", "
              "`angle` bigint(20) DEFAULT \"-1\" COMMENT \"Азимут\", "
              "`starter` tinyint(4) DEFAULT \"0\" COMMENT \"Положение ключа зажигания\", "
              "`online` int(1) DEFAULT \"1\" COMMENT \"Статус данных\", "
              "`kvit` int(1) DEFAULT \"0\" COMMENT \"Квитирование сообщения\", "
              "`timek` datetime DEFAULT NULL COMMENT \"Время квитирования\", "
              "`namek` varchar(64) DEFAULT NULL COMMENT \"Отквитировавший оператор\", "
              "`sim` int(8) DEFAULT \"0\" COMMENT \"Номер SIM-карты\", "
              "PRIMARY KEY (`id`), KEY `message` (`message`), KEY `mtime` (`mtime`), KEY `contr` (`contr`), KEY `kvit_message` (`kvit`,`message`)"
              ") ENGINE=MyISAM DEFAULT CHARSET=cp1251 COMMENT=\"Координаты объекта ")
        + id + QStringLiteral("\" AUTO_INCREMENT=1");
}

QString tmpGpsCreateStatement(const QString& select)
{
    // There is no IF NOT EXISTS here: a leftover tmpgps makes the statement fail, so it has to be
    // dropped first.
    return QStringLiteral("CREATE TABLE tmpgps ENGINE=MyISAM ") + select;
}

QString tmpGpsDropStatement()
{
    return QStringLiteral("DROP TABLE IF EXISTS tmpgps");
}

}  // namespace corvane
