#pragma once
// What the running program keeps for the updater while it holds the data
// root: the hand-over file (its pid, its executable, the data root) and the
// local "quit" socket through which the updater asks it to close. "quit"
// takes the same orderly way out as a termination signal. The file is
// removed when the program ends cleanly.
#include <QObject>
#include <QString>

#include <functional>

namespace corvane {

class QuitServer;

class UpdaterHandOver : public QObject {
    Q_OBJECT
public:
    // `onQuit` runs on the main thread when the updater asks.
    UpdaterHandOver(QString dataRoot, std::function<void()> onQuit, QObject* parent = nullptr);
    ~UpdaterHandOver() override;  // removes the hand-over file

    // Writes the file and listens. False with *error when either fails.
    bool start(QString* error = nullptr);

    // The updater's swap journal in the data root: while it exists the
    // program files may be half replaced.
    static QString swapJournal(const QString& dataRoot);
    // The message for a program started on a half swap; empty when there is
    // no journal.
    static QString halfSwapMessage(const QString& dataRoot);

private:
    QString m_root;
    std::function<void()> m_onQuit;
    QuitServer* m_server = nullptr;
    bool m_written = false;
};

}  // namespace corvane
