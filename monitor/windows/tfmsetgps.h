#pragma once
// The settings of track selection, drawing and control points.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace corvane {

class TfmSetGPS : public QDialog {
    Q_OBJECT
public:
    explicit TfmSetGPS(QWidget* parent = nullptr);

    QComboBox* cbTime = nullptr;
    QSpinBox* spTime = nullptr;
    QCheckBox* chContr1 = nullptr;
    QCheckBox* chContr2 = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rbb1 = nullptr;
    QRadioButton* rbb2 = nullptr;
    QCheckBox* chPolygons = nullptr;
};

}  // namespace corvane
