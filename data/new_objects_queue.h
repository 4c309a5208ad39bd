#pragma once
// Objects that appeared in the directory while the program runs (the
// tracker server adds a device it has not seen, another workstation wrote
// one into the shared directory): each is read alone and put into
// allObjects at its place, without a full load. Ids asked for come in any
// number and at any rate. They are read on a worker with a connection of its
// own (kept open from one batch to the next), as the user may see them, and
// handed to the main thread, which only puts them into the array: a hung
// server never holds up the window. The groups are read with them, so the
// tree shows a group made since the last full load. While a full load runs
// the queue waits for it, and an id the array already holds is skipped.
#include "data/connection.h"
#include "data/objects.h"
#include "shell/data_source.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class DbWorker;
class ObjectRights;

// What the worker reads the objects with, copied on the main thread when a
// batch starts.
struct NewObjectsSource {
    ConnectionParams params;
    bool seesAllObjects = true;
    QVector<qint32> allowedObjects;
    DataSource dataSource = kDefaultDataSource;
    double tzOffset = 0;

    // The user's rights as they are now.
    void takeRights(const ObjectRights& rights);
};

class NewObjectsQueue : public QObject {
    Q_OBJECT
public:
    // How long the queue waits before it looks again while a full load runs.
    static constexpr int kLoadingRetryMs = 50;

    using Source = std::function<NewObjectsSource()>;

    NewObjectsQueue(Objects& objects, Source source, QObject* parent = nullptr);
    ~NewObjectsQueue() override;

    // The directory now holds this object: it joins allObjects soon.
    void add(qint32 idObj);
    // Asks the directory, on the worker, which objects the user may see that
    // the array does not hold (another workstation added them); they are
    // added. A directory that cannot be read is said through notRead.
    void pickUpNotLoaded();
    // Ids asked for and not yet in the array or dropped.
    int pending() const { return int(m_pending.size() + m_reading.size()); }
    // How many times the worker opened its connection (tests).
    int connectionsOpened() const;

signals:
    // The objects of one batch are read and about to be put into the array:
    // positions taken until now are still valid.
    void aboutToAdd();
    // They are in the array now (positions after them have moved).
    void added(const QVector<qint32>& ids);
    // A failure while reading them (for the error panel).
    void problem(const QString& text);
    // pickUpNotLoaded could not read the directory: the client's error.
    void notRead(const QString& error);

private:
    void step();
    // groups: as read with the objects; none when they could not be read
    // (the ones there are stay).
    void batchRead(std::vector<all_obj> loaded, std::optional<QVector<GroupRow>> groups,
                   const QStringList& problems);

    Objects& m_objects;
    Source m_source;
    std::unique_ptr<DbWorker> m_worker;
    QVector<qint32> m_pending;
    QVector<qint32> m_reading;  // the batch on the worker
    QSet<qint32> m_queued;
    QTimer m_timer;
};

}  // namespace corvane
