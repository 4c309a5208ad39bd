/*
 * Announces the running process to the updater through a file and a local socket, both named from
 * the data root. start writes the file and then listens; the destructor closes the socket and
 * takes the file away. The two static functions look for the swap journal and need no instance.
 */
#include "app/updater_hand_over.h"

#include "platform/hand_over.h"
#include "platform/quit_server.h"
#include "shell/update_versions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {

UpdaterHandOver::UpdaterHandOver(QString dataRoot, std::function<void()> onQuit, QObject* parent)
    : QObject(parent)
    , m_root(std::move(dataRoot))
    , m_onQuit(std::move(onQuit))
{
}

UpdaterHandOver::~UpdaterHandOver()
{
    if (m_server)
        m_server->close();
    // An instance that never wrote the file leaves the disk alone.
    if (m_written) {
        HandOver h;
        // Only our own file: a newer program may have written its own.
        if (HandOver::read(HandOver::filePath(m_root), &h) && h.pid == QCoreApplication::applicationPid())
            QFile::remove(HandOver::filePath(m_root));
    }
}

bool UpdaterHandOver::start(QString* error)
{
    HandOver h;
    h.pid = QCoreApplication::applicationPid();
    h.executable = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    h.dataRoot = m_root;
    if (!h.write(HandOver::filePath(m_root), error))
        return false;
    // Set before listening, so the destructor removes the file even when listen fails and start
    // returns false.
    m_written = true;
    // A repeated start writes the file again but keeps the server, so quitRequested is connected
    // once and one request calls m_onQuit once.
    if (!m_server) {
        m_server = new QuitServer(this);
        connect(m_server, &QuitServer::quitRequested, this, [this] {
            if (m_onQuit)
                m_onQuit();
        });
    }
    return m_server->listen(HandOver::quitSocketName(m_root), error);
}

QString UpdaterHandOver::swapJournal(const QString& dataRoot)
{
    return QDir(dataRoot).filePath(QLatin1String(kUpdateSwapJournal));
}

QString UpdaterHandOver::halfSwapMessage(const QString& dataRoot)
{
    const QString journal = swapJournal(dataRoot);
    if (!QFileInfo::exists(journal))
        return {};
    return QStringLiteral("Обновление программы не завершено: файлы программы могут быть заменены не полностью "
                          "(журнал замены \"%1\"). Запустите программу обновления ещё раз, она завершит или "
                          "отменит замену.")
        .arg(journal);
}

}  // namespace corvane
