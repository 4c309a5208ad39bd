#pragma once
// The line presets of a polyline.
#include <QDialog>

namespace corvane {

class TfmPolyline : public QDialog {
    Q_OBJECT
public:
    explicit TfmPolyline(QWidget* parent = nullptr);
};

}  // namespace corvane
