/*
 * Writes timed start-up marks to stderr through one Clock, built on first use, which reads both
 * environment switches at that moment, so a variable changed later has no effect.
 */
#include "shell/startup_clock.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>

namespace corvane::startup_clock {
namespace {

struct Clock {
    QElapsedTimer timer;
    bool times = qEnvironmentVariableIntValue("CORVANE_STARTUP_TIMES") != 0;
    bool exitAtLogin = qEnvironmentVariableIntValue("CORVANE_EXIT_AT_LOGIN") != 0;
};

Clock& clock()
{
    static Clock c;
    return c;
}

void write(const char* what)
{
    Clock& c = clock();
    // Before begin() the timer is invalid, so the line shows -1 instead of a meaningless elapsed
    // time.
    std::fprintf(stderr, "startup %lld %s\n", c.timer.isValid() ? c.timer.elapsed() : -1LL, what);
    std::fflush(stderr);
}

}  // namespace

void begin()
{
    clock().timer.start();
}

void mark(const char* what)
{
    if (clock().times)
        write(what);
}

bool exitAtLogin()
{
    return clock().exitAtLogin;
}

void loginShown()
{
    if (clock().times || clock().exitAtLogin)
        write("login dialog shown");
}

}  // namespace corvane::startup_clock
