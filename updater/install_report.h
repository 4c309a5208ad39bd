#pragma once
// Where an installation tells how it goes: its log lines, in the program's
// words, and the extraction's progress. The updater's window shows both; a
// caller that gives none runs silently.
#include <QString>

namespace corvane::updater {

class InstallReport {
public:
    virtual ~InstallReport() = default;
    virtual void line(const QString& text) = 0;
    // 0..100 as the archive's entries are written.
    virtual void percent(int value) = 0;
};

}  // namespace corvane::updater
