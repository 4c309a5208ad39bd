/*
 * Builds the in-memory objects from gps_objects rows and writes their last states back. A full
 * load removes duplicate rows, reads the groups and the rows, fills a separate array through
 * loadOne(), and only then replaces the shared array and its index. The single-object paths go
 * through loadOne() as well, so they get the same defaults and the same fallback to the message
 * tables when a status blob is missing or unreadable. Messages are processed between objects, so
 * other code may run in the middle of a load or a save; the loading flags and the repeated
 * position checks are there for that.
 */
#include "data/objects_loader.h"

#include "data/blob_store.h"
#include "data/db_error.h"
#include "data/fuel_conversion.h"
#include "data/object_blobs.h"
#include "data/object_groups.h"
#include "data/object_rights.h"
#include "data/sql_names.h"
#include "shell/daycount.h"
#include "shell/language.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <cmath>

namespace corvane {

namespace {


// Tells a column the table lacks from one that is empty. loadOne() may fill an object that already
// holds values, and a field read under this test keeps its value when the column is absent, while
// one read without it becomes zero or empty.
bool has(const QSqlRecord& r, const char* column)
{
    return r.indexOf(QLatin1String(column)) >= 0;
}

QVariant value(const QSqlRecord& r, const char* column)
{
    return r.value(QLatin1String(column));
}

double dateDays(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0.0;
}

// The part of a day since midnight, from 0 up to but not including 1: 06:00 is 21600000 ms /
// 86400000 = 0.25. An invalid time gives 0, so it can be added to dateDays() without a check.
double timeFraction(const QVariant& v)
{
    const QTime t = v.toTime();
    return t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
}

double dateTimeDays(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    return toDayCount(v.toDateTime());
}

// NULL and a zero-length value both come back empty, so callers need only isEmpty() to know that
// nothing is stored.
QByteArray blob(const QSqlRecord& r, const char* column)
{
    const QVariant v = value(r, column);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

}  // namespace

// The options items an object starts from before its text is read: the
// loader's defaults, and the record's own values for the items that have
// none. The icon and the filter preset are set only by their own items, so
// a text that ends before them (or an empty one) leaves them as they were.
ObjectOptions loaderOptions(const obj& o)
{
    ObjectOptions x;
    x.icon = o.icon;
    x.filterPreset = o.filter_preset;
    x.twoTanks = o.two_tanks;
    x.recCounter = o.rec_counter;
    x.sms = o.sms;
    x.fedEnabled = o.fed_enabled;
    x.fedAddress = o.fed_address;
    x.fedProtocol = o.fed_protocol;
    return x;
}

void applyOptions(const ObjectOptions& x, obj& o)
{
    // Each of these fields is overwritten, whether or not the text held it. A field that must
    // survive a text without its item therefore has to be seeded in loaderOptions(); the ones not
    // seeded there fall back to the defaults of ObjectOptions.
    o.calibration1 = x.calibration1;
    o.input_names = x.inputNames;
    o.idle_fuel = x.idleFuel;
    o.level_tolerance1 = x.fuelJump1;
    o.icon = x.icon;
    o.minfuel2 = x.minFuel2;
    o.maxfuel2 = x.maxFuel2;
    o.capacity2 = x.capacity2;
    o.level_tolerance2 = x.fuelJump2;
    o.calibration2 = x.calibration2;
    o.two_tanks = x.twoTanks;
    o.filter_preset = quint8(x.filterPreset);
    o.rec_counter = x.recCounter;
    o.drt_coef = x.fuelCoef;
    o.sms = x.sms;
    o.fed_enabled = x.fedEnabled;
    o.fed_address = x.fedAddress;
    o.fed_protocol = x.fedProtocol;
    o.nosat_alarm = x.noSatAlarm;
    o.nosat_seconds = x.noSatSeconds;
}


ObjectsLoader::ObjectsLoader(Objects& objects, QSqlDatabase db, const ObjectRights& rights,
                             DataSource dataSource, double tzOffset)
    : m_objects(objects), m_db(std::move(db)), m_rights(rights), m_dataSource(dataSource),
      m_tzOffset(tzOffset)
{
}

void ObjectsLoader::log(const QString& line, bool append) const
{
    logLine(m_hooks.log, line, append);
}

void ObjectsLoader::error(const QString& text) const
{
    if (m_hooks.error)
        m_hooks.error(text);
    else
        log(text);
}

void ObjectsLoader::pump() const
{
    // Handlers run inside this call and may change the object array or ask for another load, so a
    // caller must not keep a reference or an unchecked position into the array across it.
    if (m_hooks.processEvents)
        m_hooks.processEvents();
    else
        QCoreApplication::processEvents();
}

double ObjectsLoader::storedNow() const
{
    // The offset is added to a day count, so it is in days: three hours are 0.125. The sum is
    // compared with the times of stored messages in lastStateFromMessages().
    return (m_hooks.now ? m_hooks.now() : Now()) + m_tzOffset;
}

int ObjectsLoader::test_objects()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select id, id_obj from gps_objects order by id_obj, id"))) {
        error(QStringLiteral("gps_objects: ") + q.lastError().text());
        return 0;
    }
    QVector<qint64> duplicates;
    bool first = true;
    qint64 previous = 0;
    // The rows come ordered by id_obj and then id, so the row with the lowest id of each number is
    // met first and stays. For (id 3, number 5), (id 8, number 5), (id 9, number 6) only id 8 is
    // listed. The `first` flag keeps an initial number 0 from matching the starting value of
    // `previous`.
    while (q.next()) {
        const qint64 idObj = q.value(1).toLongLong();
        if (!first && idObj == previous)
            duplicates.append(q.value(0).toLongLong());
        previous = idObj;
        first = false;
    }
    int deleted = 0;
    QSqlQuery del(m_db);
    del.prepare(QStringLiteral("delete from gps_objects where id=?"));
    for (qint64 id : duplicates) {
        del.bindValue(0, id);
        if (del.exec())
            ++deleted;
    }
    return deleted;
}

bool ObjectsLoader::refresh_all_objects()
{
    // A call made while a load runs, for example from a handler inside pump(), returns false at
    // once and only leaves a note. The running load goes round again when it finds the note, and
    // its return value is that of the last round.
    if (m_objects.loading) {
        m_objects.loadAgain = true;
        return false;
    }
    m_objects.loading = true;
    // Clears both flags on every way out, an exception included; a `loading` left set would turn
    // every later load into a mere note.
    struct Reset {
        Objects& objects;
        ~Reset() { objects.loading = objects.loadAgain = false; }
    } reset{m_objects};
    bool ok = false;
    do {
        m_objects.loadAgain = false;
        ok = loadAll();
    } while (m_objects.loadAgain);
    return ok;
}

std::optional<all_obj> ObjectsLoader::load_object(qint32 idObj)
{
    // Rights are tested before any statement. Not allowed, a failed read and no such row all give
    // nullopt, and only the failed read is reported as an error. The shared array is not touched.
    if (!m_rights.seesAllObjects() && !m_rights.allowedObjects().contains(idObj))
        return std::nullopt;
    QSqlQuery q(m_db);
    // Takes the lowest id among rows with equal numbers, the same row test_objects() keeps.
    q.prepare(QStringLiteral("select * from gps_objects where id_obj=? order by id limit 1"));
    q.addBindValue(idObj);
    if (!q.exec()) {
        error(QStringLiteral("gps_objects: ") + q.lastError().text());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    const QSqlRecord row = q.record();
    // The record is a copy, so the query can be closed before loadOne() runs further statements on
    // the same connection.
    q.finish();
    all_obj o;
    LoadNotes notes;
    loadOne(o, row, nullptr, notes);
    return o;
}

bool ObjectsLoader::loadAll()
{
    m_objects.optionsOldLayout = false;
    test_objects();

    QString sql = QStringLiteral("select * from gps_objects");
    if (!m_rights.seesAllObjects()) {
        const QVector<qint32> allowed = m_rights.allowedObjects();
        if (allowed.isEmpty()) {
            // Nothing to see: no statement at all.
            m_objects.allObjects.clear();
            m_objects.reindex();
            log(restr(726));
            return true;
        }
        sql += QStringLiteral(" where ") + objectFilter(allowed);
    }
    // The array must be in id_obj order for Objects::insert(), and lookups return the first of
    // equal ids.
    sql += QStringLiteral(" order by id_obj, id");

    // The groups come with the objects: what is shown of them is never
    // read apart. A groups read that fails is said and the groups known
    // from the last load are kept, so the objects are still loaded and
    // shown under the names they had (flat when none were known yet).
    QVector<GroupRow> groupRows;
    try {
        groupRows = readGroups(m_db);
    } catch (const DbError& e) {
        error(e.text());
        groupRows = m_objects.groups;
    }
    QHash<qint32, QString> groups;
    for (const GroupRow& g : std::as_const(groupRows))
        groups.insert(g.id, g.name);

    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        error(QStringLiteral("gps_objects: ") + q.lastError().text());
        return false;
    }
    // All rows are copied out and the query is finished before the objects are built, because
    // building one may read messages and write blobs on this connection, and the handlers run by
    // pump() may use it too.
    std::vector<QSqlRecord> rows;
    while (q.next())
        rows.push_back(q.record());
    q.finish();

    const int n = int(rows.size());
    // Filled apart from the shared array, so code run by pump() meanwhile still sees the previous
    // complete list, and a failed read of the rows returns before anything in it is replaced.
    std::vector<all_obj> loaded(rows.size());
    std::vector<bool> optionsFailed(rows.size(), false);
    bool oldLayout = false;
    pump();
    for (int i = 0; i < n; ++i) {
        log(restr(724) + QString::number(i + 1) + QLatin1Char('/') + QString::number(n), false);
        pump();
        LoadNotes notes;
        loadOne(loaded[std::size_t(i)], rows[std::size_t(i)], &groups, notes);
        // One text in the old layout is enough to have the texts of all loaded objects rewritten
        // below.
        oldLayout = oldLayout || notes.oldLayout;
        optionsFailed[std::size_t(i)] = notes.optionsFailed;
    }

    if (oldLayout) {
        // Every object's options text is written again in the current
        // layout; a text that did not parse is left as it is.
        for (int i = 0; i < n; ++i) {
            log(restr(725) + QString::number(i + 1) + QLatin1Char('/') + QString::number(n), false);
            pump();
            // Such an object does not hold what its stored text says, so writing it back would
            // overwrite the only copy of that text.
            if (optionsFailed[std::size_t(i)])
                continue;
            const obj& o = loaded[std::size_t(i)].obj;
            QString why;
            if (!save_f_level(m_db, o.row_id, selectedFrom(o), &why))
                error(QStringLiteral("%1: %2").arg(o.id_obj).arg(why));
        }
    }

    // The array and its index are replaced with no message processing in between, so no handler
    // meets positions of the old list.
    m_objects.allObjects = std::move(loaded);
    m_objects.groups = std::move(groupRows);
    m_objects.optionsOldLayout = oldLayout;
    m_objects.reindex();
    log(restr(726));
    pump();
    return true;
}

bool ObjectsLoader::refresh_one_obj(int position, const QSqlRecord& row, const QHash<qint32, QString>* groups)
{
    if (!m_objects.valid(position))
        return false;
    // Work on a copy: processing messages in between may read the array.
    all_obj o = m_objects.allObjects[std::size_t(position)];
    LoadNotes notes;
    const bool ok = loadOne(o, row, groups, notes);
    // Only ever sets the flag; clearing it is left to the full load, so one refreshed object
    // cannot hide what another one reported.
    if (notes.oldLayout)
        m_objects.optionsOldLayout = true;
    // Checked again because the array may have become shorter while the copy was filled. The copy
    // is stored even when loadOne() returned false, since the fields it could read are still the
    // newer ones.
    if (m_objects.valid(position)) {
        m_objects.allObjects[std::size_t(position)] = std::move(o);
        m_objects.reindex();
    }
    return ok;
}

bool ObjectsLoader::refresh_one_obj(int position, qint64 rowId)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select * from gps_objects where id=") + QString::number(rowId))) {
        error(QStringLiteral("gps_objects: ") + q.lastError().text());
        return false;
    }
    if (!q.next())
        return false;
    const QSqlRecord row = q.record();
    q.finish();
    // No group map is passed, so loadOne() reads the name of this one group with a query of its
    // own.
    return refresh_one_obj(position, row);
}

bool ObjectsLoader::loadOne(all_obj& target, const QSqlRecord& row, const QHash<qint32, QString>* groups,
                            LoadNotes& notes)
{
    bool ok = true;
    // The order of the steps below matters: the fallback for a missing status converts fuel with
    // this object's tank data, so the columns and the options must be in place before the status
    // is looked at.
    obj& o = target.obj;
    const qint32 id = value(row, "id_obj").toInt();
    o.row_id = value(row, "id").toLongLong();
    target.last.id_obj = o.id_obj = o.new_id_obj = id;

    if (has(row, "name"))
        o.name = value(row, "name").toString();
    if (has(row, "imei"))
        o.imei = value(row, "imei").toString().left(obj::kImeiLength);
    if (has(row, "imeis"))
        o.imeis = value(row, "imeis").toString().left(obj::kImeiLength);
    if (has(row, "gos_number"))
        o.gos_number = value(row, "gos_number").toString();
    if (has(row, "charge_fuel"))
        o.charge_fuel = value(row, "charge_fuel").toDouble();
    if (has(row, "description"))
        o.description = value(row, "description").toString();
    if (has(row, "minfuel"))
        o.minfuel1 = value(row, "minfuel").toInt();
    if (has(row, "maxfuel"))
        o.maxfuel1 = value(row, "maxfuel").toInt();
    if (has(row, "capacity"))
        o.capacity1 = value(row, "capacity").toInt();
    if (has(row, "maxspeed"))
        o.maxspeed = value(row, "maxspeed").toInt();
    o.type = quint8(value(row, "type").toUInt());
    o.pass = value(row, "pass").toString();
    o.active = value(row, "active").toString() == QLatin1String("1");
    o.prtm1 = dateTimeDays(value(row, "prtm1"));
    o.prtm2 = dateTimeDays(value(row, "prtm2"));
    o.prkm1 = value(row, "prkm1").toDouble();
    o.prkm2 = value(row, "prkm2").toDouble();
    o.id_group = value(row, "id_group").toInt();

    if (groups) {
        o.group_name = groups->value(o.id_group);
    } else {
        QSqlQuery g(m_db);
        g.prepare(QStringLiteral("select name from sgroups_objects where id=?"));
        g.addBindValue(o.id_group);
        o.group_name = g.exec() && g.next() ? g.value(0).toString() : QString();
    }

    // Options text: defaults first, then what the text holds.
    o.drivers.clear();
    ObjectOptions options = loaderOptions(o);
    const OptionsReadResult read = readObjectOptions(blob(row, "options"), options);
    applyOptions(options, o);
    if (!read.ok) {
        ok = false;
        notes.optionsFailed = true;
        error(QStringLiteral("Object %1: the options text does not parse (%2); the defaults are used")
                  .arg(id)
                  .arg(read.error));
    } else if (read.oldLayout) {
        notes.oldLayout = true;
    }

    o.drivers = readDriversBlob(blob(row, "drivers"));

    const QByteArray hard = blob(row, "hard");
    // An object without this blob gets the defaults for its number and they are stored at once, so
    // the next load finds them. A failure to store is reported but does not make the load of the
    // object fail. For `hard2` below the defaults stay in memory only.
    if (!hard.isEmpty()) {
        load_hard_blb(hard, o.hard);
    } else {
        o.hard = defaultHard(id);
        try {
            save_hard_obj(m_db, o.row_id, o.hard, QStringLiteral("hard"));
        } catch (const DbError& e) {
            error(e.text());
        }
    }
    const QByteArray hard2 = blob(row, "hard2");
    if (!hard2.isEmpty())
        load_hard_blb(hard2, o.hard2);
    else
        o.hard2 = defaultHard(id);

    const QByteArray status = blob(row, "status");
    // A blob that is missing or cannot be read is replaced by a state worked out from the
    // messages, which is saved so that later loads need not search them again. If that save fails
    // the object keeps the state, but the result is false.
    if (status.isEmpty() || !readStatusBlob(status, target)) {
        lastStateFromMessages(target);
        if (!saveStatus(target))
            ok = false;
    }
    target.last.id_obj = id;
    return ok;
}

void ObjectsLoader::lastStateFromMessages(all_obj& o)
{
    const qint32 id = o.obj.id_obj;
    const bool perObject = perObjectTables(m_dataSource);
    const QString table = perObject ? quoteIdentifier(perObjectTable(id)) : QStringLiteral("gps_coords");
    // Both fuel values start at -1 and the fuel time at 0; they stay so when no fuel message is
    // found or the newest one is too far from now, which keeps unknown apart from an empty tank.
    o.event_state = 0;
    o.fuel_time = 0;
    o.fuel_now1 = -1;
    o.fuel_now2 = -1;

    // The objects' own tables hold one `mtime`, the shared table a date and a time column; both
    // are brought to one day count here, so the code below need not know which table it reads.
    auto momentOf = [&](const QSqlQuery& q) {
        return perObject ? dateTimeDays(q.value(QStringLiteral("mtime")))
                         : dateDays(q.value(QStringLiteral("date"))) + timeFraction(q.value(QStringLiteral("time")));
    };

    QSqlQuery fuel(m_db);
    QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ");
    if (!perObject)
        sql += QStringLiteral("(id_obj=?) and ");
    sql += QStringLiteral("(message=4 or message=6) and (speed>2) order by ")
        + (perObject ? QStringLiteral("mtime desc") : QStringLiteral("date desc, time desc"))
        + QStringLiteral(" limit 1");
    fuel.prepare(sql);
    if (!perObject)
        fuel.addBindValue(id);
    if (fuel.exec() && fuel.next()) {
        const double t = momentOf(fuel);
        // The newest fuel message counts only when it is less than one day from now, before or
        // after. With now at 45000.75 a message at 45000.25 is 0.5 away and used; one at 44999.5
        // is 1.25 away and ignored.
        if (std::fabs(storedNow() - t) < 1.0) {
            o.fuel_time = t;
            const qint64 speed = fuel.value(QStringLiteral("speed")).toLongLong();
            // In these messages the `speed` column carries the raw fuel value. Message 4 holds the
            // first tank only; in message 6 the raw values are split out of `speed` and
            // `satellite` together, and the second tank stays -1 unless the split reports one.
            if (fuel.value(QStringLiteral("message")).toInt() == 4) {
                o.fuel_now1 = fuelLitres(speed, tank1Of(o.obj));
            } else {
                const TankRaw raw = splitTanks(speed, fuel.value(QStringLiteral("satellite")).toLongLong());
                o.fuel_now1 = fuelLitres(raw.tank1, tank1Of(o.obj));
                if (raw.hasTank2)
                    o.fuel_now2 = fuelLitres(raw.tank2, tank2Of(o.obj));
            }
        }
    }

    gpsPoint p;
    p.id_obj = id;
    QSqlQuery pos(m_db);
    sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE message=255");
    if (!perObject)
        sql += QStringLiteral(" AND id_obj=?");
    sql += QStringLiteral(" ORDER BY ")
        + (perObject ? QStringLiteral("mtime DESC") : QStringLiteral("date DESC, time DESC"))
        + QStringLiteral(" LIMIT 1");
    pos.prepare(sql);
    if (!perObject)
        pos.addBindValue(id);
    if (pos.exec() && pos.next()) {
        p.contr = pos.value(QStringLiteral("contr")).toString().left(gpsPoint::kContrLength);
        // Tested on the text already cut to its maximum length. Anything but these two values sets
        // the flag, an empty text included.
        p.contrFlag = p.contr != QLatin1String("-") && p.contr != QLatin1String("NOP");
        p.lcontr = pos.value(QStringLiteral("lcontr")).toDouble();
        if (perObject) {
            const double t = momentOf(pos);
            // Splits the day count so that both kinds of table fill the same two fields: 45000.75
            // becomes date 45000 and time 0.75.
            p.date = std::floor(t);
            p.time = t - p.date;
        } else {
            p.date = dateDays(pos.value(QStringLiteral("date")));
            p.time = timeFraction(pos.value(QStringLiteral("time")));
        }
        p.lat = pos.value(QStringLiteral("lat")).toDouble();
        p.lon = pos.value(QStringLiteral("lon")).toDouble();
        p.height = pos.value(QStringLiteral("height")).toLongLong();
        p.speed = pos.value(QStringLiteral("speed")).toLongLong();
        p.id = pos.value(QStringLiteral("id")).toLongLong();
        p.satellite = pos.value(QStringLiteral("satellite")).toLongLong();
        p.online = pos.value(QStringLiteral("online")).toInt();
        p.angle = pos.value(QStringLiteral("angle")).toInt();
        p.system = pos.value(QStringLiteral("system")).toInt();
        p.sim = pos.value(QStringLiteral("sim")).toInt();
        p.starter = pos.value(QStringLiteral("starter")).toInt();
        p.message = 255;
    } else {
        // With no position message, or a failed query, the point holds just the object's number,
        // and message 0 instead of 255 marks that it is no real position.
        p.message = 0;
    }
    o.last = p;
}

bool ObjectsLoader::saveStatus(const all_obj& o)
{
    // Made once before the loop, so a second attempt writes exactly the same bytes.
    const QByteArray blob = writeStatusBlob(o);
    for (int attempt = 0;; ++attempt) {
        try {
            SaveToBlob(m_db, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), o.obj.row_id},
                       QStringLiteral("status"), blob);
            return true;
        } catch (const DbError& e) {
            // The state is an absolute value: after a lost link it is written
            // once more on the connection opened anew.
            const QSqlError failure(e.text(), QString(), QSqlError::StatementError, e.nativeCode());
            if (attempt == 0 && m_hooks.reopenIfLost && m_hooks.reopenIfLost(failure))
                continue;
            // Tells save_all_objects() whether going on makes sense. It is set only when a save
            // finally fails, so that caller clears it before each object.
            m_tableBusy = isLockWaitError(e.nativeCode());
            error(QStringLiteral("Object %1: %2").arg(o.obj.id_obj).arg(e.text()));
            return false;
        }
    }
}

bool ObjectsLoader::save_stat_obj(int position)
{
    if (!m_objects.valid(position))
        return false;
    return saveStatus(m_objects.allObjects[std::size_t(position)]);
}

bool ObjectsLoader::save_all_objects()
{
    bool ok = true;
    const int n = m_objects.size();
    // `n` is fixed at the start so that the progress total stays steady, while the second test
    // follows the real size, since handlers run by pump() may shorten the array. A failure that is
    // not a lock wait only marks the result false, and the remaining objects are still saved.
    for (int i = 0; i < n && i < m_objects.size(); ++i) {
        log(restr(722) + QString::number(i + 1) + QLatin1Char('/') + QString::number(n), false);
        pump();
        m_tableBusy = false;
        if (!save_stat_obj(i)) {
            ok = false;
            // The table is held elsewhere: every other object would wait
            // the same bound in vain.
            if (m_tableBusy)
                break;
        }
    }
    log(restr(723));
    pump();
    return ok;
}

}  // namespace corvane
