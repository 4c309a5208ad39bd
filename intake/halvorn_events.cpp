/*
 * Keeps received events as rows of s_halvorn and moves them by two flags: m_active (listed by
 * activeEvents()) and m_kvit (acknowledged). store() opens a row active and unacknowledged; the
 * acknowledgement code sets m_kvit alone, so the row stays listed until expire() clears m_active,
 * while the operator's calls settle both flags. Nothing but the connection is kept between calls.
 * A failed INSERT or operator's acknowledgement throws, the other calls report through their
 * result or *error.
 */
#include "intake/halvorn_events.h"

#include "data/db_error.h"
#include "intake/halvorn_packet.h"
#include "shell/database_connection.h"
#include "shell/daycount.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {
namespace {

// A read's failure, for the caller that asked for it.
void sayFailure(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = userErrorText(q.lastError());
}

// A NULL or unreadable time gives the fallback: activeEvents() passes 0 for the event's time and
// the reload's time for the acknowledgement.
double dayCountOf(const QVariant& v, double fallback)
{
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? toDayCount(dt) : fallback;
}

}  // namespace

QString HalvornEvents::timeText(double t)
{
    return fromDayCount(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

HalvornEvents::Stored HalvornEvents::store(const HalvornEvent& e, double now)
{
    // Cut to whole seconds, as the stored m_time is. An event stored at 12:00:05.2 and
    // acknowledged at 12:00:05.9 both read 12:00:05, so the strict m_time<:t below does not match
    // it.
    const QString at = timeText(now);
    if (e.code == kAckCode) {
        QSqlQuery q(db_);
        // One code closes one row, the lowest id first: with rows 7 and 9 open, the first code
        // takes 7 and the next takes 9.
        q.prepare(QStringLiteral("SELECT id FROM s_halvorn WHERE m_ObjectNum=:o AND m_ObjectPar=:p AND "
                                 "m_active=TRUE AND m_kvit=FALSE AND m_time<:t ORDER BY id LIMIT 1"));
        q.bindValue(QStringLiteral(":o"), e.object);
        q.bindValue(QStringLiteral(":p"), e.partition);
        q.bindValue(QStringLiteral(":t"), at);
        if (!q.exec() || !q.next())
            return Stored::NothingToAcknowledge;
        const qint64 id = q.value(0).toLongLong();
        QSqlQuery u(db_);
        // m_active stays TRUE, so the row is still listed, now with its acknowledgement time.
        u.prepare(QStringLiteral("UPDATE s_halvorn SET m_kvit=TRUE, m_time_kvit=:t WHERE id=:id"));
        u.bindValue(QStringLiteral(":t"), at);
        u.bindValue(QStringLiteral(":id"), id);
        return u.exec() ? Stored::Acknowledged : Stored::NothingToAcknowledge;
    }
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("INSERT INTO s_halvorn (m_time, m_ObjectNum, m_ObjectPar, m_Lat, m_Lon, m_command, "
                             "m_Name, m_Address, m_active, m_kvit) VALUES (:t, :o, :p, :lat, :lon, :c, :n, :a, "
                             "TRUE, FALSE)"));
    q.bindValue(QStringLiteral(":t"), at);
    q.bindValue(QStringLiteral(":o"), e.object);
    q.bindValue(QStringLiteral(":p"), e.partition);
    q.bindValue(QStringLiteral(":lat"), double(e.lat));
    q.bindValue(QStringLiteral(":lon"), double(e.lon));
    q.bindValue(QStringLiteral(":c"), e.code);
    q.bindValue(QStringLiteral(":n"), e.name);
    q.bindValue(QStringLiteral(":a"), e.address);
    if (!q.exec())
        throw DbError(QStringLiteral("s_halvorn"), q.lastError());
    return Stored::Inserted;
}

// Counts by m_kvit alone: a row that expire() took off the list unacknowledged is still counted.
int HalvornEvents::openCount(QString* error)
{
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM s_halvorn WHERE m_kvit=FALSE")) || !q.next()) {
        sayFailure(q, error);
        return 0;
    }
    return q.value(0).toInt();
}

QList<HalvornEventRow> HalvornEvents::activeEvents(double now, QString* error)
{
    QList<HalvornEventRow> out;
    QSqlQuery q(db_);
    // The value(n) indices below follow this column order; a column put in the middle shifts them.
    if (!q.exec(QStringLiteral("SELECT id, m_time, m_command, m_ObjectNum, m_ObjectPar, m_Lat, m_Lon, m_Address, "
                               "m_Name, m_kvit, m_time_kvit FROM s_halvorn WHERE m_active=TRUE ORDER BY m_time"))) {
        sayFailure(q, error);
        return out;
    }
    while (q.next()) {
        HalvornEventRow r;
        r.id = q.value(0).toInt();
        r.time = dayCountOf(q.value(1), 0);
        r.code = q.value(2).toInt();
        r.object = q.value(3).toInt();
        r.partition = q.value(4).toInt();
        r.lat = q.value(5).toFloat();
        r.lon = q.value(6).toFloat();
        r.address = q.value(7).toString().left(100);
        r.name = q.value(8).toString().left(100);
        r.acknowledged = q.value(9).toInt() != 0;
        r.ackTime = dayCountOf(q.value(10), now);
        out.append(r);
    }
    return out;
}

// DISTINCT covers all six columns, so an object whose name or coordinates changed between events
// comes back once for each variant. The order is left to the database.
QList<HalvornObjectRow> HalvornEvents::objects(QString* error)
{
    QList<HalvornObjectRow> out;
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT DISTINCT m_ObjectNum, m_ObjectPar, m_Lat, m_Lon, m_Name, m_Address "
                               "FROM s_halvorn"))) {
        sayFailure(q, error);
        return out;
    }
    while (q.next()) {
        HalvornObjectRow r;
        r.object = q.value(0).toInt();
        r.partition = q.value(1).toInt();
        r.lat = q.value(2).toFloat();
        r.lon = q.value(3).toFloat();
        r.name = q.value(4).toString().left(100);
        r.address = q.value(5).toString().left(100);
        out.append(r);
    }
    return out;
}

// The order of the two updates matters: the first looks for m_active=TRUE, so clearing that flag
// beforehand would leave it no row to acknowledge.
void HalvornEvents::acknowledgeAll(double now)
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("UPDATE s_halvorn SET m_active=FALSE, m_kvit=TRUE, m_time_kvit=:t "
                             "WHERE m_kvit=FALSE AND m_active=TRUE"));
    q.bindValue(QStringLiteral(":t"), timeText(now));
    if (!q.exec())
        throw DbError(QStringLiteral("s_halvorn"), q.lastError());
    // Takes in the rows acknowledged earlier by the received code; their m_time_kvit keeps its
    // first value.
    QSqlQuery r(db_);
    if (!r.exec(QStringLiteral("UPDATE s_halvorn SET m_active=FALSE WHERE m_active=TRUE")))
        throw DbError(QStringLiteral("s_halvorn"), r.lastError());
}

void HalvornEvents::acknowledgeOne(qint32 id, double now)
{
    QSqlQuery q(db_);
    // m_kvit=FALSE protects the time of an earlier acknowledgement; matching no row is not an
    // error, and the second update still takes the row off the list.
    q.prepare(QStringLiteral("UPDATE s_halvorn SET m_active=FALSE, m_kvit=TRUE, m_time_kvit=:t "
                             "WHERE m_kvit=FALSE AND id=:id"));
    q.bindValue(QStringLiteral(":t"), timeText(now));
    q.bindValue(QStringLiteral(":id"), id);
    // Not acknowledged: the row stays on the map for the next attempt.
    if (!q.exec())
        throw DbError(QStringLiteral("s_halvorn"), q.lastError());
    QSqlQuery r(db_);
    r.prepare(QStringLiteral("UPDATE s_halvorn SET m_active=FALSE WHERE m_active=TRUE AND id=:id"));
    r.bindValue(QStringLiteral(":id"), id);
    if (!r.exec())
        throw DbError(QStringLiteral("s_halvorn"), r.lastError());
}

// Leaves m_kvit and its time alone. An id that matches no row also gives true, since such an
// UPDATE succeeds.
bool HalvornEvents::expire(qint32 id)
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("UPDATE s_halvorn SET m_active=FALSE WHERE id=:id"));
    q.bindValue(QStringLiteral(":id"), id);
    return q.exec();
}

}  // namespace corvane
