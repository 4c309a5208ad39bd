#pragma once
// The graphic primitives of the run joined to the program: the stored layer
// of the active groups and the editor's primitives on the map, the figure
// being drawn, the user's style with the user rows of the presets, and the
// parts the others reach them by: the hover hints over stored primitives
// (HintPrimitives), the pulsing outline of the selected primitive
// (LampFigures) and the start-up's refresh_params_obj (GeoPrimitives).
#include "geo/primitive_editor.h"
#include "geo/primitive_layers.h"
#include "geo/primitive_store.h"
#include "map/map_hints.h"
#include "monitor/lamp_tick.h"
#include "shell/seams.h"

#include <memory>

namespace corvane {

class App;
class DataModule;
class MapWiring;
class MonitorWiring;
class TForm1;

class PrimitivesWiring : public GeoPrimitives, public HintPrimitives, public LampFigures {
public:
    PrimitivesWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring* monitor, DataModule& data);
    ~PrimitivesWiring() override;
    PrimitivesWiring(const PrimitivesWiring&) = delete;
    PrimitivesWiring& operator=(const PrimitivesWiring&) = delete;

    StoredPrimitives stored;
    PrimitiveEditor editor;
    GrObjectsLayer grObjectsLayer;
    PrimitivesLayer primitivesLayer;
    TempFigureLayer tempFigureLayer;

    // GeoPrimitives
    void refresh_params_obj() override;
    // HintPrimitives
    std::span<const HoverPrimitive> grObjects() override { return stored.hover; }
    // LampFigures
    std::optional<LampFigure> selectedFigure() override;

    // The stored layer read again and the map redrawn.
    void reloadStored();

private:
    App& app_;
    TForm1& form_;
    MapWiring& map_;
    MonitorWiring* monitor_;
    DataModule& data_;
};

std::unique_ptr<PrimitivesWiring> wirePrimitives(App& app, TForm1& form, MapWiring& map,
                                                 MonitorWiring& monitor, DataModule& data);

}  // namespace corvane
