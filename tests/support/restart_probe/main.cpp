// A stand-in program for the restart's tests. Started with
// CORVANE_TEST_RESTART_GENERATION=1 it ends for a restart and starts itself
// again as the program does; the copy so started writes down, into the file
// CORVANE_TEST_RESTART_RECORD, how it was started: its arguments (argv[0]
// first) joined by "|", its process name, its working directory, the
// process it was told to wait for and whether that is still in its
// environment.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "platform/start_again.h"

namespace {

QString procText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString record = qEnvironmentVariable("CORVANE_TEST_RESTART_RECORD");
    if (record.isEmpty())
        return 2;
    if (qEnvironmentVariable("CORVANE_TEST_RESTART_GENERATION") == QLatin1String("1")) {
        qputenv("CORVANE_TEST_RESTART_GENERATION", "2");
        // As the program's entry and its shutdown for a restart do.
        const corvane::StartCommand startedAs = corvane::startCommandOf(
            QCoreApplication::arguments(), QDir::currentPath(), QCoreApplication::applicationFilePath());
        return corvane::startAgain(startedAs, QCoreApplication::applicationPid()) ? 0 : 1;
    }
    const qint64 after = corvane::takeAfterVariable();
    QFile out(record + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    const QStringList lines = {QCoreApplication::arguments().join(u'|'), procText(QStringLiteral("/proc/self/comm")),
                               QDir::currentPath(), QString::number(after),
                               qEnvironmentVariableIsSet("CORVANE_AFTER") ? QStringLiteral("set")
                                                                          : QStringLiteral("unset")};
    out.write(lines.join(u'\n').toUtf8());
    out.close();
    return QFile::rename(out.fileName(), record) ? 0 : 1;
}
