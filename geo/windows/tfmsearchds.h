#pragma once
// The settlements found around the current point.
#include <QDialog>

namespace corvane {

class TfmSearchDS : public QDialog {
    Q_OBJECT
public:
    explicit TfmSearchDS(QWidget* parent = nullptr);
};

}  // namespace corvane
