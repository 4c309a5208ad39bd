// A stand-in main program for the updater's tests: started as
// "<E>/corvane --home D", it holds the data root's lock, writes the
// hand-over file, serves the "quit" socket and on a clean quit writes
// D/quit.marker ("quit <pid>") and removes the hand-over file. With
// D/ignore-quit present it answers "quit" but does not end; SIGTERM ends it
// (marker "term <pid>"). Every start appends "<pid> <executable>" to
// D/starts.log.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include "platform/hand_over.h"
#include "platform/instance_lock.h"
#include "platform/quit_server.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_sig[2];
void onTerm(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_sig[1], &c, 1);
}
void append(const QString& path, const QByteArray& line)
{
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write(line + '\n');
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--home"));
    if (at < 0 || at + 1 >= args.size())
        return 2;
    QString root = args.at(at + 1);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    append(root + QStringLiteral("starts.log"), pid + ' ' + QCoreApplication::applicationFilePath().toUtf8());

    corvane::InstanceLock lock(root + QStringLiteral("corvane.lock"));
    if (!lock.tryLock())
        return 3;
    corvane::HandOver h{QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath(), root};
    h.write(corvane::HandOver::filePath(root));

    ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_sig);
    std::signal(SIGTERM, onTerm);
    QSocketNotifier notifier(g_sig[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        append(root + QStringLiteral("quit.marker"), "term " + pid);
        QFile::remove(corvane::HandOver::filePath(root));
        app.quit();
    });

    corvane::QuitServer server;
    server.listen(corvane::HandOver::quitSocketName(root));
    QObject::connect(&server, &corvane::QuitServer::quitRequested, &app, [&] {
        if (QFileInfo::exists(root + QStringLiteral("ignore-quit")))
            return;
        append(root + QStringLiteral("quit.marker"), "quit " + pid);
        QFile::remove(corvane::HandOver::filePath(root));
        app.quit();
    });
    return app.exec();
}
