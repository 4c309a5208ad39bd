/*
 * Records the calls made through the Frame interface so that a test can check them afterwards.
 * Some calls append a word and a space to one shared trace, in the order they arrive; others
 * overwrite a stored value or raise a counter, and the getters with a stored value hand it back.
 * No widget is involved, and nothing here clears the trace, so it grows until the test empties it.
 */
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

    // True means locked: disable_controls(true) and then setProgress(40) leave "lock 40 ",
    // trailing space included.
    void disable_controls(bool disable) override { trace += disable ? "lock " : "unlock "; }
    // The argument means shown, despite the name: true records "bar".
    void invisible(bool show) override { trace += show ? "bar " : "nobar "; }
    void setProgress(int percent) override { trace += std::to_string(percent) + " "; }
    void showBreakButton(bool show) override { trace += show ? "break " : "nobreak "; }
    // The panel's number is used as an unchecked index, so it must stay below kStatusPanelCount.
    void setStatusText(StatusPanel panel, const QString& text) override { texts[size_t(panel)] = text; }
    QString statusText(StatusPanel panel) const override { return texts[size_t(panel)]; }
    QString linkNotice;
    void setLinkNotice(const QString& notice) override { linkNotice = notice; }
    QString writeWaitNotice;
    void setWriteWaitNotice(const QString& notice) override { writeWaitNotice = notice; }
    void showBusyImage(bool busy) override { trace += busy ? "busy " : "idle "; }
    void expandRibbon() override { ++expanded; }
    bool trackingDown = false;
    bool serverDown = false;
    bool globe = false;
    void setTrackingButton(bool down) override { trackingDown = down; }
    bool trackingButtonDown() const override { return trackingDown; }
    void setServerButton(bool down) override { serverDown = down; }
    bool serverButtonDown() const override { return serverDown; }
    void enablePeriodControls(bool enabled) override { trace += enabled ? "period " : "noperiod "; }
    void enableObjectPicker(bool enabled) override { trace += enabled ? "picker " : "nopicker "; }
    void showGlobe(bool show) override { globe = show; }
    bool globeVisible() const override { return globe; }
    bool alarmButtonEnabled() const override { return true; }
    int ribbonPage() const override { return 0; }
};

}  // namespace corvane::test
