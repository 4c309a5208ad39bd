#pragma once
// Start-up timing switches for benchmarks and profiling; both are read from
// the environment once and cost nothing when unset.
//
// CORVANE_STARTUP_TIMES=1: every mark() writes "startup <ms> <what>" to
//   stderr, the milliseconds since begin() (the program entry).
// CORVANE_EXIT_AT_LOGIN=1: as soon as the login dialog is shown the program
//   writes "startup <ms> login dialog shown" to stderr and the dialog is
//   cancelled, which ends the program the orderly way (nothing saved) as a
//   user's Cancel would. The start-up benchmark times a start with it.
namespace corvane::startup_clock {

void begin();
void mark(const char* what);
bool exitAtLogin();
// The mark written when the login dialog appears (always written while
// exitAtLogin() is set).
void loginShown();

}  // namespace corvane::startup_clock
