#pragma once
// The name of an object group.
#include <QDialog>

namespace corvane {

class TfmAddGrpObj : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGrpObj(QWidget* parent = nullptr);
};

}  // namespace corvane
