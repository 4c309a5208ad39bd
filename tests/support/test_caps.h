#pragma once
// The one place the suite's caps are scaled from. A cap is what turns a hang
// into a failure; a test still waits for the event it expects and never for
// a fixed time. On a busy machine (several suites at once, a loaded CI
// runner) everything takes longer, so every cap is generous and multiplied
// by CORVANE_TEST_TIME_SCALE (a number, default 1; CI may raise it).
#include <QtGlobal>

#include <cstdlib>

namespace corvane {

inline double testTimeScale()
{
    static const double scale = [] {
        const char* text = std::getenv("CORVANE_TEST_TIME_SCALE");
        const double value = text ? std::atof(text) : 0.0;
        return value >= 1.0 ? value : 1.0;
    }();
    return scale;
}

// A cap of `baseMs` milliseconds on an idle machine, scaled.
inline int testCapMs(int baseMs)
{
    const double scaled = double(baseMs) * testTimeScale();
    return scaled >= 2147483647.0 ? 2147483647 : int(scaled);
}

// The base of a cap on a wait for something that must come (an answer, a
// worker's end, a closed connection): only a hang fails it, so it is minutes.
constexpr int kHangCapMs = 120000;

} // namespace corvane
