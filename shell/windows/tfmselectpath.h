#pragma once
// The folder chooser.
#include <QDialog>

namespace corvane {

class TfmSelectPath : public QDialog {
    Q_OBJECT
public:
    explicit TfmSelectPath(QWidget* parent = nullptr);
};

}  // namespace corvane
