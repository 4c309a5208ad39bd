#pragma once
// A Frame that writes what the logic asked of it into a trace, for tests of
// the logic without a main window.
#include "shell/frame.h"

#include <array>
#include <string>

namespace corvane::test {

class TraceFrame : public Frame {
public:
    std::string trace;
    int expanded = 0;
    std::array<QString, kStatusPanelCount> texts;

    void disable_controls(bool disable) override { trace += disable ? "lock " : "unlock "; }
    void invisible(bool show) override { trace += show ? "bar " : "nobar "; }
    void setProgress(int percent) override { trace += std::to_string(percent) + " "; }
    void showBreakButton(bool show) override { trace += show ? "break " : "nobreak "; }
    void setStatusText(StatusPanel panel, const QString& text) override { texts[size_t(panel)] = text; }
    QString statusText(StatusPanel panel) const override { return texts[size_t(panel)]; }
    void showBusyImage(bool busy) override { trace += busy ? "busy " : "idle "; }
    void expandRibbon() override { ++expanded; }
};

}  // namespace corvane::test
