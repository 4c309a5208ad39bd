/*
 * Moves messages from the shared gps_coords table into one table per object. The run lists the
 * objects, creates their tables, then copies, checks and deletes the rows of one object at a time.
 * Source rows are deleted only after a count has found each of them in the object's table, so a
 * failed object keeps its messages and a later run can try again. The report collects the outcome
 * and the text lines of the run, and the log file is written from those lines.
 */
#include "data/restructure.h"

#include "data/db_error.h"
#include "data/schema.h"
#include "data/sql_names.h"
#include "data/sql_runner.h"
#include "platform/appdir.h"
#include "shell/cp1251.h"
#include "shell/language.h"

#include <QDateTime>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace corvane {

namespace {

// restr121 "Объект": the first word of the waiting window's caption per object.
constexpr int kObjectWord = 121;

// Joins the separate date and time columns into one moment: 2020-03-01 and 01:30:00 give midnight
// plus 5400 seconds, 2020-03-01 01:30:00. The copy and the check share this text, so they cannot
// drift apart; both must call gps_coords `g`.
const char kMessageTime[] = "FROM_UNIXTIME(UNIX_TIMESTAMP(g.date)+TIME_TO_SEC(g.time))";

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
}

}  // namespace

void create_table_gps_data(SqlRunner& runner, qint32 idObj)
{
    runner.runsql(perObjectTableStatement(idObj), 0);
}

Restructurer::Restructurer(SqlRunner& runner, LogSink log, QString logPath)
    : m_runner(runner), m_log(std::move(log)), m_logPath(std::move(logPath))
{
    if (m_logPath.isEmpty())
        m_logPath = appDir() + QStringLiteral("restrlog.txt");
}

// The INSERT names no columns, so the order of the SELECT list must match the column order of the
// table that perObjectTableStatement() creates. The bound `maxId` keeps the copy to the rows
// counted beforehand.
QString Restructurer::copyStatement(qint32 idObj, qint64 maxId)
{
    // IGNORE: a row that a broken earlier run already copied stays as it is;
    // the check after the copy finds out whether every row is really there.
    return QStringLiteral("INSERT IGNORE INTO ") + quoteIdentifier(perObjectTable(idObj))
        + QStringLiteral(" SELECT g.id, g.id_obj, ") + QLatin1String(kMessageTime)
        + QStringLiteral(" AS mtime, g.lat, g.lon, g.height, g.speed, g.message, g.satellite, g.contr, g.lcontr, "
                         "g.`system`, g.angle, g.starter, g.online, g.kvit, g.timek, g.namek, g.sim "
                         "FROM gps_coords g WHERE g.id_obj = ")
        + QString::number(idObj) + QStringLiteral(" AND g.id <= ") + QString::number(maxId);
}

// The line reaches the file only with the next writeLog(); the status log, when asked for, gets it
// at once.
void Restructurer::addLine(const QString& line, bool toStatusLog)
{
    m_report.lines << line;
    if (toStatusLog)
        logLine(m_log, line);
}

// Writes the file anew from all lines so far, so it may be called repeatedly in a run. QSaveFile
// replaces the old file only on commit, and a failure is merely logged and does not stop the move.
void Restructurer::writeLog()
{
    QByteArray bytes;
    for (const QString& line : m_report.lines)
        bytes += toCp1251(line) + "\r\n";
    QSaveFile f(m_logPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit())
        logLine(m_log, QStringLiteral("%1 не записан: %2").arg(m_logPath, f.errorString()));
}

// True also when the object had no messages. A false result is already recorded in the report, so
// the caller may ignore it and go on with the next object.
bool Restructurer::moveObject(qint32 idObj, int position, int count)
{
    const QString table = quoteIdentifier(perObjectTable(idObj));
    // "Объект k/N (id) copy" in the language in use.
    const QString caption = restr(kObjectWord) + QStringLiteral(" %1/%2 (%3) copy").arg(position).arg(count).arg(idObj);
    // The job works on its own copies of the id and table name and on the connection it is given;
    // m_report is changed only after the job has returned.
    const SqlResult r = m_runner.runJobOnWorker(
        [idObj, table](QSqlDatabase& db) {
            SqlResult out;
            out.connected = true;
            const QString id = QString::number(idObj);
            QSqlQuery q(db);
            // The rows present now; rows that arrive meanwhile wait for the next run.
            if (!q.exec(QStringLiteral("SELECT COUNT(*), MAX(id) FROM gps_coords WHERE id_obj = ") + id) || !q.next()) {
                out.error = q.lastError().text();
                return out;
            }
            const qint64 rows = q.value(0).toLongLong();
            // MAX(id) is NULL when there are no rows and reads as 0; the return below comes before
            // that value is used.
            const qint64 maxId = q.value(1).toLongLong();
            out.numbers = {rows, 0};
            if (rows == 0) {
                out.ok = true;
                return out;
            }
            if (!q.exec(copyStatement(idObj, maxId))) {
                out.error = q.lastError().text();
                return out;
            }
            // Every source row must be in the object's table with the same id, object and time.
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords g JOIN ") + table
                        + QStringLiteral(" s ON s.id = g.id AND s.id_obj <=> g.id_obj AND s.mtime <=> ")
                        + QLatin1String(kMessageTime) + QStringLiteral(" WHERE g.id_obj = ") + id
                        + QStringLiteral(" AND g.id <= ") + QString::number(maxId))
                || !q.next()) {
                out.error = q.lastError().text();
                return out;
            }
            const qint64 present = q.value(0).toLongLong();
            out.numbers = {rows, present};
            // IGNORE lets the copy succeed even when rows were skipped, so this count decides. If
            // 2 of 500 ids were already taken in the object's table by rows with another time, 498
            // match, the job fails and the DELETE is not reached.
            if (present != rows) {
                out.error = QStringLiteral("%1 of %2 rows arrived").arg(present).arg(rows);
                return out;
            }
            // Uses the same bound as the copy: with maxId 900, a message that arrived meanwhile as
            // 901 was not copied and stays in gps_coords.
            if (!q.exec(QStringLiteral("DELETE FROM gps_coords WHERE id_obj = ") + id + QStringLiteral(" AND id <= ")
                        + QString::number(maxId))) {
                out.error = q.lastError().text();
                return out;
            }
            out.ok = true;
            out.rowsAffected = q.numRowsAffected();
            return out;
        },
        caption);
    if (r.ok) {
        // An empty object succeeds with a count of 0 and is not listed as moved.
        if (r.numbers.value(0) > 0) {
            m_report.moved << idObj;
            m_report.rowsMoved += r.numbers.value(0);
        }
        return true;
    }
    m_report.copyFailed << idObj;
    addLine(QStringLiteral("Объект %1: сообщения не перенесены в %2 и оставлены в gps_coords: %3")
                .arg(idObj)
                .arg(perObjectTable(idObj), r.error),
            true);
    return false;
}

void Restructurer::restructure_base()
{
    m_report = RestructureReport();
    addLine(QStringLiteral("Start: ") + nowText(), false);
    // Written at once, so the file already shows the start if the run does not reach its end.
    writeLog();

    QList<qint32> ids;
    {
        QSqlDatabase db = m_runner.mainDb();
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT id_obj FROM gps_objects ORDER BY id_obj"))) {
            addLine(QStringLiteral("gps_objects не открыта: ") + q.lastError().text(), true);
            addLine(QStringLiteral("Stop: ") + nowText(), false);
            writeLog();
            return;
        }
        while (q.next())
            ids << qint32(q.value(0).toLongLong());
    }
    m_report.objects = int(ids.size());

    QList<qint32> ready;
    for (qint32 id : ids) {
        // Caught per object, so one table that cannot be created does not stop the others. Its
        // object stays out of `ready`, and its messages are left where they are.
        try {
            create_table_gps_data(m_runner, id);
            ready << id;
        } catch (const DbError& e) {
            m_report.tablesFailed << id;
            addLine(QStringLiteral("Объект %1: таблица %2 не создана: %3").arg(id).arg(perObjectTable(id), e.text()), true);
        }
    }

    qint64 count = 0;
    {
        QSqlDatabase db = m_runner.mainDb();
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) AS cnt FROM gps_coords")) && q.next())
            count = q.value(0).toLongLong();
    }
    if (count > 0) {
        // The position counts all objects, including those passed over: of three objects whose
        // second has no table, the captions show 1/3 and 3/3.
        for (qsizetype k = 0; k < ids.size(); ++k) {
            if (ready.contains(ids[k]))
                moveObject(ids[k], int(k + 1), int(ids.size()));
        }
        QSqlDatabase db = m_runner.mainDb();
        QSqlQuery q(db);
        // Counts whatever remains: messages of failed objects, those that arrived during the run,
        // and those whose id_obj is not in gps_objects.
        if (q.exec(QStringLiteral("SELECT count(*) FROM gps_coords")) && q.next())
            m_report.rowsLeft = q.value(0).toLongLong();
        if (m_report.rowsLeft > 0)
            addLine(QStringLiteral("В gps_coords оставлено сообщений: %1").arg(m_report.rowsLeft), true);
    }

    addLine(QStringLiteral("Stop: ") + nowText(), false);
    writeLog();
}

}  // namespace corvane
