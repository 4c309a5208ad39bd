/*
 * Maps a port number to its device path, where a non-empty environment variable wins, and to its
 * displayed name.
 */
#include "platform/com_port_name.h"

#include <QByteArray>

namespace corvane {

QString comPortDevice(int comPort)
{
    const QByteArray name = "CORVANE_COM" + QByteArray::number(comPort);
    const QByteArray given = qgetenv(name.constData());
    if (!given.isEmpty())
        return QString::fromLocal8Bit(given);
    // Linux counts from 0: 3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS") + QString::number(comPort - 1);
}

QString comPortName(int comPort) { return QStringLiteral("COM") + QString::number(comPort); }

}  // namespace corvane
