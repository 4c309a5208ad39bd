#pragma once
// The device programmer: configuration of one tracking device.
#include <QDialog>

namespace corvane {

class TfmUniprog : public QDialog {
    Q_OBJECT
public:
    explicit TfmUniprog(QWidget* parent = nullptr);
};

}  // namespace corvane
