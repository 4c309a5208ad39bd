#pragma once
// A MariaDB server that tests reach over TCP on 127.0.0.1 with a user and a
// password (not root), standing in for the office server that several
// workstations share. It lives in a folder of its own under /tmp (removed by
// stop(), or by the next test program when this one died) and can be stopped,
// started again, or frozen with SIGSTOP to play a hung server.
#include "data/connection.h"
#include "platform/private_db_server.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace corvane::test {

class NetworkedServer {
public:
    NetworkedServer();
    ~NetworkedServer();
    NetworkedServer(const NetworkedServer&) = delete;
    NetworkedServer& operator=(const NetworkedServer&) = delete;

    // Starts the server on a free port and makes its user; false with *error.
    bool start(QString* error = nullptr);
    // Shuts it down (start() brings it back on the same port and data).
    bool stop(QString* error = nullptr);
    // SIGSTOP / SIGCONT of the server process: a hung server.
    bool freeze();
    bool thaw();

    // Runs `sql` as root over the server's socket (no default database).
    bool execAsRoot(const QString& sql, QString* error = nullptr) const;
    // The first column of the first row `sql` gives, run as root; an
    // invalid value when it failed.
    QVariant valueAsRoot(const QString& sql) const;
    // The connections the server has closed on its own (a client gone
    // without saying goodbye, one idle past wait_timeout): its
    // Aborted_clients count; -1 when it could not be read.
    qint64 closedByServer() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("seat"); }
    QString password() const { return QStringLiteral("Seat-pass 7'\""); }
    // Parameters of a connection by TCP as the user, to `database`.
    ConnectionParams params(const QString& database = QString()) const;

private:
    bool runAsRoot(const QString& sql, QString* error, QVariant* first) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PrivateDbServer> m_server;
    int m_port = 0;
    bool m_userMade = false;
};

}  // namespace corvane::test
