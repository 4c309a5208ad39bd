#pragma once
// The data module's remote service database in the running program: the
// data sources that read it (modes 0 and 4) connect and disconnect through
// the data module's `connect_remote` / `disconnect_remote`; a successful
// connection stops the map's link animation.
namespace corvane {

class MonitorWiring;
class Program;

void wireRemoteDatabase(MonitorWiring& monitor, Program& program);

}  // namespace corvane
