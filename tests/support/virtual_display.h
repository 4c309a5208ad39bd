#pragma once
// A virtual X server (Xvfb) on a free display number of a wide range, for tests
// that run the program or a child test process on a real X display.

#include <QProcess>
#include <QString>

namespace corvane::test {

class VirtualDisplay {
public:
    // Starts Xvfb with one 1600x1000 screen and no TCP listener; name() stays
    // empty when Xvfb is missing or does not come up within 20 s.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when there is no display.
    QString name() const { return name_; }

private:
    QProcess proc_;
    QString name_;
};

}  // namespace corvane::test
