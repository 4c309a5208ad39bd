#pragma once
// The waybill of the movement report.
#include <QDialog>

namespace corvane {

class TfmTravel : public QDialog {
    Q_OBJECT
public:
    explicit TfmTravel(QWidget* parent = nullptr);
};

}  // namespace corvane
