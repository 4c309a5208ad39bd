#pragma once
// The incoming-messages window.
#include <QDialog>

namespace corvane {

class TfmMessGps : public QDialog {
    Q_OBJECT
public:
    explicit TfmMessGps(QWidget* parent = nullptr);
};

}  // namespace corvane
