#pragma once
// The tracked objects in memory: one `all_obj` per row of gps_objects that
// the logged-in user may see, in id_obj order, with the object's directory
// record (`obj`, filled from the row and its blobs) and its last known
// state. Every subsystem reads `allObjects`; the map, the status board and
// the intake update the last-state fields in place.
#include "data/device_settings.h"
#include "data/gps_point.h"
#include "data/group_row.h"
#include "data/selected_object.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <vector>

namespace corvane {

struct driv {
    QString name;
    bool selected = false;
    bool operator==(const driv&) const = default;
};

struct obj {
    qint64 row_id = 0;   // `id` of the gps_objects row: the key every write uses
    qint32 id_obj = 0;
    qint32 new_id_obj = 0;
    qint32 id_group = 0;
    QString group_name;
    QString name;
    QString gos_number;
    double charge_fuel = 0;
    QString description;
    QVector<driv> drivers;
    qint32 minfuel1 = 0, minfuel2 = 0;
    qint32 maxfuel1 = 0, maxfuel2 = 0;
    qint32 capacity1 = 0, capacity2 = 0;
    qint32 level_tolerance1 = 0, level_tolerance2 = 0;
    qint32 maxspeed = 0;
    QVector<CalibrationPoint> calibration1;
    QVector<CalibrationPoint> calibration2;
    std::array<QString, 3> input_names;
    double idle_fuel = 0;
    qint32 icon = 0;
    bool two_tanks = false;
    QString imei;   // at most kImeiLength characters
    QString imeis;
    quint8 filter_preset = 0;
    hrd hard;
    hrd hard2;
    QString pass;
    qint32 rec_counter = 0;
    double drt_coef = 0;
    double prtm1 = 0, prtm2 = 0;  // day counts
    double prkm1 = 0, prkm2 = 0;
    bool active = false;
    smservice sms;
    quint8 type = 0;
    bool fed_enabled = false;
    QString fed_address;
    qint32 fed_protocol = 0;
    bool nosat_alarm = false;
    qint32 nosat_seconds = 0;

    static constexpr int kImeiLength = 20;
};

struct all_obj {
    gpsPoint last;
    corvane::obj obj;
    QString alarm_text;
    qint32 fuel_now1 = 0;
    qint32 fuel_now2 = 0;
    double fuel_time = 0;
    quint8 event_state = 0;
    quint8 alarm_open = 0;
};

// The Objects state of the program: the array, the id lookup and the
// working copy of the selected object's settings.
class Objects {
public:
    std::vector<all_obj> allObjects;
    // The groups of sgroups_objects as the last full load read them (in
    // the same pass as the objects): the objects tree groups its nodes by
    // these, so refilling it runs no statement.
    QVector<GroupRow> groups;
    SelectedObject sel;
    // Set by a load that met an options blob of the old layout; lives for
    // one refresh_all_objects run.
    bool optionsOldLayout = false;
    // A full load is running (it lets the window process its messages
    // between objects, so anything may ask for another one meanwhile). A
    // load asked for meanwhile does not nest: it is noted here and the
    // running load runs once more when it ends, however often it was asked.
    bool loading = false;
    bool loadAgain = false;

    // Puts an object into the array at its place in id_obj order (after the
    // objects with the same id_obj) and returns its position.
    int insert(all_obj o);

    // ind_from_id_obj: the position (from 0) of the first object with this
    // id_obj, -1 when there is none. A hash lookup; the hash is rebuilt
    // when the array was replaced, resized or renumbered (call reindex()
    // after changing an id_obj in place).
    int ind_from_id_obj(qint32 id) const;
    void reindex() const;

    int size() const { return int(allObjects.size()); }
    bool valid(int position) const { return position >= 0 && position < size(); }

private:
    mutable QHash<qint32, int> m_index;
    mutable const all_obj* m_indexedData = nullptr;
    mutable std::size_t m_indexedSize = 0;
};

}  // namespace corvane
