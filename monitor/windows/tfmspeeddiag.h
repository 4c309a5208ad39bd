#pragma once
// The speed chart of the selected object.
#include <QDialog>

namespace corvane {

class TfmSpeedDiag : public QDialog {
    Q_OBJECT
public:
    explicit TfmSpeedDiag(QWidget* parent = nullptr);
};

}  // namespace corvane
