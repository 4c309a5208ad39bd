#pragma once
// An intermediate point (stop) of a timetable: its name; the position shown
// read-only is the map's current point.
#include <QDialog>

class QLineEdit;

namespace corvane {

class TfmSchedulePoints2 : public QDialog {
    Q_OBJECT
public:
    explicit TfmSchedulePoints2(QWidget* parent = nullptr);

    void showPosition(double lon, double lat);
    void ok_press();

    QLineEdit* edName = nullptr;
    QLineEdit* edLat = nullptr;
    QLineEdit* edLon = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace corvane
