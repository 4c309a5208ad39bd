#pragma once
// What the SQL runner shows while the main thread waits for a worker: the
// waiting window, or nothing. The window implements this; the runner never
// includes a window header.
#include <QString>

namespace corvane {

// The caption line the waiting window shows when no caller gave its own
// (restr1536).
inline QString defaultWaitCaption()
{
    return QStringLiteral("Идет обработка данных.");
}

class WaitIndicator {
public:
    virtual ~WaitIndicator() = default;
    virtual void showWait() = 0;
    virtual void hideWait() = 0;
    virtual void setWaitCaption(const QString& caption) = 0;
};

}  // namespace corvane
