#pragma once
// Adding or editing a service-plan item.
#include <QDialog>

namespace corvane {

class TfmAddPlan : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddPlan(QWidget* parent = nullptr);
};

}  // namespace corvane
