/*
 * Carries out the directory changes as ordered runs of separate statements, each run ending at its
 * first failure. Three helpers send the changes: bound values on db(), bound values on a worker
 * for the message tables, and plain text for table changes; without a runner they all use the
 * given connection. Adding, and editing when the number changes, first check that the number is
 * free, then write the row, and store the selected object's settings last. No transaction is
 * opened here, so a renumbering keeps its own list of undo steps.
 */
#include "data/object_store.h"

#include "data/blob_store.h"
#include "data/bound_statement.h"
#include "data/calibration_filter.h"
#include "data/db_error.h"
#include "data/object_blobs.h"
#include "data/restructure.h"
#include "data/schema.h"
#include "data/selected_object.h"
#include "data/sql_names.h"
#include "data/sql_runner.h"
#include "shell/daycount.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {
namespace {

// The quoted name, for use inside statement text. tableExists() takes the bare perObjectTable()
// name instead: there it is a bound value compared with the names in information_schema, and added
// quotes would not match.
QString table(qint32 idObj)
{
    return quoteIdentifier(perObjectTable(idObj));
}

QVariant moment(double dayCount)
{
    return fromDayCount(dayCount);
}

}  // namespace

ObjectStore::ObjectStore(SqlRunner& runner, DataSource source) : m_runner(&runner), m_source(source) {}

ObjectStore::ObjectStore(const QSqlDatabase& db, DataSource source) : m_db(db), m_source(source) {}

QSqlDatabase ObjectStore::db() const
{
    return m_runner ? m_runner->mainDb() : m_db;
}

bool ObjectStore::execPlain(const QString& sql, QString* error)
{
    QSqlDatabase d = db();
    const SqlResult r = m_runner ? m_runner->runDirect(sql) : SqlRunner::exec(d, sql);
    if (!r.ok && error)
        *error = userErrorText(r.error, r.nativeCode);
    return r.ok;
}

bool ObjectStore::exec(const QString& sql, const QVariantList& values, QString* error, qint64* insertId)
{
    // The insert id is handed out only on success. On failure a lock wait is reported by its own
    // text alone, while other errors are prefixed with the statement that met them.
    const BoundResult r = execBound(db(), sql, values);
    if (r.ok) {
        if (insertId)
            *insertId = r.insertId;
        return true;
    }
    if (error)
        *error = isLockWaitError(r.nativeCode) ? r.error : sql + QStringLiteral(": ") + r.error;
    return false;
}

bool ObjectStore::execOnWorker(const QString& sql, const QVariantList& values, QString* error)
{
    if (!m_runner)
        return exec(sql, values, error);  // already off the main thread
    const SqlResult r = m_runner->runJobOnWorker(boundJob(sql, values));
    // A job that got no connection and a statement that failed are two different flags of the
    // result; both count as failure here, so callers test one bool.
    if (!r.connected || !r.ok) {
        if (error)
            *error = sql + QStringLiteral(": ") + r.error;
        return false;
    }
    return true;
}

bool ObjectStore::tableExists(const QString& name, bool* exists, QString* error)
{
    QSqlDatabase d = db();
    QSqlQuery q(d);
    q.prepare(QStringLiteral("select count(*) from information_schema.tables where table_schema=database() "
                             "and table_name=?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next()) {
        if (error)
            *error = name + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    *exists = q.value(0).toLongLong() > 0;
    return true;
}

// Returns true both for a number in use and for a read that failed. Callers tell the two apart by
// `error`, which is left untouched in the first case, so they pass a string that starts empty and
// map a filled one to Failed instead of NumberTaken.
bool ObjectStore::numberTaken(qint32 idObj, qint64 exceptRowId, QString* error)
{
    for (int attempt = 0;; ++attempt) {
        // Taken inside the loop, so that the second attempt asks for the connection again after
        // reopenIfLost() has worked on it.
        QSqlDatabase d = db();
        QSqlQuery q(d);
        q.prepare(QStringLiteral("select count(*) from gps_objects where id_obj=? and id<>?"));
        q.addBindValue(idObj);
        q.addBindValue(exceptRowId);
        if (q.exec() && q.next())
            return q.value(0).toLongLong() > 0;
        const QSqlError failure = q.lastError();
        // A read: after a lost link it is asked once more.
        if (attempt == 0 && m_runner && m_runner->reopenIfLost(failure))
            continue;
        if (error)
            *error = isLockWaitError(failure.nativeErrorCode()) ? lockedTableText()
                                                                : QStringLiteral("gps_objects: ") + failure.text();
        return true;  // unknown counts as taken: nothing is written
    }
}

bool ObjectStore::writeRow(const ObjectColumns& c, qint64 rowId, QString* error)
{
    // The values are bound by position: seventeen columns in the order of the SET list, then the
    // row id for the WHERE. A column added to one list must go to the same place in the other, and
    // the insert in addObject() has its own copy of both.
    return exec(QStringLiteral("update gps_objects set id_obj=?, id_group=?, name=?, imei=?, gos_number=?, "
                               "charge_fuel=?, description=?, minfuel=?, maxfuel=?, capacity=?, maxspeed=?, "
                               "pass=?, type=?, prtm1=?, prkm1=?, prtm2=?, prkm2=? where id=?"),
                {c.idObj, c.idGroup, c.name, c.imei, c.gosNumber, c.chargeFuel, c.description, c.minFuel,
                 c.maxFuel, c.capacity, c.maxSpeed, c.pass, c.type, moment(c.prtm1), c.prkm1, moment(c.prtm2),
                 c.prkm2, rowId},
                error);
}

ObjectStore::Outcome ObjectStore::addObject(const ObjectForm& form, SelectedObject& sel)
{
    // The outcome starts as Failed, so a plain `return out` after a failing step already reports a
    // failure; only the refusals and the final success set another result.
    Outcome out;
    const std::optional<qint32> number = formNumber(form);
    if (!number || !form.groupId) {
        out.result = Result::BadNumber;
        return out;
    }
    out.idObj = *number;
    QString why;
    // A new object has no row of its own to leave out of the count, so 0 is passed as the excepted
    // row.
    if (numberTaken(*number, 0, &why)) {
        out.result = why.isEmpty() ? Result::NumberTaken : Result::Failed;
        out.error = why;
        return out;
    }
    const ObjectColumns c = formColumns(form, true, m_source);
    qint64 rowId = 0;
    if (!exec(QStringLiteral("insert into gps_objects (id_obj, id_group, name, imei, gos_number, charge_fuel, "
                             "description, minfuel, maxfuel, capacity, maxspeed, pass, type, prtm1, prkm1, prtm2, "
                             "prkm2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {c.idObj, c.idGroup, c.name, c.imei, c.gosNumber, c.chargeFuel, c.description, c.minFuel, c.maxFuel,
               c.capacity, c.maxSpeed, c.pass, c.type, moment(0), 0.0, moment(0), 0.0},
              &out.error, &rowId)) {
        return out;
    }
    // Set before the table and the settings are written, so a Failed outcome with a row id tells
    // the caller that the row itself was stored.
    out.rowId = rowId;
    if (perObjectTables(m_source)) {
        // Without the table the row stays; the next restructuring makes it.
        if (m_runner) {
            try {
                create_table_gps_data(*m_runner, c.idObj);
            } catch (const DbError& e) {
                out.error = e.text();
                return out;
            }
        } else if (QString why; !execPlain(perObjectTableStatement(c.idObj), &why)) {
            out.error = perObjectTable(c.idObj) + QStringLiteral(": ") + why;
            return out;
        }
    }
    // The order matters: the form's settings go into `sel` first, then both calibration tables are
    // filtered by the form's limits, and only the filtered result is saved. Filtering after the
    // save would leave the dropped points in the database.
    applyFormSettings(form, true, m_source, sel);
    filterCalibration(sel.selCalib1, tankLimits(form.minFuel1, form.maxFuel1, form.capacity1));
    filterCalibration(sel.selCalib2, tankLimits(form.minFuel2, form.maxFuel2, form.capacity2));
    QSqlDatabase d = db();
    if (!save_f_level(d, rowId, sel, &out.error))
        return out;
    out.result = Result::Done;
    return out;
}

ObjectStore::Outcome ObjectStore::editObject(const obj& o, const ObjectForm& form, SelectedObject& sel)
{
    Outcome out;
    out.rowId = o.row_id;
    const std::optional<qint32> number = formNumber(form);
    if (!number || !form.groupId) {
        out.result = Result::BadNumber;
        return out;
    }
    out.idObj = *number;
    const qint32 oldId = o.id_obj;
    const qint32 newId = *number;
    const ObjectColumns c = formColumns(form, false, m_source, &o);

    // With the number unchanged no message or table has to move, so the edit is a single row
    // update with neither the number check nor the undo list.
    if (newId != oldId) {
        QString why;
        if (numberTaken(newId, o.row_id, &why)) {
            out.result = why.isEmpty() ? Result::NumberTaken : Result::Failed;
            out.error = why;
            return out;
        }
        // Each step that succeeded is undone, last first, when a later
        // one fails: the object stays whole under its old number.
        QVector<std::function<void()>> undo;
        auto rollBack = [&undo] {
            for (int i = int(undo.size()) - 1; i >= 0; --i)
                undo[i]();
        };
        if (perObjectTables(m_source)) {
            bool exists = false;
            // Without a table under the old number the rename and its update are skipped, and the
            // renumbering goes on with gps_coords and the row.
            if (!tableExists(perObjectTable(oldId), &exists, &out.error))
                return out;
            if (exists) {
                const QString rename = QStringLiteral("RENAME TABLE ") + table(oldId) + QStringLiteral(" TO ") + table(newId);
                QString why;
                if (!execPlain(rename, &why)) {
                    out.error = rename + QStringLiteral(": ") + why;
                    return out;
                }
                // The undo steps must run backwards because they name the table as it is at that
                // moment. Renumbering 12 to 40 renames the table and then sets id_obj to 40 in it;
                // if the gps_coords update fails, the undo first sets id_obj back to 12 in table
                // 40 and then renames that table to 12. In the forward order the second step would
                // look for a table that no longer has that name.
                undo.append([this, oldId, newId] {
                    execPlain(QStringLiteral("RENAME TABLE ") + table(newId) + QStringLiteral(" TO ") + table(oldId), nullptr);
                });
                if (!execOnWorker(QStringLiteral("UPDATE ") + table(newId) + QStringLiteral(" SET id_obj=?"), {newId},
                                  &out.error)) {
                    rollBack();
                    return out;
                }
                undo.append([this, oldId, newId] {
                    execOnWorker(QStringLiteral("UPDATE ") + table(newId) + QStringLiteral(" SET id_obj=?"), {oldId},
                                 nullptr);
                });
            }
        }
        // Rows of the object already there under the new number do not
        // exist (the number is free), so the move back finds only these.
        if (!execOnWorker(QStringLiteral("UPDATE gps_coords SET id_obj=? WHERE id_obj=?"), {newId, oldId}, &out.error)) {
            rollBack();
            return out;
        }
        undo.append([this, oldId, newId] {
            execOnWorker(QStringLiteral("UPDATE gps_coords SET id_obj=? WHERE id_obj=?"), {oldId, newId}, nullptr);
        });
        // The directory row takes the new number last. Until this succeeds the object is still
        // listed under its old number, which is what the undo steps restore for its messages and
        // table.
        if (!writeRow(c, o.row_id, &out.error)) {
            rollBack();
            return out;
        }
    } else if (!writeRow(c, o.row_id, &out.error)) {
        return out;
    }

    // The row is already stored here, so a failure to save the settings is reported without
    // undoing the renumbering.
    applyFormSettings(form, false, m_source, sel);
    filterCalibration(sel.selCalib1, tankLimits(form.minFuel1, form.maxFuel1, form.capacity1));
    filterCalibration(sel.selCalib2, tankLimits(form.minFuel2, form.maxFuel2, form.capacity2));
    QSqlDatabase d = db();
    if (!save_f_level(d, o.row_id, sel, &out.error))
        return out;
    out.result = Result::Done;
    return out;
}

ObjectStore::DeleteOutcome ObjectStore::deleteObjects(const QVector<obj>& victims)
{
    DeleteOutcome out;
    // The row goes last so that an object whose deletion stopped half way is still in the
    // directory and can be deleted again: the deletes that then find no rows and the DROP IF
    // EXISTS without a table both succeed. The id joins `deleted` only after all its steps.
    for (const obj& o : victims) {
        const qint32 id = o.id_obj;
        if (!execOnWorker(QStringLiteral("DELETE FROM gps_coords WHERE id_obj=?"), {id}, &out.error))
            return out;
        if (perObjectTables(m_source)) {
            QString why;
            if (!execPlain(QStringLiteral("DROP TABLE IF EXISTS ") + table(id), &why)) {
                out.error = perObjectTable(id) + QStringLiteral(": ") + why;
                return out;
            }
        }
        if (!exec(QStringLiteral("DELETE FROM races WHERE id_obj=?"), {id}, &out.error))
            return out;
        if (!exec(QStringLiteral("DELETE FROM gps_objects WHERE id=?"), {o.row_id}, &out.error))
            return out;
        out.deleted.append(id);
    }
    return out;
}

bool ObjectStore::saveDrivers(qint64 rowId, const QVector<driv>& drivers, QString* error)
{
    // SaveToBlob() reports by throwing DbError; it is turned into the bool and text that the other
    // methods of this class use.
    try {
        QSqlDatabase d = db();
        SaveToBlob(d, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), rowId}, QStringLiteral("drivers"),
                   writeDriversBlob(drivers));
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        return false;
    }
}

}  // namespace corvane
