#pragma once
// The three map layers of the graphic primitives, in their slots: the
// stored primitives of the active groups (refresh_grObjects; a reload that
// is due is asked of the reader, and the layer draws what it holds until
// the answer comes), the editor's primitives (refresh_primitives) and
// the figure being drawn (refresh_temp_figure). They draw while the vector
// layer is on; the visible picture labels only the line segments whose
// label starts on it, the off-screen renderings label every one.
#include "geo/primitive_drawing.h"
#include "geo/primitive_store.h"
#include "map/map_layer.h"
#include "map/object_tool_data.h"

namespace corvane {

class StoredPrimitivesReader;
struct Settings;

// The drawing frame of a layer canvas at the map's zoom.
PrimitiveCanvas primitiveCanvas(const LayerCanvas& c, int zoom, int baseMapType);

class GrObjectsLayer : public MapLayer {
public:
    GrObjectsLayer(StoredPrimitives& stored, const int& zoom, const Settings& settings);
    // Where a due reload is asked; its answer is put into the list by the
    // reader's owner. Without it the list stays as it is.
    StoredPrimitivesReader* reader = nullptr;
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
