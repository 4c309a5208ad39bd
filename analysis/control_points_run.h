#pragma once
// The control-point run: every position (message 255) still named "NOP"
// gets the name of the control place it lies at (see control_matcher.h and
// people_map_lookup.h), written back in batches; positions without one get
// "-" at the end. A full recalculation first puts the positions of the
// recent window (or all) back to "NOP". In data-source mode 6 every tracked
// object's own table is one pass.
//
// The run works on its own connection (and writes the names of large runs
// on a second one, see control_names_writer.h) and on copies of everything
// it needs (ControlPointsJob); what the main thread must do (the progress
// text, alarm 241, status-log lines) it asks of ControlPointsSteps. It ends
// after the current point when `stop` is set, dropping what it collected.
//
// Unlike the first versions, the final "-" statement and the alarm query
// touch only the run's candidates (positions with an id not above the
// largest candidate id read), so rows that arrive during a run keep "NOP"
// for the next one.
#include "analysis/control_matcher.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <atomic>
#include <vector>

namespace corvane {

struct Settings;
class Objects;

// A tracked object's last position and its control point, as the run
// copies it and gives it back.
struct CtrlObjectEntry {
    qint32 id_obj = 0;
    QString contr;
    bool flag = false;  // named by this run
    double distance = 0;
    double lat = 0;
    double lon = 0;
};

struct ControlPointsJob {
    bool onlyNew = true;
    int recentDays = 0;     // 0: a full recalculation resets every position
    QString resetLimit;     // stored time "yyyy-MM-dd hh:mm:ss" of the window's start
    qint32 radius = 100;    // metres
    quint8 priority = 1;    // 1 bookmarks win ties, 2 user-map vertices
    bool byBookmarks = true;
    bool byUserMaps = true;
    bool allBookmarks = true;
    bool insidePolygons = true;
    bool exitAlarm = false;
    bool byPeopleMap = false;
    QString root;  // the data root with a trailing '/' (its cache/y6)
    bool perObjectTables = false;  // data-source mode 6
    QVector<qint32> objectIds;     // mode 6: the passes
    std::vector<CtrlObjectEntry> objects;
    int flushAbove = 1000;
};

// The job of a start, from the settings and state at that moment. `now` is
// the local day count.
ControlPointsJob controlPointsJob(const Settings& settings, double tzOffset, const Objects& objects, bool onlyNew,
                                  const QString& root, double now);

// What the run asks of the main thread.
class ControlPointsSteps {
public:
    virtual ~ControlPointsSteps() = default;
    // cntr_show_progress: point `current` of `total` of the pass `label`
    // (empty in modes 0 to 5, the object id or "***" in mode 6).
    virtual void showProgress(int current, int total, const QString& label) = 0;
    virtual void clearProgress() = 0;
    // Objects (id_obj) with positions outside every control place.
    virtual void uncontrolled(const QVector<qint32>& ids) = 0;
    // A line for the status log.
    virtual void report(const QString& line) = 0;
};

struct ControlPointsOutcome {
    bool completed = false;  // ran to its end (not stopped, no fatal failure)
    int candidates = 0;
    int named = 0;    // positions given a name
    int batches = 0;  // batches written
};

ControlPointsOutcome runControlPoints(QSqlDatabase db, ControlPointsJob& job, ControlPointsSteps& steps,
                                      const std::atomic_bool& stop);

// The status-bar text of a progress step (main thread: the texts are the
// current language's).
QString controlProgressText(int current, int total, const QString& label, bool perObject);

}  // namespace corvane
