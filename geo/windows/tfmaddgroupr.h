#pragma once
// The name of a group of laid routes.
#include <QDialog>

namespace corvane {

class TfmAddGroupR : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGroupR(QWidget* parent = nullptr);
};

}  // namespace corvane
