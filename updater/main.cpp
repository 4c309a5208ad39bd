// The updater's place in the program: it is packed into the program's
// resources, unpacked into the data root by the update check and started
// there with "beta" or with no argument. Until it downloads and installs
// versions itself, it records each start with its arguments in updater.log
// beside itself and says that it cannot update yet.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QFile log(QDir(app.applicationDirPath()).filePath(QStringLiteral("updater.log")));
    if (log.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&log);
        out << QDateTime::currentDateTime().toString(Qt::ISODate) << " updater " << args.join(QLatin1Char(' '))
            << '\n';
    }
    std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("Программа обновления пока не умеет устанавливать версии")));
    return 1;
}
