#pragma once
// What a gluing of the map into pictures asks the window and tells it: the
// questions, the file to write, and the progress of the run.
#include <QString>

namespace corvane {

class GlueWindow {
public:
    virtual ~GlueWindow() = default;

    // Both corners are set: the window shows its glue tool.
    virtual void showTool() = 0;
    // The picture of one part would not fit in memory (the warning that
    // suggests parts).
    virtual void tooLarge() = 0;
    // The question before the gluing; true on yes.
    virtual bool confirmed(const QString& question) = 0;
    // The picture file to write, the dialog starting in `folder`; empty when
    // cancelled or when the window went meanwhile.
    virtual QString chooseFile(const QString& folder) = 0;

    // The run starts with `parts` pictures to make.
    virtual void begin(int parts) = 0;
    // After every tile: the share of the current part's tiles done, 0..100;
    // the events run right after it.
    virtual void tilePercent(int percent) = 0;
    // Part k (from 1) is saved; the events run right after it.
    virtual void partSaved(int k) = 0;
    // Asked after a part's events have run; false stops the run there.
    virtual bool goOn() = 0;
    // The pictures are made (or the run stopped); the reports follow.
    virtual void finished() = 0;
    // A line for the status log.
    virtual void statusLine(const QString& line) = 0;
    // The run failed with `error` (after the lines of the files written).
    virtual void failed(const QString& error) = 0;
    // Last of all: the window takes its controls back.
    virtual void end() = 0;
};

}  // namespace corvane
