#pragma once
// The chart of the raw values of analogue input 4.
#include <QDialog>

namespace corvane {

class TfmIn4 : public QDialog {
    Q_OBJECT
public:
    explicit TfmIn4(QWidget* parent = nullptr);
};

}  // namespace corvane
