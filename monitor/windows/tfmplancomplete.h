#pragma once
// Completion of a service-plan item.
#include <QDialog>

namespace corvane {

class TfmPlanComplete : public QDialog {
    Q_OBJECT
public:
    explicit TfmPlanComplete(QWidget* parent = nullptr);
};

}  // namespace corvane
