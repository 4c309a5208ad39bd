#pragma once
// The raw fuel-sensor messages of one object.
#include <QDialog>

namespace corvane {

class TfmPointsFuel : public QDialog {
    Q_OBJECT
public:
    explicit TfmPointsFuel(QWidget* parent = nullptr);
};

}  // namespace corvane
