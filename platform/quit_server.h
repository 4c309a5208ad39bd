#pragma once
// The local "quit" socket of a running program: the updater connects and
// writes "quit\n"; the server answers "ok\n" and emits quitRequested() once.
#include <QObject>
#include <QString>

class QLocalServer;

namespace corvane {

class QuitServer : public QObject {
    Q_OBJECT
public:
    explicit QuitServer(QObject* parent = nullptr);
    ~QuitServer() override;

    // Listens on `name`, taking over a socket file left by a dead program.
    bool listen(const QString& name, QString* error = nullptr);
    void close();

    // Connects to `name`, sends "quit" and waits up to timeoutMs for the
    // answer. False when nobody listens or nobody answers.
    static bool sendQuit(const QString& name, int timeoutMs);

signals:
    void quitRequested();

private:
    void onNewConnection();
    QLocalServer* m_server;
};

}  // namespace corvane
