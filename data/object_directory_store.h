#pragma once
// What the objects directory and the object dialog read and write in the
// database, run off the main thread: one worker with a connection of its own
// (kept open from one request to the next) runs the requests in the order
// they were made and answers each with a signal on the main thread. The
// windows only ask and show; a table another workstation holds costs the
// window nothing, and the request answers with the same text as the main
// connection would (lockedTableText()) after the same bound.
//
// One change (adding, editing, deleting, the active flag, the drivers, the
// options of every object, a group added, renamed or deleted) runs at a time: while it runs busy() holds and a
// further change is refused (false). Reads (the details of one object, the
// groups, whether a number is taken) are never refused. The answers come in
// the order the requests were made; the caller decides what it still does
// with one (a window closed meanwhile leaves itself alone and only has the
// program's objects follow a change).
//
// Every request copies what it needs on the main thread: the connection's
// parameters, the data source, the rows and forms it writes. The destructor
// drops the requests not yet started and waits for the one running; a
// request that walks every object stops at its next object.
#include "data/connection.h"
#include "data/device_labels.h"
#include "data/group_row.h"
#include "data/object_form.h"
#include "data/object_store.h"
#include "data/objects.h"
#include "shell/data_source.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

namespace corvane {

class DbWorker;

// Where a request runs: the connection's parameters and the data source.
struct StoreTarget {
    ConnectionParams params;
    DataSource source = kDefaultDataSource;
};

// The details of one object as the directory shows them.
struct ObjectDetails {
    qint64 rowId = 0;
    qint32 idObj = 0;
    bool read = false;  // false: the row could not be read (error says why)
    QString error;
    QString description;
    QByteArray drivers;  // the drivers blob
    QString active;      // "1": active
    DeviceLabels labels;
};

// One object's options as save_f_levels writes them.
struct ObjectOptionsRow {
    qint64 rowId = 0;
    SelectedObject sel;
};

class ObjectDirectoryStore : public QObject {
    Q_OBJECT
public:
    explicit ObjectDirectoryStore(QObject* parent = nullptr);
    ~ObjectDirectoryStore() override;

    // A change is running.
    bool busy() const { return m_busy; }
    // Requests made and not yet answered (reads too).
    int pending() const { return m_pending; }

    // Reads.
    void readDetails(const StoreTarget& target, qint64 rowId, qint32 idObj);
    void readGroups(const StoreTarget& target);
    // Whether another row than `exceptRowId` carries this number.
    void checkNumber(const StoreTarget& target, qint32 number, qint64 exceptRowId);

    // Changes; false (nothing asked) while another change runs.
    // `sel`: the selected-object values the new options start from.
    bool addObject(const StoreTarget& target, const ObjectForm& form, const SelectedObject& sel);
    bool editObject(const StoreTarget& target, const obj& o, const ObjectForm& form, const SelectedObject& sel);
    bool deleteObjects(const StoreTarget& target, const QVector<obj>& victims);
    bool setActive(const StoreTarget& target, const QVector<qint32>& ids, bool active);
    bool saveDrivers(const StoreTarget& target, qint64 rowId, const QVector<driv>& drivers);
    bool saveOptions(const StoreTarget& target, const QVector<ObjectOptionsRow>& rows);
    // The groups directory's changes; the names are stored as typed.
    bool addGroup(const StoreTarget& target, const QString& name);
    bool renameGroup(const StoreTarget& target, qint32 id, const QString& name);
    bool deleteGroup(const StoreTarget& target, qint32 id);

signals:
    void busyChanged(bool busy);
    void detailsRead(const corvane::ObjectDetails& details);
    // `ok` false: `error` says why (the groups: none listed).
    void groupsRead(bool ok, const QVector<corvane::GroupRow>& groups, const QString& error);
    // `error` not empty: it is not known (counts as taken).
    void numberChecked(qint32 number, bool taken, const QString& error);
    // `sel`: the values stored as the object's options.
    void added(const corvane::ObjectStore::Outcome& outcome, const corvane::SelectedObject& sel);
    void edited(const corvane::ObjectStore::Outcome& outcome, const corvane::SelectedObject& sel);
    void deleted(const corvane::ObjectStore::DeleteOutcome& outcome);
    // `error` empty: every flag written; else the objects up to the failing one.
    void activeSet(const QVector<qint32>& ids, const QString& error);
    void driversSaved(qint64 rowId, const QVector<corvane::driv>& drivers, const QString& error);
    // Before each object ("Обработка объекта 3/10" in place of the last
    // line) and at the end.
    void progressLine(const QString& line, bool append);
    // `ok` false: `error` is the last failure; the others were written.
    void optionsSaved(bool ok, const QString& error);
    // A group change: `error` empty when it was written.
    void groupChanged(const QString& error);
    // After every answer's own signal.
    void answered();

private:
    // Runs `work` on the worker's connection (opened, with the lock bound)
    // and then `answer` on the main thread.
    template <class Work>
    void post(const StoreTarget& target, bool change, Work work);
    // A group change: `change(db)` throws DbError when it fails.
    template <class Change>
    bool changeGroup(const StoreTarget& target, Change change);
    bool startChange();
    void finish(bool change);

    bool m_busy = false;
    int m_pending = 0;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    // Last: stopped (and waited for) before the rest goes.
    std::unique_ptr<DbWorker> m_worker;
};

}  // namespace corvane
