#pragma once
// An intermediate point (stop) of a timetable: its name; the position shown
// read-only is the map's current point (SchedulePointDialog).
#include "monitor/windows/schedule_point_dialog.h"

namespace corvane {

class TfmSchedulePoints2 : public SchedulePointDialog {
    Q_OBJECT
public:
    explicit TfmSchedulePoints2(QWidget* parent = nullptr);
};

}  // namespace corvane
