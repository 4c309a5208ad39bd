#pragma once
// The program entry: the splash, the creation of every window in the
// creation table's order, and the message loop.
#include "app/entry_checks.h"

#include <QString>

#include <functional>

namespace corvane {

class App;

// Creates the windows of the creation table in order into the App, calling
// `onStep` with the splash text of every row that has one. After the
// second window the main window receives the program version; after the
// about box is created its version label shows "v " + version.
void createAllWindows(App& app, const std::function<void(const QString&)>& onStep);

// Shows the splash, creates the windows, wires the subsystems together
// (Program), shows the main window (whose show handler runs the start-up
// sequence) and runs the message loop until the shutdown ends it. Returns
// the exit code. `checks`: what the entry settled before the application
// object was made (checkEntry).
int runEntry(App& app, EntryChecks checks);

}  // namespace corvane
