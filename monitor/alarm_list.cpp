/*
 * Reads alarm rows out of the message tables, turns them into display rows, and writes
 * acknowledgements and the program's own alarms back. A reload runs query(), fetchAlarmRows(),
 * makeRows() and applyRows() in that order; refresh_alarm() does it all in the calling thread,
 * refreshInBackground() moves only the fetch to a worker. rows_ is replaced in applyRows() alone,
 * which also settles the counters and the pending flags, so both paths end in the same state. The
 * SQL comes in two layouts, one common gps_coords table with separate date and time columns, or
 * one table per object with a single mtime.
 */
#include "monitor/alarm_list.h"

#include "data/bound_statement.h"
#include "data/db_error.h"
#include "data/db_worker.h"
#include "data/objects.h"
#include "data/sql_names.h"
#include "data/sql_runner.h"
#include "intake/day_time.h"
#include "monitor/alarm_codes.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/rights_blob.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>

namespace corvane {
namespace {

QString storedText(double t)
{
    return day_date_text(t) + QLatin1Char(' ') + day_clock_text(t);
}

// A stored "yyyy-mm-dd hh:mm:ss" (or a date and a time apart) as a day
// count; false for a text that is not one.
bool parseStored(const QString& text, double* out)
{
    // Cutting at 19 characters drops fractional seconds, so "2024-05-01 10:20:30.000" still
    // parses. On failure *out is left untouched.
    const QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        return false;
    *out = toDayCount(dt);
    return true;
}

// The outer parentheses matter: callers append " OR (...)" or put "id_obj=? AND " in front, and
// the AND/OR grouping must survive both. The codes are constants written into the text, so the
// condition adds no placeholders to bind.
QString alarmCondition()
{
    return QStringLiteral("(kvit=0 AND message IN (") + alarmCodeList() + QStringLiteral("))");
}

}  // namespace

QString alarmTable(bool perObject, qint32 idObj)
{
    return perObject ? quoteIdentifier(perObjectTable(idObj)) : QStringLiteral("gps_coords");
}

// The two layouts differ only in their time columns; tail and rest supply the twelve shared
// columns and must stay in the same order. Latitude and longitude get 255, the value
// AlarmPlace::found() reads as no position. In the common table datetime takes the local time,
// while date and time take the stored one.
void insertAlarmRow(QSqlDatabase db, bool perObject, qint32 idObj, int code, double stored, double local)
{
    const QString tail = QStringLiteral(
        "lat, lon, height, speed, message, satellite, contr, system, angle, starter, online, sim) VALUES ");
    const QString rest = QStringLiteral("255, 255, 0, 0, ?, 0, '-', 0, -1, 0, 1, 0)");
    QString sql;
    QVariantList values;
    if (perObject) {
        sql = QStringLiteral("INSERT INTO ") + alarmTable(true, idObj) + QStringLiteral(" (id_obj, mtime, ") + tail
              + QStringLiteral("(?, ?, ") + rest;
        values = {idObj, storedText(stored)};
    } else {
        sql = QStringLiteral("INSERT INTO gps_coords (id_obj, datetime, date, time, ") + tail
              + QStringLiteral("(?, ?, ?, ?, ") + rest;
        values = {idObj, storedText(local), day_date_text(stored), day_clock_text(stored)};
    }
    // The code's placeholder stands in `rest`, after the object and time placeholders of either
    // layout, so its value is appended last.
    values << code;
    if (const BoundResult r = execBound(db, sql, values); !r.ok)
        throw DbError(QStringLiteral("Тревожное сообщение не записано: ") + r.error, r.nativeCode);
}

// With separate date and time columns, "before t" needs two cases: for 2024-05-02 08:00:00, any
// row dated up to 05-01 counts, and a row of 05-02 counts only when its time is below 08:00:00.
// Rows written by insertAlarmRow() carry an alarm code instead of 255, so they are not taken for
// positions.
AlarmPlace lastPositionBefore(QSqlDatabase db, bool perObject, qint32 idObj, double t)
{
    AlarmPlace place;
    QSqlQuery q(db);
    const BoundResult r
        = perObject ? execBound(q,
                                QStringLiteral("SELECT lon, lat, contr, message FROM ") + alarmTable(true, idObj)
                                    + QStringLiteral(" WHERE mtime<? AND message=255 ORDER BY mtime DESC LIMIT 1"),
                                {storedText(t)})
                    : execBound(q,
                                QStringLiteral("SELECT lon, lat, contr, message FROM gps_coords WHERE id_obj=? AND "
                                               "(date<? OR (date=? AND time<?)) AND message=255 "
                                               "ORDER BY date DESC, time DESC LIMIT 1"),
                                {idObj, day_date_text(t), day_date_text(t), day_clock_text(t)});
    if (!r.ok || !q.next() || q.value(3).toInt() != 255)
        return place;
    place.lon = q.value(0).toDouble();
    place.lat = q.value(1).toDouble();
    place.name = q.value(2).toString();
    // "-" is what insertAlarmRow() writes into contr; it and "NOP" are treated as no name, so the
    // caller gets an empty string instead.
    if (place.name == QLatin1String("-") || place.name == QLatin1String("NOP"))
        place.name.clear();
    return place;
}

AlarmList::AlarmList(App& app, Objects& objects, SqlRunner& runner, QObject* parent)
    : QObject(parent), app_(app), objects_(objects), runner_(runner)
{
}

// Defined here, where DbWorker is a complete type, because the unique_ptr member has to delete it.
AlarmList::~AlarmList() = default;

// Times that mean "now" are taken through here, so setting `clock` shifts the filter period, the
// acknowledgement times and the generated alarms together.
double AlarmList::nowLocal() const
{
    return clock ? clock() : Now();
}

double AlarmList::nowStored() const
{
    const double now = nowLocal();
    return localToStored(now, app_.session.tzOffset, app_.settings.seasonalTime, now);
}

bool AlarmList::perObject() const
{
    return perObjectTables(app_.settings.source());
}

QString AlarmList::login() const
{
    return app_.users.user(app_.session.curUserIndex).login;
}

QSqlDatabase AlarmList::db() const
{
    return runner_.mainDb();
}

// Objects may be listed without having a table yet, and an UPDATE on a missing table would fail,
// so the names are checked first. The backslash makes the underscore literal in LIKE, where it
// would otherwise match any character. Names are lowercased before the comparison with
// perObjectTable().
QVector<qint32> AlarmList::existingObjectTables() const
{
    QSet<QString> present;
    QSqlQuery q(db());
    if (q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema=DATABASE() "
                              "AND table_name LIKE 'sgps\\_coords%'")))
        while (q.next())
            present.insert(q.value(0).toString().toLower());
    QVector<qint32> out;
    for (const all_obj& o : objects_.allObjects)
        if (present.contains(perObjectTable(o.obj.id_obj)))
            out << o.obj.id_obj;
    return out;
}

// timek holds a stored time and is converted to local for display; a text that does not parse is
// shown as it came.
QString AlarmList::ackText(const QString& timek, const QString& namek) const
{
    double t = 0;
    const double now = nowLocal();
    const QString when = parseStored(timek, &t)
                             ? day_display_text(storedToLocal(t, app_.session.tzOffset, app_.settings.seasonalTime, now))
                             : timek;
    return when + QStringLiteral(": ") + namek;
}

// Fields that cannot be read still give a row: an unparsable stamp is shown raw with timeOk false,
// and a NULL or non-numeric message becomes -1, for which alarmText() returns an empty text. Any
// kvit other than 1 counts as unacknowledged.
AlarmRow AlarmList::makeRow(qint64 id, qint32 idObj, const QString& stamp, const QVariant& message, int kvit,
                            const QString& timek, const QString& namek) const
{
    AlarmRow r;
    r.id = id;
    r.idObj = idObj;
    r.timeOk = parseStored(stamp, &r.stored);
    r.when = r.timeOk ? day_display_text(storedToLocal(r.stored, app_.session.tzOffset, app_.settings.seasonalTime,
                                                       nowLocal()))
                      : stamp;
    bool ok = false;
    const int code = message.toInt(&ok);
    r.message = ok && !message.isNull() ? code : -1;
    r.messageText = alarmText(r.message);
    r.acked = kvit == 1;
    r.ackText = r.acked ? ackText(timek, namek) : restr(949);
    return r;
}

// Gathers everything the fetch needs into plain values, so fetchAlarmRows() can run on a worker
// without touching the filter, the settings or the object list. The open alarms are not limited by
// the period; only the acknowledged part is.
AlarmQuery AlarmList::query() const
{
    const Settings& st = app_.settings;
    const double now = nowLocal();
    const double start = localToStored(filter.start, app_.session.tzOffset, st.seasonalTime, now);
    const double end = localToStored(filter.end, app_.session.tzOffset, st.seasonalTime, now);
    // Index 0 and anything beyond the code table mean all types, which keeps the lookup below
    // within its bounds.
    const bool typed = filter.typeIndex > 0 && filter.typeIndex <= int(kAlarmCodes.size());
    AlarmQuery a;
    a.perObject = perObject();
    if (a.perObject)
        for (const all_obj& o : objects_.allObjects)
            a.objectIds << o.obj.id_obj;

    // The acknowledged part: its type, then its period (whole dates in the
    // common table, full times in the per-object tables).
    if (filter.showAcked) {
        a.acked = QStringLiteral(" OR (kvit=1 AND ")
                  + (typed ? QStringLiteral("message=?") : QStringLiteral("message IN (") + alarmCodeList() + ")")
                  + (a.perObject ? QStringLiteral(" AND mtime>=? AND mtime<=?)")
                                 : QStringLiteral(" AND date>=? AND date<=?)"));
        // Values go in placeholder order, type before period. typeIndex 3 binds kAlarmCodes[2],
        // which is 91.
        if (typed)
            a.ackedValues << kAlarmCodes[std::size_t(filter.typeIndex - 1)];
        if (a.perObject)
            a.ackedValues << storedText(start) << storedText(end);
        else
            a.ackedValues << day_date_text(start) << day_date_text(end);
    }
    return a;
}

// Builds one statement for either layout. The per-object form joins a SELECT per existing table
// with UNION ALL, leaving out missing tables because a single one would fail the whole statement.
bool fetchAlarmRows(QSqlDatabase db, const AlarmQuery& a, QVector<StoredAlarmRow>* out, QString* error)
{
    out->clear();
    QString sql;
    QVariantList values;
    if (a.perObject) {
        // The per-object tables that exist.
        QSet<QString> present;
        QSqlQuery t(db);
        if (t.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema=DATABASE() "
                                  "AND table_name LIKE 'sgps\\_coords%'")))
            while (t.next())
                present.insert(t.value(0).toString().toLower());
        QStringList parts;
        for (qint32 id : a.objectIds) {
            if (!present.contains(perObjectTable(id)))
                continue;
            parts << QStringLiteral("(SELECT id, id_obj, CAST(mtime AS CHAR), message, kvit, CAST(timek AS CHAR), "
                                    "namek FROM ")
                         + alarmTable(true, id) + QStringLiteral(" WHERE ") + alarmCondition() + a.acked
                         + QStringLiteral(")");
            // Each SELECT repeats the placeholders of the acknowledged part, so its values are
            // repeated too: three tables with a type and a period need nine values.
            values << a.ackedValues;
        }
        // With no table to read, the joined SQL would be just an ORDER BY; the result is an empty
        // list and success.
        if (parts.isEmpty())
            return true;
        // A UNION is ordered by column position: 3 is the time stamp as text, 1 the row id.
        // Year-first text sorts the same way as the times themselves, and the id settles equal
        // stamps.
        sql = parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 3 DESC, 1 DESC");
    } else {
        sql = QStringLiteral("SELECT id, id_obj, CONCAT(CAST(date AS CHAR), ' ', CAST(time AS CHAR)), message, kvit, "
                             "CAST(timek AS CHAR), namek FROM gps_coords WHERE ")
              + alarmCondition() + a.acked + QStringLiteral(" ORDER BY date DESC, time DESC, id DESC");
        values = a.ackedValues;
    }

    QSqlQuery q(db);
    // Has to be set before the query is executed; the rows are read once from front to back, so Qt
    // need not cache them for moving backwards.
    q.setForwardOnly(true);
    if (const BoundResult r = execBound(q, sql, values); !r.ok) {
        *error = r.error;
        return false;
    }
    while (q.next())
        *out << StoredAlarmRow{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3),
                               q.value(4).toInt(), q.value(5).toString(), q.value(6).toString()};
    return true;
}

// Kept apart from the fetch because it reads the settings, the session and the clock, which the
// background path does only after the rows are handed back.
QVector<AlarmRow> AlarmList::makeRows(const QVector<StoredAlarmRow>& stored) const
{
    QVector<AlarmRow> out;
    out.reserve(stored.size());
    for (const StoredAlarmRow& r : stored)
        out << makeRow(r.id, r.idObj, r.stamp, r.message, r.kvit, r.timek, r.namek);
    return out;
}

// `out` is assigned only after a successful fetch, so a failure leaves the caller's rows as they
// were.
bool AlarmList::readRows(QVector<AlarmRow>& out, QString* error) const
{
    QVector<StoredAlarmRow> stored;
    if (!fetchAlarmRows(db(), query(), &stored, error))
        return false;
    out = makeRows(stored);
    return true;
}

bool AlarmList::refresh_alarm()
{
    QVector<AlarmRow> rows;
    QString error;
    if (!readRows(rows, &error)) {
        app_.Memo_Lines_Add(QStringLiteral("Список тревожных сообщений не обновлен: ") + error);
        return false;
    }
    applyRows(std::move(rows));
    return true;
}

// reading_ allows one read at a time. Calls made meanwhile only set readAgain_, so three requests
// during one read lead to a single further read, which sees everything they were about.
void AlarmList::refreshInBackground()
{
    if (reading_) {
        // The rows being read may miss what happened since: one more read
        // follows.
        readAgain_ = true;
        return;
    }
    reading_ = true;
    readAgain_ = false;
    if (!worker_)
        worker_ = std::make_unique<DbWorker>(QStringLiteral("alarm_list"));
    // Taken before posting and captured by value: a filter changed during the read affects the
    // next reload, not this one.
    const AlarmQuery a = query();
    worker_->post(runner_.workerParams(), [this, a](DbWorkerLink& link) {
        QVector<StoredAlarmRow> stored;
        QString error = link.openError;
        // When the connection did not open, the fetch is skipped and `error` keeps the link's open
        // error for the log.
        const bool ok = link.isOpen() && fetchAlarmRows(link.db, a, &stored, &error);
        // The list's own members are touched only in this handed-back part, not in the worker's
        // part above.
        DbWorker::handBack(this, [this, ok, stored, error] {
            reading_ = false;
            if (ok)
                applyRows(makeRows(stored));
            else
                app_.Memo_Lines_Add(QStringLiteral("Список тревожных сообщений не обновлен: ") + error);
            // reading_ is already false here, otherwise the repeated call would just set
            // readAgain_ again. readEnded() is held back until no further read follows.
            if (readAgain_)
                refreshInBackground();
            else
                emit readEnded();
        });
    });
}

// unacked_ is recounted from the new rows, while heard_ remembers the count already announced.
// With heard_ at 2 and three open rows, the alarm sounds, the panel is pinned and heard_ becomes
// 3; the next reload with three open rows stays silent.
void AlarmList::applyRows(QVector<AlarmRow> rows)
{
    rows_ = std::move(rows);
    unacked_ = 0;
    for (const AlarmRow& r : rows_)
        if (!r.acked)
            ++unacked_;
    if (unacked_ > heard_) {
        if (app_.settings.soundOn && host)
            host->playAlarmSound();
        // Raised even when sound is off or there is no host, so switching sound on later does not
        // announce old alarms.
        heard_ = unacked_;
        if (host)
            host->lock_paAlarm();
    }
    // Set before changed() is emitted, so slots that read the objects' flags find them matching
    // rows_.
    setPendingFlags();
    emit changed();
}

// Clears every flag first, then sets those with an open row, so an object whose last alarm has
// gone from the list loses its mark.
void AlarmList::setPendingFlags()
{
    for (all_obj& o : objects_.allObjects)
        o.alarm_open = 0;
    for (const AlarmRow& r : rows_)
        if (!r.acked)
            for (all_obj& o : objects_.allObjects)
                if (o.obj.id_obj == r.idObj)
                    o.alarm_open = 1;
}

// Times are counted in days, hence the division by 24: a setting of 12 hours moves the start back
// by 0.5.
void AlarmList::reset_alarm()
{
    const double now = nowLocal();
    const double n = now - app_.settings.ackedAlarmHours / 24.0;
    filter.start = n;
    filter.end = now;
    emit changed();
}

QString AlarmList::totalsText() const
{
    return restr(950) + QString::number(rows_.size()) + restr(951) + QString::number(unacked_);
}

// The time and the login are taken once, so all tables of one action carry the same
// acknowledgement. A failing table is logged and the remaining ones are still updated. Table names
// cannot be bound and are put into the text, so callers pass names built by alarmTable().
bool AlarmList::acknowledgeTables(const QVector<QString>& tables, const QString& where, const QVariantList& whereValues)
{
    const QString when = storedText(nowStored());
    const QString who = login();
    bool allOk = true;
    for (const QString& table : tables) {
        const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET kvit=1, timek=?, namek=? WHERE ")
                            + where;
        // The SET placeholders come before those of `where`, so the time and login must lead the
        // list.
        QVariantList values{when, who};
        values << whereValues;
        const SqlResult r = runner_.runJobOnWorker(boundJob(sql, values));
        if (!r.ok) {
            allOk = false;
            app_.Memo_Lines_Add(QStringLiteral("Квитирование не записано (") + table + QStringLiteral("): ") + r.error);
        }
    }
    return allOk;
}

// "kvit=0" in the UPDATE keeps the time and login of an acknowledgement made elsewhere first. The
// UPDATE then matches no row, and the read-back below fetches that other acknowledgement for
// display.
AlarmList::Ack AlarmList::acknowledgeRow(int row)
{
    if (app_.session.busy || row < 0 || row >= rows_.size())
        return Ack::Ignored;
    AlarmRow& r = rows_[row];
    if (r.acked)
        return Ack::AlreadyAcked;
    const QString table = alarmTable(perObject(), r.idObj);
    if (!acknowledgeTables({table}, QStringLiteral("id=? AND kvit=0 LIMIT 1"), {r.id}))
        return Ack::Failed;

    // What the table holds now decides: a row another workstation
    // acknowledged meanwhile counts as acknowledged too.
    QSqlQuery q(db());
    const BoundResult read = execBound(
        q, QStringLiteral("SELECT kvit, CAST(timek AS CHAR), namek FROM ") + table + QStringLiteral(" WHERE id=?"),
        {r.id});
    if (!read.ok || !q.next() || q.value(0).toInt() != 1) {
        app_.Memo_Lines_Add(QStringLiteral("Квитирование не записано: сообщение %1").arg(r.id));
        return Ack::Failed;
    }
    r.acked = true;
    r.ackText = ackText(q.value(1).toString(), q.value(2).toString());
    // Both counters drop together. From 3 and 3 they go to 2 and 2, so one new alarm gives 3 > 2
    // and sounds; with heard_ left at 3 it would pass in silence.
    unacked_ = std::max(0, unacked_ - 1);
    heard_ = std::max(0, heard_ - 1);
    for (all_obj& o : objects_.allObjects)
        if (o.obj.id_obj == r.idObj)
            o.alarm_open = 0;
    emit rowChanged(row);
    emit changed();
    return Ack::Done;
}

// The checks run from cheapest to most intrusive, so the user is asked only when the action is
// permitted and the list has rows.
bool AlarmList::acknowledgeAll()
{
    if (app_.session.busy)
        return false;
    if (app_.users.rightDenied(RightAckAllAlarms))
        return false;
    if (rows_.isEmpty())
        return false;
    const int answer = app_.balloon.ask(QString::fromUtf8(kTitleAreYouSure), restr(480), BalloonKind::Confirmation,
                                        BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return false;
    QVector<QString> tables;
    if (perObject()) {
        for (qint32 id : existingObjectTables())
            tables << alarmTable(true, id);
    } else {
        tables << QStringLiteral("gps_coords");
    }
    // The UPDATE goes by condition and not by rows_, so alarms that arrived since the last reload
    // are acknowledged as well. Failures are logged inside and do not change the return value.
    acknowledgeTables(tables, alarmCondition(), {});
    // Starting again from 0 means that any alarm still open after the reload is announced anew.
    heard_ = 0;
    refresh_alarm();
    return true;
}

// A per-object table is already limited to its object, so only the common table needs the id_obj
// condition. Without a host the index is -1 and nothing happens.
void AlarmList::kvit_obj()
{
    const int index = host ? host->selectedObject() : -1;
    if (!objects_.valid(index))
        return;
    const qint32 id = objects_.allObjects[std::size_t(index)].obj.id_obj;
    if (perObject()) {
        if (existingObjectTables().contains(id))
            acknowledgeTables({alarmTable(true, id)}, alarmCondition(), {});
    } else {
        acknowledgeTables({QStringLiteral("gps_coords")}, QStringLiteral("id_obj=? AND ") + alarmCondition(), {id});
    }
    refresh_alarm();
}

// The row is inserted first; if that throws, neither the messages window nor the log reports an
// alarm that was not stored. Codes other than the two the program raises itself are stored too,
// but reported with an empty text.
void AlarmList::generate_alarm(int code, int objectIndex)
{
    if (!objects_.valid(objectIndex))
        return;
    const qint32 id = objects_.allObjects[std::size_t(objectIndex)].obj.id_obj;
    const double local = nowLocal();
    const double stored = localToStored(local, app_.session.tzOffset, app_.settings.seasonalTime, local);
    insertAlarmRow(db(), perObject(), id, code, stored, local);

    const QString text = code == kAlarmNoData ? restr(952) : code == kAlarmUncontrolled ? restr(953) : QString();
    // Converted back from the stored time, the same way makeRow() does it, so the report and the
    // list show the same moment.
    const double shown = storedToLocal(stored, app_.session.tzOffset, app_.settings.seasonalTime, local);
    if (host) {
        mess_auto entry;
        entry.msgTime = shown;
        entry.recvTime = shown;
        entry.idObj = id;
        entry.text = text;
        host->addtotable({entry});
    }
    app_.Memo_Lines_Add(day_display_text(shown) + QLatin1Char(' ') + QString::number(id) + QLatin1Char(':') + text);
}

AlarmPlace AlarmList::get_pnt(qint32 idObj, double t)
{
    return lastPositionBefore(db(), perObject(), idObj, t);
}

// A row whose stamp did not parse still has `stored` at 0, which is no real moment to search from,
// so it gives the unset place like an invalid index.
AlarmPlace AlarmList::alarmPoint(int row)
{
    if (row < 0 || row >= rows_.size() || !rows_[row].timeOk)
        return AlarmPlace();
    return get_pnt(rows_[row].idObj, rows_[row].stored);
}

}  // namespace corvane
