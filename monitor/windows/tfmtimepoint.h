#pragma once
// The passing time of a schedule point.
#include <QDialog>

namespace corvane {

class TfmTimePoint : public QDialog {
    Q_OBJECT
public:
    explicit TfmTimePoint(QWidget* parent = nullptr);
};

}  // namespace corvane
