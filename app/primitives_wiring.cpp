#include "app/primitives_wiring.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "data/data_module.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

namespace corvane {

PrimitivesWiring::PrimitivesWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring* monitor,
                                   DataModule& data)
    : editor(map.objects.editor, map.map.vectorStyles),
      grObjectsLayer(stored, map.map.curZoom, app.settings),
      primitivesLayer(map.objects.editor, map.map.curZoom, app.settings),
      tempFigureLayer(map.objects.editor, map.map.curZoom, app.settings),
      app_(app),
      form_(form),
      map_(map),
      monitor_(monitor),
      data_(data)
{
    map_.objects.editor.drawStyle = startDrawStyle();
    map_.objects.editor.editorFigureColor = app_.settings.editorFigureColor;
    grObjectsLayer.data = &data_;
    map_.map.layers.add(grObjectsLayer);
    map_.map.layers.add(primitivesLayer);
    map_.map.layers.add(tempFigureLayer);
    app_.seams.geo.primitives = this;
    map_.hints.parts.primitives = this;
    if (monitor_)
        monitor_->lamps.lamps.parts.figures = this;
}

PrimitivesWiring::~PrimitivesWiring()
{
    if (app_.seams.geo.primitives == this)
        app_.seams.geo.primitives = nullptr;
    if (map_.hints.parts.primitives == this)
        map_.hints.parts.primitives = nullptr;
    if (monitor_ && monitor_->lamps.lamps.parts.figures == this)
        monitor_->lamps.lamps.parts.figures = nullptr;
    map_.map.layers.remove(tempFigureLayer);
    map_.map.layers.remove(primitivesLayer);
    map_.map.layers.remove(grObjectsLayer);
}

void PrimitivesWiring::refresh_params_obj()
{
    writeUserPresets(map_.objects.editor.drawStyle, map_.map.vectorStyles);
}

std::optional<LampFigure> PrimitivesWiring::selectedFigure()
{
    const EditorDraft& d = map_.objects.editor;
    if (d.selectedFigure < 0 || d.selectedFigure >= int(d.figures.size()))
        return std::nullopt;
    const Primitive& p = d.figures[size_t(d.selectedFigure)];
    LampFigure f;
    f.kind = p.object_type;
    for (const LonLatPoint& v : p.vertices)
        f.points.push_back(GeoPoint{v.lon, v.lat});
    return f;
}

void PrimitivesWiring::reloadStored()
{
    stored.read_grObjects(data_.db());
    map_.map.refresh_screen();
}

std::unique_ptr<PrimitivesWiring> wirePrimitives(App& app, TForm1& form, MapWiring& map,
                                                 MonitorWiring& monitor, DataModule& data)
{
    return std::make_unique<PrimitivesWiring>(app, form, map, &monitor, data);
}

}  // namespace corvane
