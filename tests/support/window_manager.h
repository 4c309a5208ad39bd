#pragma once
// openbox, the window manager the tests run under, on the test's X server.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QWidget>

#include <string>

#include "tests/support/test_caps.h"

namespace corvane::test {

// openbox on the test's X server, taking it over: done once it frames a
// window shown after it started (a new probe each second until then).
class WindowManager {
public:
    ~WindowManager()
    {
        process_.terminate();
        process_.waitForFinished(3000);
    }
    bool start()
    {
        process_.start(QStringLiteral("openbox"), {});
        if (!process_.waitForStarted(testCapMs(kHangCapMs))) {
            error_ = "openbox (tools/install-deps) did not start";
            return false;
        }
        for (int attempt = 0; attempt < 15; ++attempt) {
            QWidget probe;
            probe.resize(100, 100);
            probe.show();
            QDeadlineTimer ready(testCapMs(1000));
            while (!ready.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (probe.frameGeometry() != probe.geometry())
                    return true;
            }
        }
        error_ = "openbox framed no window: " + process_.readAllStandardError().toStdString();
        return false;
    }
    std::string error() const { return error_; }

private:
    QProcess process_;
    std::string error_;
};

}  // namespace corvane::test
