#pragma once
// The part the two timetable point dialogs share (a point, an intermediate
// stop): the name, the map's current position shown read-only and cut to
// 6 decimals, OK only with a name (also by Enter in the name), the name
// selected with the focus at each showing. A subclass adds its own rows
// between the position and the buttons, then calls addButtons().
#include <QDialog>

class QFormLayout;
class QLineEdit;

namespace corvane {

class SchedulePointDialog : public QDialog {
    Q_OBJECT
public:
    // The position shown, cut to 6 decimals.
    void showPosition(double lon, double lat);
    void ok_press();

    QLineEdit* edName = nullptr;
    QLineEdit* edLat = nullptr;
    QLineEdit* edLon = nullptr;

protected:
    SchedulePointDialog(const char* window, const QString& title, int nameLength, QWidget* parent);
    void addButtons();
    void showEvent(QShowEvent* e) override;

    QFormLayout* form_ = nullptr;
};

// The read-only position fields of both point dialogs.
QString positionText(double degrees);

}  // namespace corvane
