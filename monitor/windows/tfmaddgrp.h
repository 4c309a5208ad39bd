#pragma once
// The name of a timetable group; OK closes it only with a name.
#include <QDialog>

class QLineEdit;

namespace corvane {

class TfmAddGrp : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGrp(QWidget* parent = nullptr);
    void ok_press();

    QLineEdit* edName = nullptr;
};

}  // namespace corvane
