#pragma once
// A virtual X server (Xvfb) on a free display number of a wide range, for tests
// that run the program or a child test process on a real X display.

#include <QProcess>
#include <QSize>
#include <QString>

namespace corvane::test {

class VirtualDisplay {
public:
    // Starts Xvfb with one screen of `size` (1600x1000 unless given) and no
    // TCP listener; name() stays empty when Xvfb is missing or does not come
    // up within 20 s.
    explicit VirtualDisplay(QSize size = QSize(1600, 1000));
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when there is no display.
    QString name() const { return name_; }

private:
    QProcess proc_;
    QString name_;
};

// Set in a child run on a virtual display to the platform it must be on
// ("xcb"), so that a child that fell back to offscreen fails instead.
inline constexpr const char* kExpectPlatform = "CORVANE_TEST_EXPECT_PLATFORM";

// Runs the tests `filter` of this same program again in a child process on
// a virtual display of its own (one screen of `screen`), and expects
// `passed` of them to pass within `timeoutMs`; the child's output is shown
// when it does not. Skips the calling test when this run is itself on an X
// server (the tests ran there already) or there is no Xvfb. Call it as the
// whole body of a test.
void runAgainUnderXvfb(const QString& filter, int passed, int timeoutMs, QSize screen = QSize(1600, 1000));

}  // namespace corvane::test
