#pragma once
// The full load of the objects while the program runs (after a change in the
// objects directory): the rows are read on a worker with a connection of its
// own, into an array of its own, and the main thread only puts the answer in
// place of allObjects. A gps_objects table another workstation holds makes
// the worker wait, never the window: the new list comes when the table is
// freed.
//
// While a read runs Objects::loading is set, so the queue of new objects
// waits for it. A reload asked meanwhile (or a full load asked on the main
// thread meanwhile, Objects::loadAgain) becomes one more read after it, for
// any number of asks. A read that fails keeps the old objects and groups.
//
// When the source says so, the objects' states as they are at the start of
// a read are written before it, on the same connection: the read then takes
// each object's state from its row as the program last knew it.
#include "data/new_objects_queue.h"
#include "data/object_directory_host.h"
#include "data/object_status_rows.h"
#include "data/objects.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace corvane {

class DbWorker;

// What one read is made with, taken on the main thread when it starts.
struct ObjectsReloadSource {
    NewObjectsSource read;
    // Write every object's state before reading (states the program holds
    // that its rows may not have yet).
    bool writeStatesFirst = false;
};

class ObjectsReloader : public QObject {
    Q_OBJECT
public:
    // How long a reload waits before it looks again while a full load runs
    // on the main thread.
    static constexpr int kLoadingRetryMs = 50;

    using Source = std::function<ObjectsReloadSource()>;
    // Called on the main thread when the read that follows the ask has
    // ended: true when its objects are in place.
    using Done = ObjectsReloaded;

    ObjectsReloader(Objects& objects, Source source, QObject* parent = nullptr);
    ~ObjectsReloader() override;

    // Asks for the objects as the directory holds them now. Returns at once;
    // `done` (may be empty) runs after the read that starts after this call.
    void reload(Done done = {});
    // A read is running or asked for.
    bool busy() const { return m_reading || m_waiting; }
    // The states were just written on another connection (a load on the
    // main thread): a read that would still write the older ones it took is
    // begun anew without them, so they cannot land after the newer ones.
    // It waits for the running statement (a held table's wait is cut).
    void statesWrittenElsewhere();
    // The running read is still writing the states it took at its start
    // (statesWritten() tells when it is done, landed or failed): a newer
    // save of them sent meanwhile could land before them.
    bool writingStates() const { return m_writingStates; }
    // No read starts after this call (the program is closing); the running
    // one goes on, and so does its write of the states. Returns at once.
    void stopAsking();
    // The program ends: the running read is cut (a wait for a held table
    // too), askers are dropped and nothing more is read or told, so that no
    // read runs on when the server is stopped. A write of the states it
    // was making has ended by the return (statesWritten() says so at once).
    void abandon();
    // Reads run until now (tests).
    int readsStarted() const { return m_readsStarted; }

signals:
    // The read has ended well and its objects are about to replace the old
    // ones: positions taken until now are still valid.
    void aboutToReplace();
    // The new objects and groups are in place.
    void replaced();
    // The read failed; the old objects stay. `why`: the first failure.
    void notReplaced(const QString& why);
    // A failure met on the way (for the error panel), whether or not the
    // read as a whole failed (an options text that does not parse).
    void problem(const QString& text);
    // A read has ended and its askers were answered (tests wait for it).
    void ended();
    // The running read's write of the states it took has ended: nothing
    // of it can land any more.
    void statesWritten();

private:
    struct Answer {
        bool ok = false;
        std::vector<all_obj> objects;
        QVector<GroupRow> groups;
        bool optionsOldLayout = false;
        QStringList problems;
    };
    void start();
    void post(const ObjectsReloadSource& source, QVector<ObjectStatusRow> states);
    void answered(quint64 generation, Answer answer);
    void statesEnded(quint64 generation);
    // The states held now that are newer than those read stay (by id_obj).
    void keepNewerStates(std::vector<all_obj>& read) const;

    Objects& m_objects;
    Source m_source;
    std::unique_ptr<DbWorker> m_worker;
    QTimer m_retry;
    quint64 m_generation = 0;  // an answer from before a restart is dropped
    bool m_reading = false;
    bool m_waiting = false;     // asked again while a read runs
    bool m_readWritesStates = false;
    bool m_writingStates = false;  // the running read's write has not ended
    NewObjectsSource m_readSource;  // the running read's (for a restart)
    std::vector<Done> m_current;  // the askers of the running read
    std::vector<Done> m_next;     // the askers of the read after it
    int m_readsStarted = 0;
};

}  // namespace corvane
