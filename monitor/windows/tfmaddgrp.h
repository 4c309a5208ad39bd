#pragma once
// The name of a schedule group.
#include <QDialog>

namespace corvane {

class TfmAddGrp : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGrp(QWidget* parent = nullptr);
};

}  // namespace corvane
