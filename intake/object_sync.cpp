/*
 * Copies one source object at a time into its gps_objects row and into the matching entry in
 * memory. sync finds or inserts the row first, because the UPDATE needs its id, then collects SET
 * parts and bound values from the directory columns and the blobs, and writes them in one
 * statement. Afterwards it reads the row back, so that memory shows what the database really
 * holds. The group list, the counters and the id lists gather over all calls on the same
 * ObjectSync, so one instance serves one download.
 */
#include "intake/object_sync.h"

#include "data/objects_loader.h"

#include "data/object_blobs.h"
#include "data/object_options_blob.h"
#include "shell/codings.h"
#include "shell/cp1251.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {

namespace {

const QString kMarker = QStringLiteral("#base64#");

enum class Kind { Text, Real, Int };

struct Column {
    const char* name;
    Kind kind;
};

// The directory columns a synchronisation copies, in their order.
constexpr Column kColumns[] = {
    {"name", Kind::Text},      {"gos_number", Kind::Text}, {"charge_fuel", Kind::Real},
    {"description", Kind::Text}, {"minfuel", Kind::Int},   {"maxfuel", Kind::Int},
    {"capacity", Kind::Int},   {"maxspeed", Kind::Int},
};

// A column the source lacks gives an invalid QVariant, which also answers isNull() with true.
// Callers that must tell a missing column from a NULL have to ask indexOf as well.
QVariant sourceValue(const QSqlRecord& r, const char* column)
{
    const int at = r.indexOf(QLatin1String(column));
    return at < 0 ? QVariant() : r.value(at);
}

}  // namespace

QString syncDescription(const QString& text)
{
    // Only the first 8 characters are compared, without regard to case: "#BASE64#QUJD" has the
    // marker, and "QUJD" after it decodes to "ABC". A marker further inside the text does not
    // count.
    if (text.left(kMarker.size()).compare(kMarker, Qt::CaseInsensitive) != 0)
        return text;
    return fromCp1251(B64Decode(text.mid(kMarker.size()).trimmed()));
}

// Fields not listed here keep the value they have in `to`, among them row_id, id_obj and imei. A
// field that sync starts to set must be added here too, or it will not reach the target object.
void applySyncedFields(const obj& from, obj& to)
{
    to.name = from.name;
    to.gos_number = from.gos_number;
    to.charge_fuel = from.charge_fuel;
    to.description = from.description;
    to.minfuel1 = from.minfuel1;
    to.maxfuel1 = from.maxfuel1;
    to.capacity1 = from.capacity1;
    to.maxspeed = from.maxspeed;
    to.drivers = from.drivers;
    to.calibration1 = from.calibration1;
    to.input_names = from.input_names;
    to.idle_fuel = from.idle_fuel;
    to.level_tolerance1 = from.level_tolerance1;
    to.icon = from.icon;
    to.minfuel2 = from.minfuel2;
    to.maxfuel2 = from.maxfuel2;
    to.capacity2 = from.capacity2;
    to.level_tolerance2 = from.level_tolerance2;
    to.calibration2 = from.calibration2;
    to.two_tanks = from.two_tanks;
    to.filter_preset = from.filter_preset;
    to.rec_counter = from.rec_counter;
    to.drt_coef = from.drt_coef;
    to.sms = from.sms;
    to.fed_enabled = from.fed_enabled;
    to.fed_address = from.fed_address;
    to.fed_protocol = from.fed_protocol;
    to.nosat_alarm = from.nosat_alarm;
    to.nosat_seconds = from.nosat_seconds;
    to.id_group = from.id_group;
    to.group_name = from.group_name;
}

ObjectSync::ObjectSync(QSqlDatabase local, Objects& objects) : m_db(std::move(local)), m_objects(objects) {}

QString ObjectSync::group_name_by_id(qint32 id) const
{
    QString name;
    for (const GroupRow& g : m_groups)
        if (g.id == id)
            name = g.name;
    return name;
}

// Replaces the whole table: the old groups are deleted first, then the list is inserted row by
// row. The first statement that fails ends the work, with its text in *error.
bool ObjectSync::rebuildGroups(const QVector<GroupRow>& groups, QString* error)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("delete from sgroups_objects"))) {
        *error = q.lastError().text();
        return false;
    }
    for (const GroupRow& g : groups) {
        q.prepare(QStringLiteral("insert into sgroups_objects (id, name) values (?, ?)"));
        q.addBindValue(g.id);
        q.addBindValue(g.name);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

SyncOutcome ObjectSync::sync(const QSqlRecord& source, const QString& keyColumn, QString* error)
{
    QString why;
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return SyncOutcome::Failed;
    };
    bool keyOk = false;
    const QVariant keyValue = source.value(keyColumn);
    // A NULL key leaves keyOk false, as does text that is no whole number, so both end in the same
    // failure. Spaces around the number are allowed: " 17 " gives 17.
    const qint32 key = keyValue.isNull() ? 0 : keyValue.toString().trimmed().toInt(&keyOk);
    if (!keyOk)
        return fail(QStringLiteral("no object number in \"%1\"").arg(keyValue.toString().left(40)));

    // The local row, by its object number.
    qint64 rowId = 0;
    bool inserted = false;
    switch (findOrInsertRow(key, &rowId, &inserted, &why)) {
    case RowFound::Yes:
        break;
    case RowFound::Inactive:
        // Returns before memoryEntry is called, so an inactive object neither changes in memory
        // nor gets an entry there.
        return SyncOutcome::Inactive;
    case RowFound::Failed:
        return fail(why);
    }

    // `sets` and `binds` must stay in step: each "=?" part has exactly one value, in the same
    // order, while "=DEFAULT" has none. A name "A" with a NULL minfuel gives "name=?,
    // minfuel=DEFAULT" and the single value "A".
    QStringList sets;
    QVariantList binds;
    takeDirectoryColumns(source, sets, binds);
    // The reference points into the allObjects list, so nothing may add to that list while `o` is
    // in use.
    obj& o = memoryEntry(key);
    o.row_id = rowId;
    o.id_obj = key;
    if (!takeBlobs(source, o, sets, binds, &why))
        return fail(why);

    if (!sets.isEmpty()) {
        QSqlQuery up(m_db);
        up.prepare(QStringLiteral("UPDATE gps_objects SET ") + sets.join(QStringLiteral(", "))
                   + QStringLiteral(" WHERE id=?"));
        for (const QVariant& b : binds)
            up.addBindValue(b);
        // Bound last, because the id's placeholder stands in the WHERE clause behind all SET
        // parts.
        up.addBindValue(rowId);
        if (!up.exec())
            return fail(up.lastError().text());
    }

    // Has to follow the UPDATE: a column set to DEFAULT, or left alone because its value did not
    // parse, is known only from the row itself.
    readBack(rowId, o);
    // Reached only when nothing failed, so failed and inactive objects appear in neither id list.
    if (inserted)
        m_inserted << key;
    else
        m_updated << key;
    return inserted ? SyncOutcome::Inserted : SyncOutcome::Updated;
}

ObjectSync::RowFound ObjectSync::findOrInsertRow(qint32 key, qint64* rowId, bool* inserted, QString* error)
{
    QSqlQuery q(m_db);
    // When several rows share the object number, the one with the lowest id is used.
    q.prepare(QStringLiteral("SELECT id, active FROM gps_objects WHERE id_obj=? ORDER BY id LIMIT 1"));
    q.addBindValue(key);
    if (!q.exec()) {
        *error = q.lastError().text();
        return RowFound::Failed;
    }
    if (q.next()) {
        // A NULL `active` reads as an empty text and therefore counts as inactive.
        if (q.value(1).toString() != QLatin1String("1"))
            return RowFound::Inactive;
        *rowId = q.value(0).toLongLong();
        return RowFound::Yes;
    }
    QSqlQuery ins(m_db);
    // Sets the number alone; the other columns start with the table's defaults, and the later
    // UPDATE fills in what the source has.
    ins.prepare(QStringLiteral("INSERT INTO gps_objects (id_obj) VALUES (?)"));
    ins.addBindValue(key);
    if (!ins.exec()) {
        *error = ins.lastError().text();
        return RowFound::Failed;
    }
    *rowId = ins.lastInsertId().toLongLong();
    *inserted = true;
    return RowFound::Yes;
}

void ObjectSync::takeDirectoryColumns(const QSqlRecord& source, QStringList& sets, QVariantList& binds)
{
    // The directory columns, each on its own.
    for (const Column& c : kColumns) {
        const QString name = QString::fromLatin1(c.name);
        const QVariant v = sourceValue(source, c.name);
        // A column missing from the source is left as it is and not counted, unlike a NULL, which
        // resets the column to its default.
        if (source.indexOf(name) < 0)
            continue;
        if (v.isNull()) {
            sets << name + QStringLiteral("=DEFAULT");
            ++m_nulls;
            continue;
        }
        bool ok = true;
        QVariant bound;
        switch (c.kind) {
        case Kind::Text:
            // The string_view makes this a comparison of characters; two plain char pointers would
            // be compared by address.
            bound = c.name == std::string_view("description") ? syncDescription(v.toString()) : v.toString();
            break;
        case Kind::Real:
            bound = v.toString().trimmed().toDouble(&ok);
            break;
        case Kind::Int:
            // Whole numbers only: "12.5" does not parse for an Int column and goes to the bad
            // values.
            bound = v.toString().trimmed().toInt(&ok);
            break;
        }
        if (!ok) {
            ++m_bad;
            // Adds neither a SET part nor a value, which keeps the two lists in step.
            continue;
        }
        sets << name + QStringLiteral("=?");
        binds << bound;
    }
}

obj& ObjectSync::memoryEntry(qint32 key)
{
    // The object in memory: its entry, or a new one at the end.
    int at = m_objects.ind_from_id_obj(key);
    if (at < 0) {
        all_obj fresh;
        fresh.obj.id_obj = key;
        fresh.last.id_obj = key;
        fresh.fuel_now1 = fresh.fuel_now2 = -1;
        m_objects.allObjects.push_back(fresh);
        // The lookup by id has to learn of the new entry, or a later row with the same number
        // would append a second one.
        m_objects.reindex();
        at = m_objects.size() - 1;
    }
    return m_objects.allObjects[size_t(at)].obj;
}

bool ObjectSync::takeBlobs(const QSqlRecord& source, obj& o, QStringList& sets, QVariantList& binds, QString* error)
{
    // Drivers and options, read in memory and stored as they came.
    const QVariant drivers = sourceValue(source, "drivers");
    // A missing or NULL blob leaves both the column and the drivers in memory untouched.
    if (!drivers.isNull()) {
        o.drivers = readDriversBlob(drivers.toByteArray());
        for (driv& d : o.drivers)
            d.selected = true;
        sets << QStringLiteral("drivers=?");
        binds << drivers.toByteArray();
    }
    const QVariant options = sourceValue(source, "options");
    if (options.isNull())
        return true;
    const QByteArray bytes = options.toByteArray();
    // Reading works on a separate copy filled from the entry; it goes back into `o` only when the
    // read succeeded.
    ObjectOptions x = loaderOptions(o);
    const OptionsReadResult read = readObjectOptions(bytes, x);
    if (read.ok) {
        applyOptions(x, o);
        // The group data is taken only from options with at least 10 items read; with fewer,
        // id_group and the name in memory stay as they were.
        if (read.items >= 10) {
            if (!x.groups.isEmpty() && !m_groupsRebuilt) {
                // Set before the rebuild, so the table is rebuilt at most once per ObjectSync, and
                // the names of later objects come from that first list.
                m_groupsRebuilt = true;
                m_groups = x.groups;
                if (!rebuildGroups(x.groups, error))
                    return false;
            }
            o.id_group = x.groupId;
            o.group_name = group_name_by_id(x.groupId);
            sets << QStringLiteral("id_group=?");
            binds << x.groupId;
        }
    } else {
        // Options that cannot be read are counted and leave the entry's options alone, but their
        // bytes are still stored below.
        ++m_bad;
    }
    sets << QStringLiteral("options=?");
    binds << bytes;
    return true;
}

void ObjectSync::readBack(qint64 rowId, obj& o)
{
    // The entry takes the row as it was written.
    QSqlQuery back(m_db);
    back.prepare(QStringLiteral("SELECT name, gos_number, charge_fuel, description, minfuel, maxfuel, capacity, "
                                "maxspeed FROM gps_objects WHERE id=?"));
    back.addBindValue(rowId);
    // If the row cannot be read, the entry keeps its former values; the outcome of sync does not
    // depend on it.
    if (back.exec() && back.next()) {
        o.name = back.value(0).toString();
        o.gos_number = back.value(1).toString();
        o.charge_fuel = back.value(2).toDouble();
        o.description = back.value(3).toString();
        o.minfuel1 = back.value(4).toInt();
        o.maxfuel1 = back.value(5).toInt();
        o.capacity1 = back.value(6).toInt();
        o.maxspeed = back.value(7).toInt();
    }
}

}  // namespace corvane
