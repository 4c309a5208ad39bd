#pragma once
// The service plans of the tracked objects.
#include <QDialog>

namespace corvane {

class TfmPlan : public QDialog {
    Q_OBJECT
public:
    explicit TfmPlan(QWidget* parent = nullptr);
};

}  // namespace corvane
