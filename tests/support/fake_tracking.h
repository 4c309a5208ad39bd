/*
 * One object fills the three part slots of a TrackingTimer and passes its calls on to the fields
 * of `calls`. Control also goes back the other way: selectTrack() reports the end of the selection
 * to the timer before it returns, so in tests a selection is finished within the call. For this
 * attach() links both sides, the timer to the fake and the fake to the timer, and each must stay
 * alive while the other may still call it.
 */
#pragma once
// A tracking timer's parts for tests: every step a plain function field
// (TrackingCalls) that a test fills or leaves empty; an empty step does
// nothing, an empty check answers no and an empty download gives 0.
#include "monitor/tracking_timer.h"

#include <functional>

namespace corvane::test {

// The names match the methods except for btSelectClick, which selectTrack() runs.
struct TrackingCalls {
    std::function<bool()> trackingButtonDown;
    std::function<bool()> statusBoardBusy;
    std::function<void(const QString& text)> setCountdownPanel;
    std::function<void(bool enabled)> enableObjectPicker;
    std::function<void()> processEvents;
    std::function<void(const QString& line, bool append)> logLine;
    std::function<void()> reset_time;
    std::function<void()> reset_alarm;
    std::function<void()> preselectNewData;
    std::function<int()> load_from_server;
    std::function<void(bool restart)> refresh_control_points;
    std::function<void()> btSelectClick;  // selectTrack
    std::function<void()> refresh_alarm;
    std::function<void()> refresh_scr;
    std::function<void()> checkFirstPosition;
    std::function<void()> btLookClick;
    std::function<void()> clearPendingHint;
    std::function<void()> refresh_screen;
};

class FakeTracking : public TrackingFrame, public TrackingReload, public TrackingHints {
public:
    TrackingCalls calls;

    // Sets no link back to a timer; parts handed over without attach() leave selectTrack() with
    // nobody to report to.
    TrackingParts parts() { return TrackingParts{this, this, this}; }
    void attach(TrackingTimer& timer)
    {
        timer.parts = parts();
        // Holds one timer: after a second attach() the end of a selection is reported to the newer
        // one.
        timer_ = &timer;
    }

    // An empty field gives false without being called, because && stops at its left side.
    bool trackingButtonDown() override { return calls.trackingButtonDown && calls.trackingButtonDown(); }
    bool statusBoardBusy() override { return calls.statusBoardBusy && calls.statusBoardBusy(); }
    void setCountdownPanel(const QString& text) override { run(calls.setCountdownPanel, text); }
    void enableObjectPicker(bool enabled) override { run(calls.enableObjectPicker, enabled); }
    void processEvents() override { run(calls.processEvents); }
    void logLine(const QString& line, bool append) override { run(calls.logLine, line, append); }
    void reset_time() override { run(calls.reset_time); }
    void reset_alarm() override { run(calls.reset_alarm); }
    void preselectNewData() override { run(calls.preselectNewData); }
    int load_from_server() override { return calls.load_from_server ? calls.load_from_server() : 0; }
    void refresh_control_points(bool restart) override { run(calls.refresh_control_points, restart); }
    // The selection is over when btSelectClick returns.
    void selectTrack() override
    {
        run(calls.btSelectClick);
        // Comes after the field, so the test's selection work is complete when the timer hears of
        // it. The timer is entered again here while its own call to selectTrack() is still
        // running.
        if (timer_)
            timer_->selectionDone();
    }
    void refresh_alarm() override { run(calls.refresh_alarm); }
    void refresh_scr() override { run(calls.refresh_scr); }
    void checkFirstPosition() override { run(calls.checkFirstPosition); }
    void btLookClick() override { run(calls.btLookClick); }
    void clearPendingHint() override { run(calls.clearPendingHint); }
    void refresh_screen() override { run(calls.refresh_screen); }

private:
    TrackingTimer* timer_ = nullptr;

    template <class F, class... A>
    static void run(const F& fn, const A&... args)
    {
        if (fn)
            fn(args...);
    }
};

}  // namespace corvane::test
