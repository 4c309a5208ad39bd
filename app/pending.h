#pragma once
// What later work still owes, in one place. The whole-program wiring test
// holds the wired program's gaps (WiredProgram::gaps) against
// pendingGaps(): a gap not listed fails it, and so does a listed gap that is
// no longer there, so the list shrinks as the work lands. The timers and
// operations of features that are not built are listed beside it; they do
// not exist in the program at all.
#include <QStringList>

namespace corvane {

// Gaps the wired program may have: "part <interface>" and
// "binding <window>.<control>" (see WiredProgram::gaps).
const QStringList& pendingGaps();

// Main-window timers whose work is not built yet, so that they do not
// exist: "<timer> (<interval> ms): <work>".
const QStringList& pendingTimers();

// Operations of features not built yet that other subsystems will call:
// "<operation>: <feature>".
const QStringList& pendingOperations();

}  // namespace corvane
