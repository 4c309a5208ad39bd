#pragma once
// The directory of settlements.
#include <QDialog>

namespace corvane {

class TfmDirSett : public QDialog {
    Q_OBJECT
public:
    explicit TfmDirSett(QWidget* parent = nullptr);
};

}  // namespace corvane
