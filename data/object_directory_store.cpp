/*
 * Runs the reads and writes of the object directory on one worker and reports them through
 * signals. A method copies what its job needs and passes it to post; the job returns a closure,
 * which emits the result once handed back. Reads may pile up, but a change must first win the
 * m_busy flag through startChange, so a second change is refused until finish has cleared it. A
 * link that cannot be used still leads to an answer, with its error text in place of a result.
 */
#include "data/object_directory_store.h"

#include "data/bound_statement.h"
#include "data/db_error.h"
#include "data/db_worker.h"
#include "data/main_link.h"
#include "data/object_groups.h"
#include "data/selected_object.h"
#include "shell/language.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace corvane {
ObjectDirectoryStore::ObjectDirectoryStore(QObject* parent)
    : QObject(parent), m_worker(std::make_unique<DbWorker>(QStringLiteral("object_directory")))
{
}

// The flag goes up before the worker is torn down, so a job still running can see it and cut its
// work short. The jobs that look at it hold their own copy of m_stopping.
ObjectDirectoryStore::~ObjectDirectoryStore()
{
    *m_stopping = true;
    m_worker.reset();
}

// `work(db, linkError)` runs on the worker and gives back what the main
// thread runs (linkError not empty: there is no connection and db is not
// open).
template <class Work>
void ObjectDirectoryStore::post(const StoreTarget& target, bool change, Work work)
{
    ++m_pending;
    m_worker->post(target.params, [this, change, work = std::move(work)](DbWorkerLink& link) mutable {
        // The statements give up on a table held elsewhere after the main
        // connection's bound, so the user hears why instead of waiting. A
        // session that cannot take the bound runs nothing: its reason is
        // the answer's, and a lost link is reopened for the next job.
        QString linkError;
        QSqlError boundFailure;
        if (!link.isOpen()) {
            linkError = link.openError;
        } else if (!limitLockWait(link.db, nullptr, &boundFailure)) {
            link.noteError(boundFailure);
            linkError = boundFailure.text();
        }
        // `work` is called even without a usable connection, since its answer is what reports the
        // failure; it must look at linkError before it touches db.
        std::function<void()> answer = work(link.db, linkError);
        link.noteError(link.db.isValid() ? link.db.lastError() : QSqlError());
        // The answer runs before finish, so m_busy is still set while a change's result signal
        // goes out: another change asked for directly from such a slot is refused.
        DbWorker::handBack(this, [this, change, answer = std::move(answer)] {
            answer();
            finish(change);
        });
    });
}

// Claims the single slot for changes before the job is posted, so two calls in a row cannot both
// get through. A caller that gets true must post with `change` set, since finish is what frees the
// slot; on false nothing is queued and no signal follows.
bool ObjectDirectoryStore::startChange()
{
    if (m_busy)
        return false;
    m_busy = true;
    emit busyChanged(true);
    return true;
}

// The flag is cleared before busyChanged(false), so a slot called directly by that signal can
// begin the next change. `answered` follows for reads and changes alike.
void ObjectDirectoryStore::finish(bool change)
{
    --m_pending;
    if (change) {
        m_busy = false;
        emit busyChanged(false);
    }
    emit answered();
}

void ObjectDirectoryStore::readDetails(const StoreTarget& target, qint64 rowId, qint32 idObj)
{
    const DataSource source = target.source;
    post(target, false, [this, rowId, idObj, source, stopping = m_stopping](QSqlDatabase& db,
                                                                           const QString& linkError) {
        ObjectDetails d;
        d.rowId = rowId;
        d.idObj = idObj;
        d.error = linkError;
        if (linkError.isEmpty()) {
            QSqlQuery q(db);
            const BoundResult r = execBound(q, QStringLiteral("select description, drivers, active from gps_objects "
                                                              "where id=?"),
                                            {rowId});
            // A failed query leaves its error text, while a row that is gone leaves `error` empty
            // and does not set `read`, so the two can be told apart.
            if (!r.ok) {
                d.error = r.error;
            } else if (q.next()) {
                d.read = true;
                d.description = q.value(0).toString();
                d.drivers = q.value(1).toByteArray();
                d.active = q.value(2).toString();
            }
            // The device's messages are two more reads, each of which may
            // wait for a held table: not begun once the directory is going.
            if (!*stopping)
                d.labels = readDeviceLabels(db, source, idObj);
        }
        return std::function<void()>([this, d] { emit detailsRead(d); });
    });
}

void ObjectDirectoryStore::readGroups(const StoreTarget& target)
{
    post(target, false, [this](QSqlDatabase& db, const QString& linkError) {
        QVector<GroupRow> groups;
        QString error = linkError;
        if (error.isEmpty()) {
            try {
                // The corvane:: prefix is needed: inside the class the plain name means the
                // method, which hides the free function.
                groups = corvane::readGroups(db);
            } catch (const DbError& e) {
                error = e.text();
            }
        }
        return std::function<void()>([this, groups, error] { emit groupsRead(error.isEmpty(), groups, error); });
    });
}

void ObjectDirectoryStore::checkNumber(const StoreTarget& target, qint32 number, qint64 exceptRowId)
{
    const DataSource source = target.source;
    post(target, false, [this, number, exceptRowId, source](QSqlDatabase& db, const QString& linkError) {
        QString error = linkError;
        bool taken = true;  // unknown counts as taken
        if (error.isEmpty())
            taken = ObjectStore(db, source).numberTaken(number, exceptRowId, &error);
        return std::function<void()>([this, number, taken, error] { emit numberChecked(number, taken, error); });
    });
}

bool ObjectDirectoryStore::addObject(const StoreTarget& target, const ObjectForm& form, const SelectedObject& sel)
{
    if (!startChange())
        return false;
    const DataSource source = target.source;
    // Capturing `sel` plainly would give a const copy, as the parameter is a const reference;
    // SelectedObject(sel) gives one that the mutable job may change. The answer copies it after
    // the work, so a change made to it by then reaches the signal.
    post(target, true, [this, form, sel = SelectedObject(sel), source](QSqlDatabase& db, const QString& linkError) mutable {
        ObjectStore::Outcome out;
        if (!linkError.isEmpty())
            out.error = linkError;
        else
            out = ObjectStore(db, source).addObject(form, sel);
        return std::function<void()>([this, out, sel] { emit added(out, sel); });
    });
    return true;
}

bool ObjectDirectoryStore::editObject(const StoreTarget& target, const obj& o, const ObjectForm& form,
                                      const SelectedObject& sel)
{
    if (!startChange())
        return false;
    const DataSource source = target.source;
    post(target, true, [this, o, form, sel = SelectedObject(sel), source](QSqlDatabase& db, const QString& linkError) mutable {
        ObjectStore::Outcome out;
        // Set ahead for the case without a connection, where ObjectStore is not called and the
        // outcome must still name the object.
        out.rowId = o.row_id;
        out.idObj = o.id_obj;
        if (!linkError.isEmpty())
            out.error = linkError;
        else
            out = ObjectStore(db, source).editObject(o, form, sel);
        return std::function<void()>([this, out, sel] { emit edited(out, sel); });
    });
    return true;
}

bool ObjectDirectoryStore::deleteObjects(const StoreTarget& target, const QVector<obj>& victims)
{
    if (!startChange())
        return false;
    const DataSource source = target.source;
    post(target, true, [this, victims, source](QSqlDatabase& db, const QString& linkError) {
        ObjectStore::DeleteOutcome out;
        if (!linkError.isEmpty())
            out.error = linkError;
        else
            out = ObjectStore(db, source).deleteObjects(victims);
        return std::function<void()>([this, out] { emit deleted(out); });
    });
    return true;
}

bool ObjectDirectoryStore::setActive(const StoreTarget& target, const QVector<qint32>& ids, bool active)
{
    if (!startChange())
        return false;
    post(target, true, [this, ids, active](QSqlDatabase& db, const QString& linkError) {
        QString error = linkError;
        // The first failure ends the loop. With 5, 9 and 12 asked for and 9 failing, the update of
        // 5 has run, 12 is not tried, and activeSet still carries all three ids with the error:
        // they are the ids asked for, not the ones written.
        for (int i = 0; error.isEmpty() && i < ids.size(); ++i) {
            const BoundResult r = execBound(db, QStringLiteral("UPDATE gps_objects SET active=? WHERE id_obj=?"),
                                            {active ? QStringLiteral("1") : QStringLiteral("0"), ids[i]});
            if (!r.ok)
                error = QStringLiteral("Статус объекта %1 не записан: %2").arg(ids[i]).arg(r.error);
        }
        return std::function<void()>([this, ids, error] { emit activeSet(ids, error); });
    });
    return true;
}

bool ObjectDirectoryStore::saveDrivers(const StoreTarget& target, qint64 rowId, const QVector<driv>& drivers)
{
    if (!startChange())
        return false;
    const DataSource source = target.source;
    post(target, true, [this, rowId, drivers, source](QSqlDatabase& db, const QString& linkError) {
        QString error = linkError;
        if (error.isEmpty())
            ObjectStore(db, source).saveDrivers(rowId, drivers, &error);
        return std::function<void()>([this, rowId, drivers, error] { emit driversSaved(rowId, drivers, error); });
    });
    return true;
}

bool ObjectDirectoryStore::saveOptions(const StoreTarget& target, const QVector<ObjectOptionsRow>& rows)
{
    if (!startChange())
        return false;
    post(target, true, [this, rows, stopping = m_stopping](QSqlDatabase& db, const QString& linkError) {
        const int n = int(rows.size());
        // The loop below tests linkError, not `error`, because a failing row fills `error` and
        // would stop the rest. With several failures the last text is kept, while `ok` stays
        // false.
        QString error = linkError;
        bool ok = error.isEmpty();
        // A failing object does not stop the others.
        for (int i = 0; linkError.isEmpty() && i < n; ++i) {
            if (*stopping)
                break;  // the directory is going: the rest is not written
            const QString line = restr(1019) + QString::number(i + 1) + QLatin1Char('/') + QString::number(n);
            // Handed back before the row is written, so the line names the row in work: 1/3, 2/3,
            // 3/3 for three rows. The flag is true for the first of them and again for the closing
            // line.
            DbWorker::handBack(this, [this, line, i] { emit progressLine(line, i == 0); });
            QString why;
            if (!save_f_level(db, rows[i].rowId, rows[i].sel, &why)) {
                ok = false;
                error = why;
            }
        }
        return std::function<void()>([this, ok, error] {
            emit progressLine(restr(1020), true);
            emit optionsSaved(ok, error);
        });
    });
    return true;
}

template <class Change>
bool ObjectDirectoryStore::changeGroup(const StoreTarget& target, Change change)
{
    if (!startChange())
        return false;
    post(target, true, [this, change = std::move(change)](QSqlDatabase& db, const QString& linkError) {
        QString error = linkError;
        if (error.isEmpty()) {
            try {
                // `change` reports failure by throwing DbError; a normal return leaves the error
                // empty, which groupChanged passes on as success.
                change(db);
            } catch (const DbError& e) {
                error = e.text();
            }
        }
        return std::function<void()>([this, error] { emit groupChanged(error); });
    });
    return true;
}

bool ObjectDirectoryStore::addGroup(const StoreTarget& target, const QString& name)
{
    // The name is captured by value because the job may run after this call has returned.
    return changeGroup(target, [name](QSqlDatabase& db) { corvane::addGroup(db, name); });
}

bool ObjectDirectoryStore::renameGroup(const StoreTarget& target, qint32 id, const QString& name)
{
    return changeGroup(target, [id, name](QSqlDatabase& db) { corvane::renameGroup(db, id, name); });
}

bool ObjectDirectoryStore::deleteGroup(const StoreTarget& target, qint32 id)
{
    return changeGroup(target, [id](QSqlDatabase& db) { corvane::deleteGroup(db, id); });
}

}  // namespace corvane
