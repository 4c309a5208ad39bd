#pragma once
// The program entry: the splash, the creation of every window in the
// creation table's order, and the message loop.
#include <QString>

#include <functional>
#include <future>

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
// the exit code. `copies`, when valid, is the count of this user's running
// copies (countRunningCopies) that the entry began before the application
// object was made; otherwise they are counted here.
int runEntry(App& app, std::future<int> copies = {});

}  // namespace corvane
