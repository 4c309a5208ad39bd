#pragma once
// Report 3 (sensor triggers): the intervals during which one sensor of the
// selected object was switched on in the period (codes 106 and 234 on,
// 107 and 235 off, the sensor's number in `speed`; code 122 closes an open
// interval), where the vehicle was when it came on, and the time switched
// on in total.
#include "analysis/report_grid.h"
#include "analysis/report_header.h"
#include "analysis/report_period.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// msg_dev: one sensor event.
struct SensorEvent {
    double local = 0;
    double stored = 0;
    int code = 0;  // 106/234 on, 107/235 off
    QString name;  // the place's control-point name, empty for none
    double lon = 255;
    double lat = 255;
};

bool isSensorOn(int code);
bool isSensorOff(int code);

// The on/off state machine of refresh_report3 over the rows of the period
// in time order: the first row of a local moment only; 122 closes an open
// interval; an on event starts one only when none is open, an off event
// ends only an open one. finish() drops an interval still open at the end
// and a lone event.
class SensorEvents {
public:
    // True when the row appended an event (events().back()).
    bool add(double local, double stored, int code);
    void finish();
    std::vector<SensorEvent>& events() { return events_; }
    const std::vector<SensorEvent>& events() const { return events_; }

private:
    std::vector<SensorEvent> events_;
    std::optional<qint64> lastLocalMs_;
};

// The sensor number typed in cbDevice: a whole number or none.
std::optional<qint64> sensorNumber(const QString& text);

// The distinct sensor numbers the object reported (codes 106, 107, 234,
// 235), in the order the server gives them; none when the query fails.
QStringList refresh_devices(QSqlDatabase& db, DataSource source, qint32 idObj);

struct Report3Request {
    DataSource source = kDefaultDataSource;
    HeaderObject object;
    QStringList tickedDrivers;
    ReportPeriod period;
    TimeRule rule;
    qint64 sensor = 0;
    QString input3Name;  // the object's name of input 3
    int coordFormat = 1;
};

struct Report3 {
    QStringList header;
    std::vector<SensorEvent> events;  // on and off alternately
    QString error;                    // the count query failed
    bool ok() const { return error.isEmpty(); }
};

// The sensor line: "Датчик №" and the number; for sensor 3 the object's
// name of input 3 when it has one.
QString sensorLine(qint64 sensor, const QString& input3Name);

// refresh_report3's work on a connection (any thread).
Report3 buildReport3(QSqlDatabase& db, const Report3Request& request);

// The place of an interval: the on event's name without "[cam]", or its
// position as latitude and longitude text; "---" when no position was
// stored before it.
QString sensorPlace(const SensorEvent& on, int coordFormat);
// The five cells of interval k (from 1).
QStringList report3Cells(int k, const SensorEvent& on, const SensorEvent& off, int coordFormat);
// The grid: the title row and one row per interval (one empty row when
// there is none).
ReportGrid report3Grid(const std::vector<SensorEvent>& events, int coordFormat);
// The total line, none without an interval.
std::optional<QString> sensorTotalLine(const std::vector<SensorEvent>& events);

}  // namespace corvane
