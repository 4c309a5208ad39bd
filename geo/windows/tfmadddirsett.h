#pragma once
// Adding a settlement to the directory.
#include <QDialog>

namespace corvane {

class TfmAddDirSett : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddDirSett(QWidget* parent = nullptr);
};

}  // namespace corvane
