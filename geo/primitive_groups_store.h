#pragma once
// What the groups dialog of the primitives reads and writes in the group
// tables, run off the main thread: each request runs on the store's worker,
// on a connection of its own, and comes back as one queued signal with the
// request's ticket. Every change reads the group list again on the same
// worker, so the answer carries the list the dialog shows after it.
//
// One request runs at a time (the request machinery of TreeEditStore):
// while it runs busy() holds and a further one is refused (ticket 0). A
// request copies what it needs on the main thread. The destructor waits for
// the request running (a statement held up by another workstation's lock is
// cut); its answer, and any answer to a store that is gone, is dropped.
#include "geo/kvq_file.h"
#include "geo/kvq_import.h"
#include "geo/primitive_groups.h"
#include "geo/tree_edit_store.h"

#include <QString>

#include <vector>

namespace corvane {

// What one request comes back with. ok false with why: the connection did
// not open or the request's statement failed (the first failure).
struct PrimitiveGroupsAnswer {
    bool ok = true;
    QString error;
    // Renaming: another group has exactly the name; nothing written.
    bool refused = false;
    // Adding: the new group's id.
    qint64 id = 0;
    // Saving: what was saved and what stays in the editor.
    SaveReport save;
    // Loading: the group's primitives (the group went inactive only when
    // they were read).
    std::vector<Primitive> loaded;
    // Reading the active groups for a map file.
    KvqMap map;
    // Importing a map file: what was written (ok and error as above).
    ImportReport imported;
    // The list read after a change (reread), or why it was not.
    bool reread = false;
    bool rowsRead = false;
    QString rowsError;
    std::vector<PrimitiveGroupRow> rows;
};

class PrimitiveGroupsStore : public TreeEditStore {
    Q_OBJECT
public:
    explicit PrimitiveGroupsStore(QObject* parent = nullptr);
    ~PrimitiveGroupsStore() override;

    // Each returns the request's ticket, 0 (nothing asked) without
    // connections or while another request runs. Answer: answered. All but
    // read() and readActive() read the list again after the change, whether
    // it succeeded or not (not when the connection did not open).
    //
    // The list only; ok and error tell whether it was read.
    quint64 read();
    quint64 add(const QString& name);
    quint64 rename(qint64 id, const QString& name);
    quint64 remove(qint64 id);
    quint64 setActive(qint64 id, bool active);
    quint64 save(qint64 id, const std::vector<Primitive>& figures, bool overwrite);
    // The group's primitives read, then the group made inactive; a read
    // that fails leaves the group as it was.
    quint64 load(qint64 id);
    // The active groups with their primitives (map).
    quint64 readActive();
    // A checked map file written into the tables by `modes` (imported);
    // its progress comes before the answer as importGroup and
    // importPrimitive, the primitives' steps at most about every 40 ms
    // (the first and last of a group always).
    quint64 importMap(KvqMap map, ImportModes modes);

signals:
    void answered(quint64 ticket, const corvane::PrimitiveGroupsAnswer& answer);
    void importGroup(const QString& name, int index, int count);
    void importPrimitive(const QString& comment, int index, int count);

private:
    // Runs `change(db, answer)`, then reads the list.
    template <class Change>
    quint64 changeThenRead(Change change);
};

}  // namespace corvane
