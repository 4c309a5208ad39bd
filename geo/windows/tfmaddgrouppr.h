#pragma once
// The name of a group of graphic primitives.
#include <QDialog>

namespace corvane {

class TfmAddGroupPr : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGroupPr(QWidget* parent = nullptr);
};

}  // namespace corvane
