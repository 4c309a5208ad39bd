/*
 * Chooses what each object's status cell shows and raises the no-data alarm when an object falls
 * silent. chooseCell decides from its arguments alone; moment collects those that are not in the
 * object: the time, the blink phase, the speed settings and the pending alarm's text.
 * refresh_stats flips the phase first, then runs both for each object, writes the status text back
 * into the object and keeps the arming flags. cell takes the same path for one object and changes
 * nothing.
 */
#include "monitor/status_board.h"

#include "data/db_error.h"
#include "data/objects.h"
#include "monitor/alarm_codes.h"
#include "monitor/alarm_list.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"

#include <algorithm>
#include <cmath>

namespace corvane {

bool neverSentData(const all_obj& o)
{
    return o.last.message == 0 && o.last.date == 0 && o.last.time == 0;
}

int fuelBarHeight(int level, int capacity)
{
    if (capacity == 0)
        return 0;
    // The filled percentage times 0.16: 30 litres of 60 are 50 percent and give 8.
    const double h = std::nearbyint(level / (capacity / 100.0) * 0.16);
    if (!std::isfinite(h))
        return 0;
    // A level above the capacity stays at 16.
    return int(std::clamp(h, -16.0, 16.0));
}

BoardCell chooseCell(const all_obj& o, const BoardMoment& m, const QVector<mas_sched>& runs)
{
    BoardCell c;
    const bool never = neverSentData(o);
    const bool pending = o.alarm_open != 0;
    const bool silentDay = m.now - 1 > m.lastTime;

    // Later assignments win: never sent data beats an open alarm, which beats a silent day.
    c.background = BgNormal;
    if (silentDay)
        c.background = BgSilentDay;
    if (pending)
        c.background = BgAlarm;
    if (never)
        c.background = BgNeverSent;

    // Motion.
    c.motion = 3;
    if (o.last.speed == 0 && o.last.starter == 0)
        c.motion = 2;
    if (o.last.speed > 0 && o.last.starter == 0)
        c.motion = 0;
    // Tested after the starter cases, so speeding replaces them. With factor 1.852 and limit 90, a
    // speed of 49 gives 90.7 and counts, 48 gives 88.9 and does not.
    if (o.last.speed * m.speedFactor > m.speedLimit)
        c.motion = 1;
    if (never)
        c.motion = 25;
    c.motionDrawn = c.motion != 1 || m.blink;
    c.motionCar = c.motion < 2 && o.obj.icon > 0;

    // Freshness.
    c.freshness = o.last.contrFlag ? 8 : 7;
    // A negative period counts as 0. The silent-day picture is chosen only inside this branch, so
    // a period longer than a day delays it.
    if (m.now - SecondToTime(quint32(std::max(0, o.obj.nosat_seconds))) > m.lastTime) {
        c.noData = true;
        c.freshness = 6;
        c.freshnessDrawn = m.blink;
        if (silentDay) {
            c.freshness = 26;
            c.freshnessDrawn = true;
        }
    }
    if (never) {
        c.freshness = 26;
        c.freshnessDrawn = true;
    }

    // Alarm or timetable.
    c.status = 5;
    if (pending) {
        c.status = 4;
        c.statusDrawn = m.blink;
        c.statusText = m.pendingText;
    }
    if (never) {
        c.status = 5;
        c.statusDrawn = true;
    }
    // An open alarm has set 4 by now and hides the timetable, unless the object never sent data.
    if (c.status == 5) {
        bool violated = false;
        for (const mas_sched& run : runs) {
            if (run.id_obj != o.obj.id_obj || run.points.isEmpty())
                continue;
            c.status = 9;
            for (const sched& p : run.points) {
                if (p.status == SchedMissed) {
                    c.status = 10;
                    violated = true;
                } else if ((p.status == SchedEarly || p.status == SchedLate)
                           && timetosec(std::fabs(m.now - p.planned)) < 3600) {
                    // An early or late point counts only within an hour of its planned time: 3599
                    // seconds away does, 3600 does not. A missed point has no such limit.
                    c.status = 10;
                }
            }
        }
        if (violated) {
            c.statusDrawn = m.blink;
            c.statusText = restr(1376);
        } else if (c.status == 10) {
            c.statusText = restr(1375);
        }
    }
    // Reached with 5 only when neither an alarm nor a timetable run took the cell. The blink swaps
    // two pictures instead of hiding one.
    if (c.status == 5 && o.event_state != 0) {
        c.status = m.blink ? 28 : 27;
        c.statusDrawn = true;
    }

    // Fuel.
    c.fuel = 13;
    // A negative level leaves 13. With a capacity of 200 the threshold is 30 litres: 29 gives 12,
    // 30 gives 11.
    if (o.fuel_now1 >= 0)
        c.fuel = o.fuel_now1 < o.obj.capacity1 / 100.0 * 15 ? 12 : 11;
    if (never)
        c.fuel = 13;
    if (c.fuel != 13) {
        c.bar1 = fuelBarHeight(o.fuel_now1, o.obj.capacity1);
        if (o.fuel_now2 >= 0)
            c.bar2 = fuelBarHeight(o.fuel_now2, o.obj.capacity2);
    }

    c.crossed = !o.obj.active;
    return c;
}

StatusBoard::StatusBoard(App& app, Objects& objects, const ScheduleRuns& runs, const AlarmList* alarms)
    : app_(app), objects_(objects), runs_(runs), alarms_(alarms)
{
}

double StatusBoard::nowLocal() const
{
    return clock ? clock() : Now();
}

BoardMoment StatusBoard::moment(const all_obj& o) const
{
    BoardMoment m;
    m.now = nowLocal();
    m.lastTime = storedToLocal(o.last.date + o.last.time, app_.session.tzOffset, app_.settings.seasonalTime, m.now);
    m.blink = statusBlinkPhase;
    m.speedFactor = app_.settings.speedInKmh ? 1.852 : 1.0;
    m.speedLimit = app_.settings.speedLimit;
    if (alarms_ && o.alarm_open) {
        // The first unacknowledged row of the object wins, so the text depends on the order of the
        // list.
        for (const AlarmRow& r : alarms_->rows())
            if (r.idObj == o.obj.id_obj && !r.acked) {
                m.pendingText = r.when + QStringLiteral(": ") + r.messageText;
                break;
            }
    }
    return m;
}

BoardCell StatusBoard::cell(int index) const
{
    if (!objects_.valid(index))
        return BoardCell();
    const all_obj& o = objects_.allObjects[std::size_t(index)];
    return chooseCell(o, moment(o), runs_.activeRuns);
}

QVector<BoardCell> StatusBoard::refresh_stats()
{
    QVector<BoardCell> cells;
    // Returns before the phase flips or an object is armed.
    if (app_.session.startupPending)
        return cells;
    statusBlinkPhase = !statusBlinkPhase;
    bool raised = false;
    for (int i = 0; i < objects_.size(); ++i) {
        all_obj& o = objects_.allObjects[std::size_t(i)];
        const BoardMoment m = moment(o);
        const BoardCell c = chooseCell(o, m, runs_.activeRuns);
        const qint32 id = o.obj.id_obj;
        // chooseCell can set noData for an object that never sent data too; such an object is
        // neither armed nor alarmed.
        if (c.noData && !neverSentData(o)) {
            // Only a redraw that saw the object within its period arms it, so one already silent
            // at the first redraw raises nothing until it sends again.
            if (noDataArmed_.value(id, false) && std::fabs(m.now - m.lastTime) < 1 && o.obj.active) {
                noDataArmed_[id] = false;
                if (o.obj.nosat_alarm && app_.seams.monitor.alarms) {
                    try {
                        app_.seams.monitor.alarms->generate_alarm(kAlarmNoData, i);
                    } catch (const std::exception& e) {
                        // Not stored: armed again, so the next redraw tries once more.
                        noDataArmed_[id] = true;
                        app_.Memo_Lines_Add(QString::fromUtf8(e.what()));
                    }
                }
                raised = true;
            }
        } else if (!neverSentData(o)) {
            noDataArmed_[id] = true;
        }
        o.alarm_text = c.statusText;
        cells << c;
    }
    if (app_.settings.useAlarms && raised)
        app_.seams.monitor.refresh_alarm();
    return cells;
}

}  // namespace corvane
