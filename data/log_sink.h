#pragma once
// Where the database code reports its progress and failures: the status log
// of the main window once it is connected (a line is either added or replaces
// the last one, as for running counters). Until then the lines go nowhere.
#include <QString>

#include <functional>

namespace corvane {

using LogSink = std::function<void(const QString& line, bool append)>;

// Calls `sink` when it is set.
inline void logLine(const LogSink& sink, const QString& line, bool append = true)
{
    if (sink)
        sink(line, append);
}

}  // namespace corvane
