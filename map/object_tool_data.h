#pragma once
// The data the object tools of the mouse read and write, as small holders
// with the fields those tools keep. Each belongs to the feature that owns
// it (the laid routes, the primitives editor, the all-vehicles view, the
// Wikimapia overlay, the security-program link); until that feature keeps
// its own, the map's object tools hold these and the feature fills them.
#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <vector>

#include "map/measuring.h"

namespace corvane {

// Who shows the laid route being drawn (the routes panel): told after the
// mouse added a point, and when another tool released the laying of the
// route (the mouse's routeDrawing), so that its button follows.
class RouteDraftView {
public:
    virtual ~RouteDraftView() = default;
    virtual void draftChanged() = 0;
    virtual void routeToolChanged() = 0;
};

// The laid route being drawn.
struct LaidRouteDraft {
    std::vector<LonLatPoint> newRoutePoints;
    qint32 newRouteColor = 0x0000FF;  // 0x00BBGGRR
    bool chLength = false;            // "Создаваемый маршрут"
    QString edLLength;                // the route's length text
    RouteDraftView* view = nullptr;   // none: nobody shows it
};

// A colour of a primitive: the four bytes of its table columns.
struct PrimitiveColour {
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;
    quint8 a = 255;  // transparency: 0 opaque, 255 invisible
    bool operator==(const PrimitiveColour&) const = default;
};

// A graphic primitive, its fields named as the columns of table primitives.
struct Primitive {
    std::vector<LonLatPoint> vertices;
    PrimitiveColour contour;  // ccolr, ccolg, ccolb, ccola
    PrimitiveColour fill;     // pcolr, pcolg, pcolb, pcola
    quint16 contour_width = 1;
    quint8 contour_dash = 0;
    quint8 paint_hatch = 0;
    quint8 m1 = 1;
    quint8 m2 = 24;
    quint8 object_type = 0;  // 1 point, 2 line, 3 polygon
    QString comment;
    quint16 font_size = 0;
    quint16 code = 0;
};

// The editor's current drawing style (sizes at the scale of level m2); the
// editor starts it with its own start values.
struct DrawStyle {
    PrimitiveColour contour;
    PrimitiveColour fill;
    quint16 contour_width = 1;
    quint16 font_size = 8;
    quint8 contour_dash = 0;
    quint8 paint_hatch = 0;
    quint8 m1 = 1;
    quint8 m2 = 24;
};

// The primitives editor.
struct EditorDraft {
    int figureMode = 0;  // 1 select, 3 point, 4 line, 5 polygon; 0 no tool
    std::vector<LonLatPoint> figurePoints;  // the figure being drawn
    std::vector<Primitive> figures;
    int selectedFigure = -1;  // also the item index of the list lvGrObjects
    DrawStyle drawStyle;
    qint32 editorFigureColor = 0x0000FF;  // 0x00BBGGRR
};

// An entry of the all-vehicles view's positions; message code 1 marks the
// entries drawn in the view.
struct AllObjectsPosition {
    double lon = 0;
    double lat = 0;
    int messageCode = 0;
};

// A Wikimapia polygon: vertices as world pixels at the current zoom.
struct WikiPolygon {
    std::vector<QPointF> vertices;
    QString name;
    QString link;
};

// A security-program event's place, single precision as received.
struct HalvornEventPlace {
    float lat = 0;
    float lon = 0;
};

}  // namespace corvane
