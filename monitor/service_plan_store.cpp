/*
 * Maps rows of s_plan to PlanItem values and back over a borrowed connection, which must outlive
 * the store. The list and single-item lookups all go through read() and differ only in the WHERE
 * text and its values. A failing call stores its text in error_ and returns an empty, zero or
 * false result; success does not clear that text, so consult it after a failed call.
 */
#include "monitor/service_plan_store.h"

#include "data/bound_statement.h"
#include "shell/daycount.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace corvane {
namespace {

const QString kDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Tries date with time first, then the date alone, because the query formats `dates` without a
// time. NULL and text that is no valid date, such as 0000-00-00, both give 0.
double readMoment(const QVariant& v)
{
    if (v.isNull())
        return 0;
    const QString s = v.toString();
    QDateTime dt = QDateTime::fromString(s, kDateTime);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0), Qt::UTC);
    return dt.isValid() ? toDayCount(dt) : 0;
}

QString momentValue(double t)
{
    return fromDayCount(t).toString(kDateTime);
}

}  // namespace

QVector<PlanItem> ServicePlanStore::read(const QString& where, const QVariantList& values)
{
    QVector<PlanItem> out;
    QSqlQuery q(db_.database());
    // DATE_FORMAT makes the server send moments as text in the patterns readMoment parses. The
    // column order is tied to the value indexes below. `where` is joined in as it stands, so it
    // must be fixed text starting with a blank, its values passed separately.
    const BoundResult r = execBound(q,
                                    QStringLiteral("SELECT id, id_obj, descriptions, conditions, "
                                                   "DATE_FORMAT(dates, '%Y-%m-%d'), distances, stats, "
                                                   "DATE_FORMAT(times, '%Y-%m-%d %H:%i:%s'), "
                                                   "DATE_FORMAT(complete, '%Y-%m-%d %H:%i:%s'), probeg FROM s_plan")
                                        + where + QStringLiteral(" ORDER BY id"),
                                    values);
    if (!r.ok) {
        error_ = r.error;
        return out;
    }
    while (q.next()) {
        PlanItem p;
        p.id = q.value(0).toLongLong();
        p.idObj = q.value(1).toInt();
        p.descriptions = q.value(2).toString();
        p.conditions = q.value(3).toInt();
        p.dates = readMoment(q.value(4));
        p.distances = q.value(5).toLongLong();
        p.stats = q.value(6).toInt();
        p.times = readMoment(q.value(7));
        p.complete = readMoment(q.value(8));
        p.probeg = q.value(9).toLongLong();
        out << p;
    }
    return out;
}

QVector<PlanItem> ServicePlanStore::all()
{
    return read(QString(), {});
}

QVector<PlanItem> ServicePlanStore::open()
{
    return read(QStringLiteral(" WHERE stats=0"), {});
}

QVector<PlanItem> ServicePlanStore::ofObject(qint32 idObj)
{
    return read(QStringLiteral(" WHERE id_obj=?"), {idObj});
}

std::optional<PlanItem> ServicePlanStore::item(qint64 id)
{
    // An unknown id and a failed query both end as nullopt.
    const QVector<PlanItem> rows = read(QStringLiteral(" WHERE id=?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front();
}

int ServicePlanStore::count()
{
    QSqlQuery q(db_.database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM s_plan")) || !q.next()) {
        error_ = q.lastError().text();
        return 0;
    }
    return q.value(0).toInt();
}

qint64 ServicePlanStore::add(const PlanItem& item, double now)
{
    // The plan date is floored to midnight, in line with the whole-day comparison in datePart.
    // stats=0 is what marks the item open; `complete` just gets day count 0 as a filler.
    const BoundResult r
        = execBound(db_.database(),
                    QStringLiteral("INSERT INTO s_plan (id_obj, descriptions, conditions, "
                                   "dates, distances, stats, times, "
                                   "complete, probeg) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0)"),
                    {item.idObj, item.descriptions, item.conditions, momentValue(std::floor(item.dates)),
                     item.distances, momentValue(now), momentValue(0)});
    if (!r.ok) {
        error_ = r.error;
        return 0;
    }
    return r.insertId;
}

bool ServicePlanStore::update(const PlanItem& item)
{
    // stats, times, complete and probeg are left alone, so an edit neither reopens a completed
    // item nor changes when it was added.
    const BoundResult r = execBound(
        db_.database(),
        QStringLiteral("UPDATE s_plan SET id_obj=?, descriptions=?, "
                       "conditions=?, dates=?, distances=? "
                       "WHERE id=?"),
        {item.idObj, item.descriptions, item.conditions, momentValue(std::floor(item.dates)), item.distances, item.id});
    if (!r.ok) {
        error_ = r.error;
        return false;
    }
    return true;
}

bool ServicePlanStore::completeItem(qint64 id, double when, qint64 probeg)
{
    // The flag, moment and reading change in one statement, so they cannot get out of step. A true
    // result says the statement succeeded, not that a row had this id.
    const BoundResult r = execBound(db_.database(), QStringLiteral("UPDATE s_plan SET stats=1, complete=?, probeg=? WHERE id=?"),
                                    {momentValue(when), probeg, id});
    if (!r.ok) {
        error_ = r.error;
        return false;
    }
    return true;
}

bool ServicePlanStore::remove(qint64 id)
{
    const BoundResult r = execBound(db_.database(), QStringLiteral("DELETE FROM s_plan WHERE id=?"), {id});
    if (!r.ok) {
        error_ = r.error;
        return false;
    }
    return true;
}

}  // namespace corvane
