#pragma once
// The status board: one cell per tracked object.
#include <QDialog>

namespace corvane {

class TfmStatObjects : public QDialog {
    Q_OBJECT
public:
    explicit TfmStatObjects(QWidget* parent = nullptr);

    bool statusBoardBusy = false;
};

}  // namespace corvane
