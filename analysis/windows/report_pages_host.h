#pragma once
// What the report pages of reports 3 and 4 need of the rest of the program.
#include "analysis/report_period.h"
#include "data/connection.h"
#include "data/objects.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace corvane {

// connection(): the parameters a report's worker opens its connection with.
class ReportPagesHost : public ConnectionSource {
public:
    // The main thread's connection (a click's position lookup).
    virtual QSqlDatabase database() = 0;
    virtual DataSource dataSource() = 0;
    // tzOffset, the seasonal-time switch and the local now.
    virtual TimeRule timeRule() = 0;
    virtual int coordFormat() = 0;
    // The object selected in the main object tree; none when none is.
    virtual std::optional<obj> selectedObject() = 0;
    // The selected object's name of input 3 (selInputNames).
    virtual QString input3Name() = 0;
    // Makes (lon, lat) the map's current point and redraws the map.
    virtual void showPlace(double lon, double lat) = 0;
    // A refusal the user must read (a message box).
    virtual void refuse(const QString& text) = 0;
    // A report that could not be made: one clear line and message.
    virtual void reportFailed(const QString& text) = 0;
};

}  // namespace corvane
