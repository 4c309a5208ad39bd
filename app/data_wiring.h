#pragma once
// The data module's parts in the running program:
// - the remote service database: the data sources that read it (modes 0 and
//   4) connect and disconnect through the data module's `connect_remote` /
//   `disconnect_remote`; a successful connection stops the map's link
//   animation;
// - the waiting window of `runsql` animates the first six of the main
//   window's globe pictures.
#include <future>

namespace corvane {

class App;
class MonitorWiring;
class Program;

void wireRemoteDatabase(MonitorWiring& monitor, Program& program);
void wireWaitingWindow(App& app);

// Both of the above.
void wireDataModule(App& app, MonitorWiring& monitor, Program& program);

// Draws the waiting window's pictures on a thread of their own while the
// windows are made, so that wireWaitingWindow finds them ready.
std::future<void> drawWaitingFramesAhead();

}  // namespace corvane
