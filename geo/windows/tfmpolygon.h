#pragma once
// The area presets of a polygon.
#include "geo/windows/preset_dialog.h"

namespace corvane {

class TfmPolygon : public PresetDialog {
    Q_OBJECT
public:
    explicit TfmPolygon(QWidget* parent = nullptr);
};

}  // namespace corvane
