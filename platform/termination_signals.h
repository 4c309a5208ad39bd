#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a queued call on the main thread, so
// a program asked to end by the desktop session or a terminal still runs its
// orderly shutdown (settings saved, private database server stopped).
#include <QObject>

class QSocketNotifier;

namespace corvane {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers. Only one instance may exist.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return m_installed; }

signals:
    // Emitted on the thread that owns this object, once per signal received.
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

}  // namespace corvane
