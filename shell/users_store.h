#pragma once
// Where the administration dialog reads table granted and stores its
// changes while the program runs: on a worker with a connection of its own
// (data/users_window_store.h), so that a table another workstation holds
// never stops the main thread. The rows read reach Users through
// takeGrantRows (grantsRefreshed follows); a read that gave up or failed
// is said through readFailed, a change's outcome through written.
#include "shell/users.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace corvane {

class UsersStore : public QObject {
    Q_OBJECT
public:
    // One change of a user row.
    struct Change {
        qint64 rowId = 0;  // 0: a new user
        bool remove = false;
        QString login;
        QString password;
        Rights rights;
        QVector<qint32> objects;
    };

    using QObject::QObject;

    // Reads the users again (a read under way is replaced).
    virtual void read() = 0;
    // A read is under way, or waits for a held table to be tried again.
    virtual bool reading() const = 0;
    // Stores `change`; the users are read again on the same worker after it.
    virtual void write(const Change& change) = 0;
    // Changes whose outcome has not come back yet.
    virtual int pendingWrites() const = 0;

signals:
    // Why the list is empty: "Пользователи не прочитаны: …" (also logged).
    void readFailed(const QString& text);
    // The list was read (after a read or a change).
    void listed();
    // A change's outcome (a failure's details are logged).
    void written(UserEdit result);
};

}  // namespace corvane
