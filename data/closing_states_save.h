#pragma once
// The close's save of the objects' states, written by the state writer on
// its worker (the main thread never waits on the server for it) after
// everything older still on its way: the writer's own running save, and the
// states a reload took at its start and is still writing on the reloader's
// connection. Only then is the close's save sent, so no older state can
// land after it. No reload starts once the save has begun.
//
// The close waits for ended() within its bound; a save given up by then
// (giveUp) is never sent afterwards, and landed() stays false, so the close
// says the states were not saved.
#include "data/connection.h"

#include <QObject>
#include <QString>

namespace corvane {

class ObjectStateWriter;
class ObjectsReloader;
class Objects;

class ClosingStatesSave : public QObject {
    Q_OBJECT
public:
    // `objects` is read when the save is sent: the states as they are then.
    ClosingStatesSave(ObjectStateWriter& writer, ObjectsReloader& reloader, const Objects& objects,
                      QObject* parent = nullptr);
    ~ClosingStatesSave() override;

    void start(const ConnectionParams& params);
    // The writer has answered the close's save (or the one that replaced
    // it, newer still).
    bool landed() const { return landed_; }
    // Objects not written by it, and the first failure.
    int failed() const { return failed_; }
    const QString& error() const { return error_; }
    // The close's bound has passed: a save still waiting to be sent is not
    // sent, and its answer no longer counts.
    void giveUp();

signals:
    // The close's save has been answered (landed() holds).
    void ended();

private:
    void send();

    ObjectStateWriter& writer_;
    ObjectsReloader& reloader_;
    const Objects& objects_;
    ConnectionParams params_;
    QMetaObject::Connection afterReload_;
    QMetaObject::Connection answer_;
    bool sent_ = false;
    bool landed_ = false;
    int failed_ = 0;
    QString error_;
};

}  // namespace corvane
