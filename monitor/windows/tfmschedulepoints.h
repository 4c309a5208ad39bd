#pragma once
// A point of a timetable: its name, time of day and end-of-trip mark; the
// position shown read-only is the map's current point (SchedulePointDialog).
#include "monitor/schedule_store.h"
#include "monitor/windows/schedule_point_dialog.h"

class QComboBox;
class QTimeEdit;

namespace corvane {

class TfmSchedulePoints : public SchedulePointDialog {
    Q_OBJECT
public:
    explicit TfmSchedulePoints(QWidget* parent = nullptr);

    QTimeEdit* dtpTime = nullptr;
    QComboBox* cbEndRace = nullptr;
};

}  // namespace corvane
