/*
 * Stands in for everything a LampTick reads from and acts on, so a test can run a tick without the
 * real parts. One FakeLamps object implements all nine interfaces, and attach() writes it into the
 * tick's parts. From then on each call the tick makes is passed to the matching function field in
 * `inputs` or `actions`. The fields are looked up at the moment of the call, so a test may fill,
 * replace or clear them between ticks, before or after attach().
 */
#pragma once
// A lamp tick's parts for tests: every input and action a plain function
// field that a test fills or leaves empty; an empty input reads false, 0 or
// empty and an empty action does nothing (expireHalvornEvent: false).
#include "monitor/lamp_tick.h"

#include <functional>

namespace corvane::test {

// A lambda that captures a test's locals by reference needs those locals to live as long as the
// tick may call it.
struct LampInputCalls {
    std::function<bool()> statusBoardDown;
    std::function<bool()> globeVisible;
    std::function<bool()> processingShown;
    std::function<QString()> processingText;
    std::function<QRect()> processingBox;
    std::function<bool()> allButtonDown;
    std::function<bool()> alarmButtonEnabled;
    std::function<int()> alarmsUnacked;
    std::function<int()> halvornOpenCount;
    std::function<bool()> scheduleAlarm;
    std::function<QList<HalvornMark>()> halvornEvents;
    std::function<QVector<GeoPoint>()> checkedPositions;
    std::function<bool()> playerRunning;
    // An unset field and a function returning std::nullopt look the same to the tick: no position.
    std::function<std::optional<GeoPoint>()> carPosition;
    std::function<int()> carPictureSet;
    std::function<QList<BookmarkMark>()> bookmarks;
    std::function<bool()> hintPending;
    std::function<std::optional<LampFigure>()> selectedFigure;
    std::function<QString()> cursorCoordText;
    std::function<int()> zoom;
    std::function<double()> nowLocal;
    // The one input with an argument, and the one whose unset result is not a default value: the
    // stored time comes back unchanged, so 12.5 stays 12.5 rather than turning into 0.
    std::function<double(double stored)> toLocal;
};

struct LampActionCalls {
    // Unlike the void actions this one has a result, so it is forwarded through ask() and yields
    // false when unset.
    std::function<bool()> put_status_halvorn;
    std::function<void()> refresh_schedule_status;
    std::function<void(int sound)> playSound;
    std::function<void(const BlinkColours& checked)> blinkAllButton;
    std::function<void(const BlinkColours& checked, const BlinkColours& normal)> blinkAlarmButton;
    std::function<bool(qint32 id)> expireHalvornEvent;
    std::function<void()> refresh_mess_halvorn;
    std::function<void()> revealHint;
    std::function<void(const QString& text)> setCoordPanel;
    std::function<void()> updateMap;
    std::function<void()> updateGlobe;
};

// The overrides hold no state or logic of their own. A new interface method needs a field in one
// of the two structs and a one-line override that forwards to it.
class FakeLamps : public LampWindow, public LampTrack, public LampMap, public LampBookmarks, public LampAlarms, public LampFigures,
                  public LampSchedules, public LampHalvorn, public LampPlayer {
public:
    LampInputCalls inputs;
    LampActionCalls actions;

    // The same object is passed nine times, each converted to the interface type that LampParts
    // expects at that position, so a change to the members of LampParts has to be matched here.
    LampParts parts() { return LampParts{this, this, this, this, this, this, this, this, this}; }
    // Replaces all the tick's parts at once. The tick then refers to this object, which therefore
    // has to outlive its use by the tick.
    void attach(LampTick& tick) { tick.parts = parts(); }

    bool statusBoardDown() override { return ask(inputs.statusBoardDown); }
    bool globeVisible() override { return ask(inputs.globeVisible); }
    bool allButtonDown() override { return ask(inputs.allButtonDown); }
    bool alarmButtonEnabled() override { return ask(inputs.alarmButtonEnabled); }
    void playSound(int sound) override { run(actions.playSound, sound); }
    void blinkAllButton(const BlinkColours& checked) override { run(actions.blinkAllButton, checked); }
    void blinkAlarmButton(const BlinkColours& checked, const BlinkColours& normal) override
    {
        run(actions.blinkAlarmButton, checked, normal);
    }
    void setCoordPanel(const QString& text) override { run(actions.setCoordPanel, text); }
    void updateMap() override { run(actions.updateMap); }
    void updateGlobe() override { run(actions.updateGlobe); }
    void refresh_mess_halvorn() override { run(actions.refresh_mess_halvorn); }

    bool processingShown() override { return ask(inputs.processingShown); }
    QString processingText() override { return ask(inputs.processingText); }
    QRect processingBox() override { return ask(inputs.processingBox); }
    QVector<GeoPoint> checkedPositions() override { return ask(inputs.checkedPositions); }
    std::optional<GeoPoint> carPosition() override { return ask(inputs.carPosition); }
    int carPictureSet() override { return ask(inputs.carPictureSet); }
    int zoom() override { return ask(inputs.zoom); }
    double nowLocal() override { return ask(inputs.nowLocal); }
    // Written out because ask() takes only functions without arguments and would give 0 for an
    // unset field.
    double toLocal(double stored) override { return inputs.toLocal ? inputs.toLocal(stored) : stored; }

    int alarmsUnacked() override { return ask(inputs.alarmsUnacked); }
    int halvornOpenCount() override { return ask(inputs.halvornOpenCount); }
    bool scheduleAlarm() override { return ask(inputs.scheduleAlarm); }
    QList<HalvornMark> halvornEvents() override { return ask(inputs.halvornEvents); }
    bool playerRunning() override { return ask(inputs.playerRunning); }
    QList<BookmarkMark> bookmarks() override { return ask(inputs.bookmarks); }
    bool hintPending() override { return ask(inputs.hintPending); }
    std::optional<LampFigure> selectedFigure() override { return ask(inputs.selectedFigure); }
    QString cursorCoordText() override { return ask(inputs.cursorCoordText); }
    bool put_status_halvorn() override { return ask(actions.put_status_halvorn); }
    void refresh_schedule_status() override { run(actions.refresh_schedule_status); }
    bool expireHalvornEvent(qint32 id) override
    {
        // The && tests the field first, so an unset one is never called and the answer is false.
        return actions.expireHalvornEvent && actions.expireHalvornEvent(id);
    }
    void revealHint() override { run(actions.revealHint); }

private:
    // R is deduced from the field's type, and R() value-initialises it: false for bool, 0 for int,
    // std::nullopt for an optional, an empty list for QList.
    template <class R>
    static R ask(const std::function<R()>& fn)
    {
        return fn ? fn() : R();
    }
    template <class F, class... A>
    static void run(const F& fn, const A&... args)
    {
        // Calling an empty std::function throws std::bad_function_call, so this check is what
        // makes unset actions harmless.
        if (fn)
            fn(args...);
    }
};

}  // namespace corvane::test
