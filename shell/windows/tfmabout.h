#pragma once
// The about box.
#include <QDialog>

class QLabel;

namespace corvane {

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);

    QLabel* Label7 = nullptr;
};

}  // namespace corvane
