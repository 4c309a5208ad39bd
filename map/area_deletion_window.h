#pragma once
// What deleting the tiles of an area asks the window and tells it: the
// question, and the files visited of the run (ProgressSink).
#include <QString>

#include "shell/progress_sink.h"

namespace corvane {

class AreaDeletionWindow : public ProgressSink {
public:
    // Both corners are set: the window shows its deletion tool.
    virtual void showTool() = 0;
    // The question before the deletion; true on yes.
    virtual bool confirmed(const QString& title, const QString& text) = 0;
    // The run starts with `total` files to visit (tiles times layers).
    virtual void begin(int total) = 0;
    // A line for the status log.
    virtual void statusLine(const QString& line) = 0;
    // The run has ended: the window takes its controls back.
    virtual void end() = 0;
};

}  // namespace corvane
