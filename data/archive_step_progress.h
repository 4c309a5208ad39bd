#pragma once
// The progress of one long step of the archives of old messages, on the
// main thread: a total, how far it got, a text of its own, or a percent.
// Each call returns false when the program is closing.
#include <QString>
#include <QtGlobal>

namespace corvane {

class ArchiveStepProgress {
public:
    virtual ~ArchiveStepProgress() = default;
    virtual void setTotal(qint64 total) = 0;
    virtual bool step(qint64 done) = 0;
    virtual bool text(const QString& text) = 0;
    virtual bool percent(int value) = 0;
};

}  // namespace corvane
