#pragma once
// Where the running program's saves of table params are written off the
// main thread, so that a params table another workstation holds never
// stops the program. Each write is of every setting as it is at the call;
// the outcome comes back to the settings store (SettingsStore::rowsWritten).
#include "shell/settings.h"

namespace corvane {

class SettingsRowsWriter {
public:
    virtual ~SettingsRowsWriter() = default;
    virtual void write(const Settings& values) = 0;
    // Drops a write not yet started and waits for the one running (a wait
    // for a held table is cut), so that a synchronous save made next cannot
    // be overtaken by older values.
    virtual void stop() = 0;
    // A write runs or waits.
    virtual bool busy() const = 0;
};

}  // namespace corvane
