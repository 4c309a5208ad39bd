#pragma once
// The line presets of a polyline.
#include "geo/windows/preset_dialog.h"

namespace corvane {

class TfmPolyline : public PresetDialog {
    Q_OBJECT
public:
    explicit TfmPolyline(QWidget* parent = nullptr);
};

}  // namespace corvane
