#pragma once
// The private server of the data root, started on a thread of its own as the
// program's first work, so that it gets ready while the splash, the
// translation files and the windows are made. It starts only when the data
// root's connection values (params.cip, else the registry) choose the
// private server and only while it holds the data root's lock, so at most
// one program starts a server on a data root, as before.
//
// The program takes the lock over at its single-instance test and the
// server when the settings ask for it (Program::preparePrivateServer); a
// run that ends before then stops a server this start launched when the
// object goes. A start that failed is reported with the same error text as
// a start made by the program itself.
//
// Once the server answers, the thread makes the schema upgrade's grant on
// it with the password of the connection values (data/private_server_grant.h);
// the object's end waits for that too.
#include <QString>

#include <memory>

namespace corvane {

class InstanceLock;
class PrivateDbServer;

class EarlyServerStart {
public:
    // dataRoot: the data root ending in "/" (appDir()); the lock and the
    // server's folder are the program's own: dataRoot + "corvane.lock" and
    // dataRoot + "mysql/data". `lock`: that lock when the caller holds it
    // already (the entry's single-instance test); it is handed on by
    // takeLock() whether a server starts or not.
    explicit EarlyServerStart(const QString& dataRoot, std::unique_ptr<InstanceLock> lock = nullptr);
    ~EarlyServerStart();
    EarlyServerStart(const EarlyServerStart&) = delete;
    EarlyServerStart& operator=(const EarlyServerStart&) = delete;

    // Returns at once; a worker thread reads the connection values and,
    // when they choose the private server and the lock is ours, starts the
    // server.
    void begin();

    // Called before begin() by an entry that makes the application object
    // after it: the database driver is loaded and the grant made (both
    // need the object) once applicationMade() says it is there, and not at
    // all when this object ends first. Without it they are made when an
    // application object exists at the worker's look.
    void awaitApplication();
    void applicationMade();

    // The data-root lock when the start took it or was given it (null
    // otherwise, or once taken); waits until the worker has decided.
    std::unique_ptr<InstanceLock> takeLock();

    // Waits for the start begun for `dataDir` and hands its server over.
    // False when none was begun for that folder (the caller starts one
    // itself). Otherwise *server receives the server and *ok, *error the
    // outcome of its start.
    bool takeServer(const QString& dataDir, std::unique_ptr<PrivateDbServer>* server, bool* ok, QString* error);

    // Whether a server start was made (waits until the worker has decided).
    bool begun() const;

    // True once, when the server handed over by takeServer() has had its
    // grant made, with the password in *password; false while the grant is
    // still being made (the upgrade then makes it itself) or when it failed.
    // Does not wait.
    bool takeGrantMade(QString* password);

private:
    struct State;
    QString dataRoot_;
    std::unique_ptr<InstanceLock> givenLock_;
    bool appAwaited_ = false;
    bool appMade_ = false;
    std::shared_ptr<State> state_;
};

}  // namespace corvane
