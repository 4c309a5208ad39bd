#include "data/schema_upgrade.h"

#include "data/connection.h"
#include "data/db_error.h"
#include "data/private_server_grant.h"
#include "data/program_database.h"
#include "data/schema_names.h"
#include "data/sql_names.h"
#include "data/sql_runner.h"
#include "data/tile_cache_folders.h"
#include "data/upgrade_run.h"
#include "data/upgrade_statements.h"
#include "data/url_templates_v49.h"
#include "platform/appdir.h"
#include "platform/worker_call.h"
#include "shell/busy_table.h"
#include "shell/settings.h"
#include "shell/startup_clock.h"
#include "shell/strings.h"

#include <QRegularExpression>

#include <memory>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace corvane {

SchemaUpgrade::SchemaUpgrade(SqlRunner& runner, Settings& settings, UpgradeHooks hooks, LogSink log)
    : m_runner(runner), m_settings(settings), m_hooks(std::move(hooks)), m_log(std::move(log))
{
}

bool SchemaUpgrade::meansAlreadyDone(const QString& nativeCode)
{
    static const QStringList codes = {QStringLiteral("1050"), QStringLiteral("1054"), QStringLiteral("1060"),
                                      QStringLiteral("1061"), QStringLiteral("1091")};
    return codes.contains(nativeCode);
}

const QList<SchemaUpgrade::ExtraIndex>& SchemaUpgrade::extraIndexes()
{
    static const QList<ExtraIndex> list = {
        {QStringLiteral("gps_coords"), QStringLiteral("obj_date_time"), QStringLiteral("`id_obj`,`date`,`time`")},
        {QStringLiteral("gps_coords"), QStringLiteral("date_time"), QStringLiteral("`date`,`time`")},
        // The control points' candidates: positions still named "NOP". A
        // prefix of the name shorter than 8 bytes keeps the keys unpacked,
        // and the id after it keeps equal names in id order: the run moves
        // every candidate's key, and packed keys of the whole name made
        // that move cost several times the row's own write.
        {QStringLiteral("gps_coords"), QStringLiteral("message_contr"), QStringLiteral("`message`,`contr`(7),`id`")},
    };
    return list;
}

QString SchemaUpgrade::text(int restr, const QString& russian) const
{
    if (restr > 0 && m_hooks.text)
        return m_hooks.text(restr, russian);
    return russian;
}

namespace {

// The named texts hold the statements as the earlier versions ran them, in
// every language; MariaDB reserves the column names `signal` and `system`, so
// they are quoted whichever text the language gives.
QString quoteReservedColumns(QString sql)
{
    static const QRegularExpression bare(QStringLiteral("\\b(ADD|AFTER)(\\s+)(signal|system)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return sql.replace(bare, QStringLiteral("\\1\\2`\\3`"));
}

bool carriesOldTableType(const QString& sql)
{
    static const QRegularExpression type(QStringLiteral("\\)\\s*TYPE\\s*=\\s*MYISAM\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return type.match(sql).hasMatch();
}

}  // namespace

QString SchemaUpgrade::statementText(int no) const
{
    if (no == 73)
        return privateServerGrantStatement(m_settings.dbPassword);
    QString sql;
    for (const UpgradePart& part : upgradeStatement(no).parts)
        sql += text(part.restr, part.text);
    return quoteReservedColumns(sql);
}

void SchemaUpgrade::logFailure(const QString& line)
{
    m_report.log << line;
    logLine(m_log, line);
}

void SchemaUpgrade::judge(int no, const SqlResult& r)
{
    if (r.ok) {
        m_report.applied << no;
    } else if (r.connected && meansAlreadyDone(r.nativeCode)) {
        m_report.alreadyThere << no;
    } else {
        m_report.failed << no;
        // The statements of the oldest versions still name the engine with
        // TYPE=, which today's servers refuse as a syntax error; they are
        // skipped without a word, so a new database starts with a clean log.
        if (!(r.connected && r.nativeCode == QLatin1String("1064") && carriesOldTableType(statementText(no))))
            logFailure(QStringLiteral("Обновление структуры базы: команда %1 не выполнена: %2").arg(no).arg(r.error));
    }
}

bool SchemaUpgrade::closedDuring()
{
    // The wait for the worker gave up at the program's end: the worker may
    // still be running the range, so what it has filed is not read, and its
    // statements are neither counted as failed nor logged. The upgrade sends
    // nothing more and moves no marker; the next start runs it again.
    if (!programClosing())
        return false;
    m_report.closed = true;
    return true;
}

void SchemaUpgrade::outcomeUnknown(const QString& what, const QString& error)
{
    m_report.outcomeUnknown = true;
    logFailure(QStringLiteral("Обновление структуры базы: связь с сервером потеряна во время %1, неизвестно (%2); "
                              "дальнейшие команды не посылались, обновление продолжится при следующем запуске")
                   .arg(what, error));
}

namespace {

// The outcomes of a range run on one worker, in the order sent; with
// `unknown` the last one's is not known, with `busy` the last one gave up
// waiting for a table another connection holds (and changed nothing); in
// both cases the rest were not sent.
struct UpgradeRange {
    QVector<SqlResult> results;
    bool unknown = false;
    bool busy = false;
};

// Runs `count` statements on one worker connection, `step(statements, i)`
// making and running statement i; it stops after a statement whose outcome
// is unknown or that gave up waiting for a held table (the statements after
// it would mostly wait for the same table). `range` gets every result and
// why it stopped; the returned result says whether the worker's connection
// opened.
template <class Step>
SqlResult runRangeOnWorker(SqlRunner& runner, qsizetype count, std::shared_ptr<UpgradeRange> range, Step step)
{
    return runner.runJobOnWorker([count, range, step](QSqlDatabase& db) {
        UpgradeRun statements(db);
        for (qsizetype i = 0; i < count; ++i) {
            range->results.push_back(step(statements, i));
            if (statements.outcomeUnknown())
                break;
            if (isLockWaitError(range->results.back().nativeCode)) {
                range->busy = true;
                break;
            }
        }
        range->unknown = statements.outcomeUnknown();
        SqlResult out;
        out.connected = true;
        out.ok = true;
        return out;
    });
}

// The columns of an index as information_schema shows them (see
// SchemaNames::indexColumns): "`message`,`contr`(7)" is "message,contr(7)".
QString indexColumns(const SchemaUpgrade::ExtraIndex& index)
{
    return index.columns.toLower().remove(QLatin1Char('`')).remove(QLatin1Char(' '));
}

// Whether `index` is there with its columns: Missing also when an index of
// that name has other columns, and then *present is set.
SchemaChange indexChange(QSqlDatabase& db, const SchemaUpgrade::ExtraIndex& index, bool* present, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ") + indexColumnsSql()
              + QStringLiteral(" FROM information_schema.STATISTICS "
                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND INDEX_NAME = ?"));
    q.addBindValue(index.table);
    q.addBindValue(index.name);
    if (!q.exec() || !q.next()) {
        *error = q.lastError().text();
        return SchemaChange::Unknown;
    }
    *present = !q.value(0).isNull();
    return q.value(0).toString() == indexColumns(index) ? SchemaChange::There : SchemaChange::Missing;
}

}  // namespace

bool SchemaUpgrade::runStatements(int from, int to, const SchemaNames* present)
{
    // One worker connection for the whole range: a connection per statement
    // costs a round of log-in each, which a networked server makes slow.
    QVector<int> numbers;
    QStringList texts;
    for (int no = from; no <= to; ++no) {
        if (no == 73 && !m_settings.useEmbeddedServer) {
            // Opening root to every host is for the private server only.
            m_report.skipped << no;
            continue;
        }
        if (no == 73 && m_hooks.grantMade && m_hooks.grantMadeWith == m_settings.dbPassword) {
            // Made already on the server just started, with this password.
            m_report.applied << no;
            continue;
        }
        const QString sql = statementText(no);
        if (present && changeIsThere(sql, *present)) {
            m_report.alreadyThere << no;
            continue;
        }
        numbers << no;
        texts << sql;
    }
    if (numbers.isEmpty())
        return true;
    auto range = std::make_shared<UpgradeRange>();
    const SqlResult run = runRangeOnWorker(m_runner, texts.size(), range,
                                           [texts](UpgradeRun& statements, qsizetype i) { return statements.exec(texts[i]); });
    if (closedDuring())
        return false;
    const qsizetype sent = range->results.size();
    if (range->busy) {
        // The statements before the held table's are filed; the held one
        // and the rest run again when the start-up has waited for the table.
        for (qsizetype i = 0; i < sent - 1; ++i)
            judge(numbers[i], range->results.at(i));
        throw BusyTableError(statementTable(texts[sent - 1]));
    }
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (range->unknown && i == sent - 1) {
            m_report.unknown << numbers[i];
            const QString table = statementTable(texts[i]);
            outcomeUnknown((table.isEmpty() ? QStringLiteral("команды %1").arg(numbers[i])
                                            : QStringLiteral("команды %1 (таблица %2)").arg(numbers[i]).arg(table))
                               + QStringLiteral(", выполнена ли она"),
                           range->results[i].error);
        } else if (range->unknown && i >= sent) {
            m_report.notSent << numbers[i];
        } else {
            SqlResult r = i < sent ? range->results.at(i) : run;
            if (i >= sent)
                r.ok = false;  // the worker's connection did not open
            judge(numbers[i], r);
        }
    }
    return !range->unknown;
}

bool SchemaUpgrade::ensureIndexes(const SchemaNames& present)
{
    // One worker connection for the missing ones, as for a range of
    // statements.
    QList<ExtraIndex> indexes;
    for (const ExtraIndex& index : extraIndexes())
        if (present.indexColumns.value(index.table + QLatin1Char('.') + index.name.toLower()) != indexColumns(index))
            indexes << index;
    if (indexes.isEmpty())
        return true;
    auto range = std::make_shared<UpgradeRange>();
    const SqlResult run = runRangeOnWorker(m_runner, indexes.size(), range, [indexes](UpgradeRun& statements, qsizetype i) {
        const ExtraIndex& index = indexes[i];
        SqlResult out;
        out.connected = true;
        bool named = false;
        const SchemaChange now = indexChange(statements.db(), index, &named, &out.error);
        if (now == SchemaChange::There) {
            out.ok = true;
            out.rowsAffected = 0;
        } else if (now == SchemaChange::Missing) {
            // An index of the name with other columns (an earlier version's)
            // is replaced in the same statement: one copy of the table.
            const QString name = quoteIdentifier(index.name);
            out = statements.exec(QStringLiteral("ALTER TABLE ") + quoteIdentifier(index.table)
                                      + (named ? QStringLiteral(" DROP INDEX ") + name + QLatin1Char(',') : QString())
                                      + QStringLiteral(" ADD INDEX ") + name + QStringLiteral(" (") + index.columns
                                      + QLatin1Char(')'),
                                  [index](QSqlDatabase& again, QString* error) {
                                      bool there = false;
                                      return indexChange(again, index, &there, error);
                                  });
        }
        return out;
    });
    if (closedDuring())
        return false;
    const qsizetype sent = range->results.size();
    // A held table's index and the ones after it are made when the start-up
    // has waited for the table; those before it are filed first.
    const qsizetype filed = range->busy ? sent - 1 : indexes.size();
    for (qsizetype i = 0; i < filed && !(range->unknown && i >= sent); ++i) {
        if (range->unknown && i == sent - 1) {
            outcomeUnknown(QStringLiteral("создания индекса %1 таблицы %2, создан ли он")
                               .arg(indexes[i].name, indexes[i].table),
                           range->results[i].error);
            continue;
        }
        const SqlResult r = i < sent ? range->results.at(i) : run;
        if (!r.ok || i >= sent) {
            logFailure(QStringLiteral("Обновление структуры базы: индекс %1 таблицы %2 не создан: %3")
                           .arg(indexes[i].name, indexes[i].table, r.error));
        }
    }
    if (range->busy)
        throw BusyTableError(indexes[sent - 1].table);
    return !range->unknown;
}

void SchemaUpgrade::seedGroup(const QString& table, int restr, const QString& russian)
{
    QSqlDatabase db = m_runner.mainDb();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(table)) || !q.next()) {
        // Held by another workstation: the table is there and whole; the
        // start-up waits for it, naming it, and runs the upgrade again.
        if (isLockWaitError(q.lastError().nativeErrorCode()))
            throw BusyTableError(table);
        // No table to seed: the statement that makes it has failed and was logged.
        logFailure(QStringLiteral("Обновление структуры базы: таблица %1 не открыта: %2").arg(table, q.lastError().text()));
        return;
    }
    if (q.value(0).toLongLong() > 0)
        return;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" (name) VALUES (?)"));
    insert.addBindValue(text(restr, russian));
    if (!insert.exec()) {
        if (isLockWaitError(insert.lastError().nativeErrorCode()))
            throw BusyTableError(table);
        throw DbError(QStringLiteral("INSERT INTO ") + table, insert.lastError());
    }
}

void SchemaUpgrade::makeCacheFolders()
{
    if (m_hooks.cacheFoldersMade && m_hooks.cacheFoldersMade())
        return;
    QString root = m_hooks.cacheRoot.isEmpty() ? appDir() + QStringLiteral("cache/") : m_hooks.cacheRoot;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    QString failed;
    if (!makeTileCacheFolders(root, m_hooks.cacheFolderNames, &failed))
        throw std::runtime_error(QStringLiteral("Cannot create the folder %1").arg(failed).toStdString());
}

void SchemaUpgrade::upgrade_base()
{
    m_report = UpgradeReport();

    // Only the program's own database is brought up to date: a shared
    // server may hold other applications' databases, and the user may have
    // named one of them. The look at the schema serves step B as well when
    // step A changes nothing.
    SchemaNames present;
    {
        QSqlDatabase db = m_runner.mainDb();
        QString why;
        DatabaseOwner owner = DatabaseOwner::Unreadable;
        if (m_hooks.schemaRead) {
            present = std::move(*m_hooks.schemaRead);
            m_hooks.schemaRead.reset();
            owner = databaseOwner(present, &why);
        } else {
            owner = databaseOwner(db, &why, &present);
        }
        if (owner != DatabaseOwner::Program)
            throw std::runtime_error(
                QStringLiteral("база данных \"%1\" не является базой данных программы или не читается (%2); "
                               "её структура не изменялась")
                    .arg(db.databaseName(), why)
                    .toStdString());
    }
    startup_clock::mark("upgrade: owner checked");

    // Step A: the changes of the early versions, once per database. The
    // marker moves on only when the step has gone through: after a
    // statement of unknown outcome it runs again at the next start.
    if (m_settings.schemaVersion < 26) {
        m_report.stepA = true;
        if (!runStatements(1, 27))
            return;
        for (const char* sql : {"DROP PROCEDURE IF EXISTS objcount", "DROP PROCEDURE IF EXISTS objselect"}) {
            const SqlResult r = m_runner.runDirect(QString::fromLatin1(sql));  // a failure here changes nothing
            if (!r.ok && isLostLinkError(r.nativeCode)) {
                outcomeUnknown(QStringLiteral("команды %1, выполнена ли она").arg(QLatin1String(sql)), r.error);
                return;
            }
        }
        if (!runStatements(28, 70))
            return;
        seedGroup(QStringLiteral("schedule_groups"), 345, QStringLiteral("Группа 1"));
        m_settings.schemaVersion = 26;
        if (m_hooks.saveSettings)
            m_hooks.saveSettings();
    }

    // Step B: at every start. It only adds tables, columns and indexes, so
    // one look at the schema first tells which statements would only fail
    // (a change made meanwhile can only make a statement run that then
    // fails as before).
    if (m_report.stepA) {
        QSqlDatabase db = m_runner.mainDb();
        readSchemaNames(db, &present);
    }
    startup_clock::mark("upgrade: schema read");
    const bool sent = runStatements(71, 73, &present);
    makeCacheFolders();
    startup_clock::mark("upgrade: cache folders made");
    if (!sent || !runStatements(74, 82, &present))
        return;
    seedGroup(QStringLiteral("sgroups_objects"), 353, QStringLiteral("Все объекты"));
    if (!runStatements(83, 90, &present) || !ensureIndexes(present))
        return;
    startup_clock::mark("upgrade: step B done");

    // Step C: the tile URL templates of version 49, once.
    if (m_settings.schemaVersion < 49) {
        m_report.stepC = true;
        m_settings.schemaVersion = 49;
        if (m_hooks.applyTileTemplates49)
            m_hooks.applyTileTemplates49(m_settings);
        else
            applyUrlTemplates49(m_settings);
        if (m_hooks.saveSettings)
            m_hooks.saveSettings();
    }
}

}  // namespace corvane
