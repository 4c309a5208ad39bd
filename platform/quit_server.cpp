/*
 * Carries a request to quit from one process to another over a local socket, one text line each
 * way. The listener answers "quit" with "ok" and queues quitRequested; the sender blocks until
 * that reply. An "ok" means the request arrived, not that the process has ended.
 */
#include "platform/quit_server.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace corvane {

QuitServer::QuitServer(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    // Limits the socket to the same user; it takes effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &QuitServer::onNewConnection);
}

QuitServer::~QuitServer() = default;

bool QuitServer::listen(const QString& name, QString* error)
{
    if (!m_server->listen(name)) {
        // A socket file left by a crashed process makes the first attempt fail, so it is removed
        // and listening tried once more.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            if (error)
                *error = m_server->errorString();
            return false;
        }
    }
    return true;
}

void QuitServer::close()
{
    m_server->close();
}

void QuitServer::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            bool quit = false;
            // An incomplete line stays buffered until more data arrives. Several "quit" lines read
            // together queue one request.
            while (guard && guard->canReadLine()) {
                if (guard->readLine().trimmed() == "quit") {
                    guard->write("ok\n");
                    guard->flush();
                    quit = true;
                }
            }
            // After this handler: what quitting runs may pump events and
            // end the socket.
            if (quit)
                QMetaObject::invokeMethod(this, &QuitServer::quitRequested, Qt::QueuedConnection);
        });
    }
}

bool QuitServer::sendQuit(const QString& name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write("quit\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The timeout applies to each wait, so the whole call can take longer than timeoutMs.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

}  // namespace corvane
