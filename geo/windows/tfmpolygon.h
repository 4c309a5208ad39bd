#pragma once
// The area presets of a polygon.
#include <QDialog>

namespace corvane {

class TfmPolygon : public QDialog {
    Q_OBJECT
public:
    explicit TfmPolygon(QWidget* parent = nullptr);
};

}  // namespace corvane
