#pragma once
// The fill style of a figure.
#include <QDialog>

namespace corvane {

class TfmHatch : public QDialog {
    Q_OBJECT
public:
    explicit TfmHatch(QWidget* parent = nullptr);
};

}  // namespace corvane
