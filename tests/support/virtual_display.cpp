#include "tests/support/virtual_display.h"

#include "tests/support/test_caps.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>

namespace corvane::test {

namespace {

// Displays are taken from a wide range at random. With the lowest free
// number (Xvfb's own choice) two test programs that start and stop virtual
// displays side by side reuse one number at once, and a server that is
// ending removes the socket of the one that has just taken its number.
constexpr int kFirstDisplay = 1000;
constexpr int kDisplayRange = 30000;
constexpr int kAttempts = 8;

}  // namespace

VirtualDisplay::VirtualDisplay(QSize size)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    for (int attempt = 0; attempt < kAttempts && name_.isEmpty(); ++attempt) {
        const int display = kFirstDisplay + int(QRandomGenerator::global()->bounded(kDisplayRange));
        proc_.setProgram(xvfb);
        proc_.setArguments({QStringLiteral(":%1").arg(display), QStringLiteral("-displayfd"),
                            QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
        proc_.setProcessChannelMode(QProcess::SeparateChannels);
        proc_.start();
        if (!proc_.waitForStarted(testCapMs(kHangCapMs)))
            return;
        // -displayfd writes the display number once the server accepts
        // connections, then a line end; a taken number ends the server.
        // -noreset: without it the server resets when its last client
        // leaves, and a client that connects during the reset is refused
        // (a test's probe connection followed by the program's own).
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < testCapMs(kHangCapMs) && proc_.state() == QProcess::Running) {
            proc_.waitForReadyRead(500);
            out += proc_.readAllStandardOutput();
        }
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (ok && proc_.state() == QProcess::Running) {
            name_ = QStringLiteral(":%1").arg(n);
            break;
        }
        if (proc_.state() != QProcess::NotRunning) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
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

void runAgainUnderXvfb(const QString& filter, int passed, int timeoutMs, QSize screen)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "already on an X server: the tests ran there";
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    VirtualDisplay display(screen);
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb did not start";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QString::fromLatin1(kExpectPlatform), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(child.waitForStarted(testCapMs(kHangCapMs)));
    // The child's own tests wait with their own caps; this one is at least
    // as generous, and scaled the same way.
    const int capMs = testCapMs(std::max(timeoutMs, kHangCapMs));
    const bool finished = child.waitForFinished(capMs);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const std::string out = QString::fromUtf8(child.readAll()).toStdString();
    ASSERT_TRUE(finished) << "still running after " << capMs << " ms\n" << out;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out;
    EXPECT_EQ(child.exitCode(), 0) << out;
    const QString summary = passed == 1 ? QStringLiteral("[  PASSED  ] 1 test.")
                                        : QStringLiteral("[  PASSED  ] %1 tests.").arg(passed);
    EXPECT_NE(out.find(summary.toStdString()), std::string::npos) << out;
}

}  // namespace corvane::test
