#pragma once
// Putting an object on or off a schedule for a period.
#include <QDialog>

namespace corvane {

class TfmSPeriod : public QDialog {
    Q_OBJECT
public:
    explicit TfmSPeriod(QWidget* parent = nullptr);
};

}  // namespace corvane
