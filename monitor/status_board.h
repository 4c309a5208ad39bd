#pragma once
// The status board's logic: which pictures each object's cell shows (a
// function of the object's state, testable without painting), the blink
// phase, and the no-data alarm 240 raised once per silence. The window
// (TfmStatObjects) paints what this chooses.
#include "monitor/schedule_runs.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

namespace corvane {

struct all_obj;
class App;
class AlarmList;
class Objects;

// Pictures by role: pngEmpty backgrounds and pngObjects pictures.
enum BoardBackground { BgNormal = 0, BgAlarm = 1, BgSilentDay = 2, BgEmpty = 3, BgNeverSent = 4 };

struct BoardCell {
    int background = BgEmpty;
    int motion = 3;
    bool motionDrawn = true;
    bool motionCar = false;  // the car picture 6 x carPictureSet in place of pictures 0 and 1
    int freshness = 7;
    bool freshnessDrawn = true;
    bool noData = false;     // silent longer than the object's no-data period
    int status = 5;
    bool statusDrawn = true;
    QString statusText;
    int fuel = 13;
    int bar1 = 0;            // tank 1 bar height (0..16)
    int bar2 = -1;           // tank 2 bar height, -1 without a second tank
    bool crossed = false;    // the object is switched off
};

// What a cell's choice depends on besides the object.
struct BoardMoment {
    double now = 0;          // local date and time
    double lastTime = 0;     // the object's last position in local time
    bool blink = true;       // statusBlinkPhase
    double speedFactor = 1;  // 1.852 with speeds in km/h
    int speedLimit = 90;
    QString pendingText;     // the object's newest unacknowledged alarm: time ": " text
};

bool neverSentData(const all_obj& o);
// Fuel bar height of `level` litres in a tank of `capacity`: 16 full, 0
// when the capacity is 0.
int fuelBarHeight(int level, int capacity);
BoardCell chooseCell(const all_obj& o, const BoardMoment& m, const QVector<mas_sched>& runs);

class StatusBoard {
public:
    StatusBoard(App& app, Objects& objects, const ScheduleRuns& runs, const AlarmList* alarms = nullptr);

    // The local date and time now (default: the workstation's clock).
    std::function<double()> clock;
    bool statusBlinkPhase = false;

    // refresh_stats without the painting: toggles the blink phase, chooses
    // every object's cell, raises alarm 240 for an armed object whose
    // silence began less than a day ago, and refreshes the alarm list when
    // one was raised (useAlarms). Empty while start-up is pending.
    QVector<BoardCell> refresh_stats();
    // The cell of entry `index` now, without side effects.
    BoardCell cell(int index) const;

    bool armed(qint32 idObj) const { return noDataArmed_.value(idObj, false); }

private:
    BoardMoment moment(const all_obj& o) const;
    double nowLocal() const;

    App& app_;
    Objects& objects_;
    const ScheduleRuns& runs_;
    const AlarmList* alarms_;
    QHash<qint32, bool> noDataArmed_;
};

}  // namespace corvane
