#include "tests/support/virtual_display.h"

#include <QElapsedTimer>
#include <QStandardPaths>

namespace corvane::test {

VirtualDisplay::VirtualDisplay()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    proc_.setProgram(xvfb);
    proc_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    proc_.start();
    if (!proc_.waitForStarted(10000))
        return;
    // -displayfd writes the display number it took, then a line end.
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains('\n') && t.elapsed() < 20000 && proc_.state() == QProcess::Running) {
        proc_.waitForReadyRead(500);
        out += proc_.readAllStandardOutput();
    }
    bool ok = false;
    const int n = out.trimmed().toInt(&ok);
    if (ok)
        name_ = QStringLiteral(":%1").arg(n);
}

VirtualDisplay::~VirtualDisplay()
{
    if (proc_.state() == QProcess::NotRunning)
        return;
    proc_.terminate();
    if (!proc_.waitForFinished(5000))
        proc_.kill();
    proc_.waitForFinished(5000);
}

}  // namespace corvane::test
