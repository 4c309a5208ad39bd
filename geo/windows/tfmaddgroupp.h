#pragma once
// The name of a bookmark group.
#include <QDialog>

namespace corvane {

class TfmAddGroupP : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGroupP(QWidget* parent = nullptr);
};

}  // namespace corvane
