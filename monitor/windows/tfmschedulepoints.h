#pragma once
// A point of a timetable: its name, time of day and end-of-trip mark; the
// position shown read-only is the map's current point.
#include "monitor/schedule_store.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTimeEdit;

namespace corvane {

class TfmSchedulePoints : public QDialog {
    Q_OBJECT
public:
    explicit TfmSchedulePoints(QWidget* parent = nullptr);

    // The position shown, cut to 6 decimals.
    void showPosition(double lon, double lat);
    void ok_press();

    QLineEdit* edName = nullptr;
    QLineEdit* edLat = nullptr;
    QLineEdit* edLon = nullptr;
    QTimeEdit* dtpTime = nullptr;
    QComboBox* cbEndRace = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

// The read-only position fields of both point dialogs.
QString positionText(double degrees);

}  // namespace corvane
