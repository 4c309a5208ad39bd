#pragma once
// Loading the tracked objects from gps_objects and storing their last
// state. Every row is addressed by its `id`, never by its position in a
// query, so a user who sees only some objects never touches another
// object's row. Runs on the main thread with the connection in use.
#include "data/log_sink.h"
#include "data/objects.h"
#include "shell/data_source.h"
#include "shell/hook_list.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

struct ObjectOptions;

// The options items an object starts from before its options text is read
// (the record's own values for the items the text may leave out), and the
// read items put back into the object. Every reader of the options text goes
// through these two, so an item added to the text is carried everywhere.
ObjectOptions loaderOptions(const obj& o);
void applyOptions(const ObjectOptions& x, obj& o);

class ObjectRights;

struct ObjectsLoaderHooks {
    // Status lines ("Обработка объекта 3/10" in place of the last line).
    LogSink log;
    // Failures that the user should see (the error panel); without it they
    // go to the status log.
    std::function<void(const QString&)> error;
    // Lets the window process its messages between objects; without it
    // QCoreApplication::processEvents() runs.
    std::function<void()> processEvents;
    // The workstation's local time as a day count; without it Now().
    std::function<double()> now;
    // After a statement failed for a lost link: whether the connection is
    // open again (data/main_link.h). Without it nothing is repeated.
    std::function<bool(const QSqlError&)> reopenIfLost;

    template <class Visit>
    void forEachHook(Visit&& visit) const
    {
        using enum HookUse;
        visit("log", bool(log), Needed);
        visit("error", bool(error), Needed);
        visit("processEvents", bool(processEvents), HasDefault);
        visit("now", bool(now), HasDefault);
        visit("reopenIfLost", bool(reopenIfLost), HasDefault);
    }
};

class ObjectsLoader {
public:
    // dataSource: the settings' data source (6: one message table per
    // object); tzOffset: the session's offset, for "now" in stored time.
    ObjectsLoader(Objects& objects, QSqlDatabase db, const ObjectRights& rights, DataSource dataSource,
                  double tzOffset);

    void setHooks(ObjectsLoaderHooks hooks) { m_hooks = std::move(hooks); }

    // Rebuilds allObjects from the rows the user may see, in id_obj order,
    // and reads the groups into `groups` in the same pass. Duplicate rows
    // are removed first (test_objects). An object whose blob
    // does not parse keeps its defaults and the failure is reported; the
    // others load. A user with no allowed objects gets an empty array and
    // no query runs. Options texts of the old layout are rewritten in the
    // current one afterwards (not those that failed to parse). The new
    // array and groups replace the old ones only when the load has
    // finished; false (array and groups unchanged, the failure reported)
    // when the groups or the rows cannot be read. Asked while a load of
    // the same objects runs (from a message processed in between), it
    // returns false at once and the running load runs again when it ends,
    // once for any number of such calls.
    bool refresh_all_objects();

    // One object of the directory, read as the full load reads it: the
    // first row with this id_obj, when the user may see that object. Empty
    // when there is no such row, it is not the user's, or it cannot be read
    // (reported). allObjects is not touched.
    std::optional<all_obj> load_object(qint32 idObj);

    // Fills element `position` (from 0) of allObjects from a gps_objects
    // row: the columns, the group name, the options, drivers, hard and
    // hard2 blobs, and the last state from the status blob or, when that is
    // missing or unreadable, from the messages (then stored). An empty
    // `hard` blob gets the default settings, which are stored in the row.
    // `groups` (id -> name) saves one query per object. False when the
    // position is outside the array or a blob failed (reported).
    bool refresh_one_obj(int position, const QSqlRecord& row, const QHash<qint32, QString>* groups = nullptr);
    // The same for the row with this `id`; false when there is none.
    bool refresh_one_obj(int position, qint64 rowId);

    // save_stat_obj: stores the last state of element `position` (from 0)
    // in blob `status` of its own row.
    bool save_stat_obj(int position);
    // save_stat_obj for every element, with a progress line each.
    bool save_all_objects();

    // Deletes the rows whose id_obj an earlier row (in id_obj, id order)
    // already has; returns how many went. Failing deletes are skipped.
    int test_objects();

    // The last state from the messages, as the load computes it when the
    // status blob is missing: newest fuel message of the last day and the
    // newest position.
    void lastStateFromMessages(all_obj& o);

private:
    struct LoadNotes {
        bool optionsFailed = false;
        bool oldLayout = false;
    };
    bool loadAll();
    bool loadOne(all_obj& target, const QSqlRecord& row, const QHash<qint32, QString>* groups,
                 LoadNotes& notes);
    bool saveStatus(const all_obj& o);
    void log(const QString& line, bool append = true) const;
    void error(const QString& text) const;
    void pump() const;
    double storedNow() const;

    Objects& m_objects;
    QSqlDatabase m_db;
    const ObjectRights& m_rights;
    DataSource m_dataSource;
    double m_tzOffset;
    ObjectsLoaderHooks m_hooks;
    // The last state write gave up waiting for the table (held elsewhere).
    bool m_tableBusy = false;
};

}  // namespace corvane
