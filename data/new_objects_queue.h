#pragma once
// Objects that appeared in the directory while the program runs (the
// tracker server adds a device it has not seen): each is read alone and put
// into allObjects at its place, without a full load. Ids asked for come in
// any number and at any rate; they are taken a slice at a time on the main
// thread, each slice about kSliceMs long, so the window keeps answering
// through a burst of hundreds of new devices. While a full load runs the
// queue waits for it, and an id the array already holds is skipped.
#include "data/objects.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

namespace corvane {

class ObjectsLoader;

class NewObjectsQueue : public QObject {
    Q_OBJECT
public:
    // The main-thread time one slice may take.
    static constexpr int kSliceMs = 10;
    // How long the queue waits before it looks again while a full load runs.
    static constexpr int kLoadingRetryMs = 50;

    // A loader over the same objects on the connection in use.
    using MakeLoader = std::function<std::unique_ptr<ObjectsLoader>()>;

    NewObjectsQueue(Objects& objects, MakeLoader makeLoader, QObject* parent = nullptr);
    ~NewObjectsQueue() override;

    // The directory now holds this object: it joins allObjects soon.
    void add(qint32 idObj);
    int pending() const { return int(m_pending.size()); }

signals:
    // The objects of one slice are read and about to be put into the array:
    // positions taken until now are still valid.
    void aboutToAdd();
    // They are in the array now (positions after them have moved).
    void added(const QVector<qint32>& ids);

private:
    void step();

    Objects& m_objects;
    MakeLoader m_makeLoader;
    QVector<qint32> m_pending;
    QSet<qint32> m_queued;
    QTimer m_timer;
};

}  // namespace corvane
