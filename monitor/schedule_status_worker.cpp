/*
 * Judges the planned points of a copied set of runs against the positions stored for their
 * objects, on a thread and database connection of its own. The positions are read in time order
 * from two days before the earliest planned point, turned to local time and judged one by one;
 * finishJudging follows once all are in. The result leaves through the checked signal, also after
 * a failure or interruption, and completed tells whether its statuses may be used.
 */
#include "monitor/schedule_status_worker.h"

#include "data/sql_names.h"
#include "monitor/schedule_judge.h"
#include "shell/daycount.h"
#include "shell/local_time.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace corvane {
namespace {

// Makes each connection name unique, since Qt keeps connection names for the whole process.
std::atomic<int> g_workerNumber{0};

// "yyyy-MM-dd HH:mm:ss" as a day count, read by hand: the check reads one
// per position.
double momentOf(const QString& text)
{
    // Characters are taken by position and not checked to be digits, so the text must have the
    // form the SQL produces. A NULL arrives as empty text and gives 0.
    if (text.size() < 19)
        return 0;
    auto num = [&text](int from, int length) {
        int v = 0;
        for (int i = from; i < from + length; ++i)
            v = v * 10 + (text[i].unicode() - u'0');
        return v;
    };
    const QDate d(num(0, 4), num(5, 2), num(8, 2));
    if (!d.isValid())
        return 0;
    // For 06:30:00 the added part is 23400 / 86400, about 0.2708 of a day.
    return toDayCount(QDateTime(d, QTime(0, 0), Qt::UTC)) + (num(11, 2) * 3600 + num(14, 2) * 60 + num(17, 2)) / 86400.0;
}

}  // namespace

// The placeholders differ by mode and run() must bind to match: one moment per object for the
// separate tables, but date, date and time for gps_coords. Sorting by the moment text gives time
// order because its parts have fixed widths, largest first.
QString statusPositionsSql(const QVector<qint32>& objects, bool perObjectTables)
{
    if (perObjectTables) {
        QStringList parts;
        for (qint32 id : objects)
            parts << QStringLiteral("(SELECT id_obj, lon+0e0, lat+0e0, DATE_FORMAT(mtime, '%Y-%m-%d %H:%i:%s') AS moment "
                                        "FROM %1 WHERE message=255 AND mtime>?)")
                         .arg(perObjectTable(id));
        return parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY moment");
    }
    QStringList ids;
    for (qint32 id : objects)
        ids << QString::number(id);
    return QStringLiteral("SELECT id_obj, lon+0e0, lat+0e0, DATE_FORMAT(TIMESTAMP(date, time), '%Y-%m-%d %H:%i:%s') "
                          "FROM gps_coords "
                          "WHERE message=255 AND (date>? OR (date=? AND time>?)) AND id_obj IN (%1) "
                          "ORDER BY date, time")
        .arg(ids.join(u','));
}

ScheduleStatusWorker::ScheduleStatusWorker(StatusCheckInput input, QObject* parent)
    : QThread(parent), input_(std::move(input))
{
    // The result type must be registered because checked is delivered through a queued connection.
    static const int registered = qRegisterMetaType<corvane::StatusCheckResult>();
    Q_UNUSED(registered);
}

ScheduleStatusWorker::~ScheduleStatusWorker()
{
    // A QThread must not be destroyed while it runs, so the loop is asked to end and waited for.
    requestInterruption();
    wait();
}

void ScheduleStatusWorker::run()
{
    StatusCheckResult result;
    result.runs = input_.runs;
    result.generation = input_.generation;
    result.onDemand = input_.onDemand;

    QVector<qint32> objects;
    for (const mas_sched& r : result.runs)
        if (!objects.contains(r.id_obj))
            objects << r.id_obj;
    std::sort(objects.begin(), objects.end());

    const QString name = QStringLiteral("statsch%1").arg(++g_workerNumber);
    {
        ConnectionFactory factory(input_.connection);
        QString error;
        QSqlDatabase db = factory.openThreadConnection(name, &error);
        if (!db.isValid() || !db.isOpen()) {
            result.error = QStringLiteral("нет соединения с базой: ") + error;
            emit checked(result);
            return;
        }
        // The window: two days before the earliest planned point, stored.
        const double ws = localToStored(input_.windowStart - 2, input_.tzOffset, input_.seasonalTime, input_.now);
        const QDateTime wsTime = fromDayCount(ws);
        const QString date = wsTime.date().toString(Qt::ISODate);
        const QString time = wsTime.time().toString(QStringLiteral("HH:mm:ss"));
        const QString moment = wsTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // With no objects no query is prepared and this is no error: the loop below reads
            // nothing and the check completes with 0 positions.
            bool ok = !objects.isEmpty() && q.prepare(statusPositionsSql(objects, input_.perObjectTables));
            if (ok) {
                if (input_.perObjectTables) {
                    for (int i = 0; i < objects.size(); ++i)
                        q.bindValue(i, moment);
                } else {
                    q.bindValue(0, date);
                    q.bindValue(1, date);
                    q.bindValue(2, time);
                }
                ok = q.exec();
            }
            if (!ok && !objects.isEmpty()) {
                result.error = QStringLiteral("позиции не прочитаны: ") + q.lastError().text();
            } else {
                while (q.next()) {
                    if (isInterruptionRequested())
                        break;
                    JudgedPosition p;
                    p.idObj = q.value(0).toInt();
                    p.lon = q.value(1).toDouble();
                    p.lat = q.value(2).toDouble();
                    const double stored = momentOf(q.value(3).toString());
                    p.fact = storedToLocal(stored, input_.tzOffset, input_.seasonalTime, input_.now);
                    if (judgePosition(result.runs, p, input_.now, input_.radiusMetres))
                        result.scheduleAlarm = true;
                    ++result.positions;
                }
            }
        }
        // The handle, like the query in the block above, must be released before the connection is
        // closed by name.
        db = QSqlDatabase();
    }
    ConnectionFactory::closeThreadConnection(name);
    // Half-judged runs go out with completed still false, so applyCheck does not take their points
    // over.
    if (isInterruptionRequested() || !result.error.isEmpty()) {
        emit checked(result);
        return;
    }
    finishJudging(result.runs, input_.now);
    result.completed = true;
    emit checked(result);
}

}  // namespace corvane
