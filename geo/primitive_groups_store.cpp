/*
 * Wraps the blocking group functions as requests that run on a worker and come back as signals. A
 * public method packs its arguments by value into a closure for request() of the base class; the
 * closure gets a connection and an answer to fill, and a second closure emits answered with the
 * ticket. The changing methods go through changeThenRead, which puts the list read into the same
 * request. importMap also sends progress signals while its closure is still running.
 */
#include "geo/primitive_groups_store.h"

#include <QElapsedTimer>

#include <memory>
#include <utility>

namespace corvane {

namespace {

// Hands an import's steps back to the store's thread. A group's first and
// last primitive always go; those between only when the last one handed
// back is some time ago, so that a file of many small primitives does not
// flood the main thread with steps it cannot show anyway.
class QueuedImportProgress final : public ImportProgress {
public:
    explicit QueuedImportProgress(PrimitiveGroupsStore* store) : store_(store) { lastStep_.start(); }
    void groupStarted(const QString& name, int index, int count) override
    {
        // The closure takes the store pointer and copies of the values, not this: it runs later on
        // the store's thread, when this object, a local of the import on the worker, may be gone.
        PrimitiveGroupsStore* store = store_;
        DbWorker::handBack(store, [store, name, index, count] { emit store->importGroup(name, index, count); });
    }
    void primitiveStarted(const QString& comment, int index, int count) override
    {
        // With ten primitives written inside 40 ms, index 0 passes and index 9 passes because 9 +
        // 1 is 10, while 1 to 8 are dropped. A group of one meets both tests and still sends one
        // step.
        if (index != 0 && index + 1 != count && lastStep_.elapsed() < kStepMs)
            return;
        lastStep_.restart();
        PrimitiveGroupsStore* store = store_;
        DbWorker::handBack(store,
                           [store, comment, index, count] { emit store->importPrimitive(comment, index, count); });
    }

private:
    static constexpr qint64 kStepMs = 40;
    PrimitiveGroupsStore* store_;
    QElapsedTimer lastStep_;
};

void readList(QSqlDatabase db, PrimitiveGroupsAnswer& a)
{
    // The outcome of the list read stays in rowsRead and rowsError and leaves ok and error alone,
    // so a change that succeeded is not reported as failed.
    a.reread = true;
    a.rowsRead = readGroups(db, a.rows, &a.rowsError);
}

}  // namespace

PrimitiveGroupsStore::PrimitiveGroupsStore(QObject* parent) : TreeEditStore(QStringLiteral("primitive_groups"), parent)
{
}

PrimitiveGroupsStore::~PrimitiveGroupsStore() = default;

template <class Change>
quint64 PrimitiveGroupsStore::changeThenRead(Change change)
{
    return request<PrimitiveGroupsAnswer>(
        [change](QSqlDatabase db, PrimitiveGroupsAnswer& a) {
            change(db, a);
            // Runs without a look at a.ok: a save that stopped halfway has still changed the
            // tables.
            readList(db, a);
        },
        [this](quint64 ticket, const PrimitiveGroupsAnswer& a) { emit answered(ticket, a); });
}

quint64 PrimitiveGroupsStore::read()
{
    return request<PrimitiveGroupsAnswer>(
        [](QSqlDatabase db, PrimitiveGroupsAnswer& a) {
            readList(db, a);
            // Here the list is what was asked for, so its outcome is also that of the request.
            a.ok = a.rowsRead;
            a.error = a.rowsError;
        },
        [this](quint64 ticket, const PrimitiveGroupsAnswer& a) { emit answered(ticket, a); });
}

quint64 PrimitiveGroupsStore::add(const QString& name)
{
    return changeThenRead(
        [name](QSqlDatabase db, PrimitiveGroupsAnswer& a) { a.ok = addGroup(db, name, &a.id, &a.error); });
}

quint64 PrimitiveGroupsStore::rename(qint64 id, const QString& name)
{
    return changeThenRead([id, name](QSqlDatabase db, PrimitiveGroupsAnswer& a) {
        a.ok = renameGroup(db, id, name, &a.refused, &a.error);
    });
}

quint64 PrimitiveGroupsStore::remove(qint64 id)
{
    return changeThenRead([id](QSqlDatabase db, PrimitiveGroupsAnswer& a) { a.ok = deleteGroup(db, id, &a.error); });
}

quint64 PrimitiveGroupsStore::setActive(qint64 id, bool active)
{
    return changeThenRead([id, active](QSqlDatabase db, PrimitiveGroupsAnswer& a) {
        a.ok = setGroupActive(db, id, active, &a.error);
    });
}

quint64 PrimitiveGroupsStore::save(qint64 id, const std::vector<Primitive>& figures, bool overwrite)
{
    // The closure owns a copy of the figures, so the caller may go on editing its list while the
    // worker saves.
    return changeThenRead([id, figures, overwrite](QSqlDatabase db, PrimitiveGroupsAnswer& a) {
        a.save = saveIntoGroup(db, id, figures, overwrite);
        a.ok = a.save.ok;
        a.error = a.save.error;
    });
}

quint64 PrimitiveGroupsStore::load(qint64 id)
{
    return changeThenRead([id](QSqlDatabase db, PrimitiveGroupsAnswer& a) {
        // Read first: a group whose primitives did not read keeps its tick.
        a.ok = loadGroup(db, id, a.loaded, &a.error) && setGroupActive(db, id, false, &a.error);
    });
}

quint64 PrimitiveGroupsStore::readActive()
{
    // Nothing is changed here, so the list is not read and reread stays false.
    return request<PrimitiveGroupsAnswer>(
        [](QSqlDatabase db, PrimitiveGroupsAnswer& a) { a.ok = readActiveMap(db, a.map, &a.error); },
        [this](quint64 ticket, const PrimitiveGroupsAnswer& a) { emit answered(ticket, a); });
}

quint64 PrimitiveGroupsStore::importMap(KvqMap map, ImportModes modes)
{
    // Shared, not copied again by each layer of the request.
    const auto file = std::make_shared<const KvqMap>(std::move(map));
    return changeThenRead([this, file, modes](QSqlDatabase db, PrimitiveGroupsAnswer& a) {
        // Lives on the worker's stack for the length of the import; this serves only as the
        // receiver of its steps.
        QueuedImportProgress progress(this);
        a.imported = importKvq(db, *file, modes, &progress);
        a.ok = a.imported.ok;
        a.error = a.imported.error;
    });
}

}  // namespace corvane
