#pragma once
// The three map layers of the graphic primitives, in their slots: the
// stored primitives of the active groups (refresh_grObjects, loaded first
// when a reload is due), the editor's primitives (refresh_primitives) and
// the figure being drawn (refresh_temp_figure). They draw while the vector
// layer is on; the visible picture labels only the line segments whose
// label starts on it, the off-screen renderings label every one.
#include "geo/primitive_drawing.h"
#include "geo/primitive_store.h"
#include "map/map_layer.h"
#include "map/object_tool_data.h"

namespace corvane {

class DataModule;
struct Settings;

// The drawing frame of a layer canvas at the map's zoom.
PrimitiveCanvas primitiveCanvas(const LayerCanvas& c, int zoom, int baseMapType);

class GrObjectsLayer : public MapLayer {
public:
    GrObjectsLayer(StoredPrimitives& stored, const int& zoom, const Settings& settings);
    // Where a due reload reads; without it the list stays as it is.
    const DataModule* data = nullptr;
    void draw(const LayerCanvas& c) override;

private:
    StoredPrimitives& stored_;
    const int& zoom_;
    const Settings& settings_;
};

class PrimitivesLayer : public MapLayer {
public:
    PrimitivesLayer(const EditorDraft& editor, const int& zoom, const Settings& settings);
    void draw(const LayerCanvas& c) override;

private:
    const EditorDraft& editor_;
    const int& zoom_;
    const Settings& settings_;
};

// One-pixel lines between the vertices drawn so far, in editorFigureColor.
class TempFigureLayer : public MapLayer {
public:
    TempFigureLayer(EditorDraft& editor, const int& zoom, const Settings& settings);
    void draw(const LayerCanvas& c) override;

private:
    EditorDraft& editor_;
    const int& zoom_;
    const Settings& settings_;
};

}  // namespace corvane
