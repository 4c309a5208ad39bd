#pragma once
// The object tools the mouse drives on the map: the laid route being drawn
// (its rubber band and a point at every release while btNavigation2 is
// down), the primitives editor (the figure's rubber band, selecting a
// primitive, placing a point primitive, adding a vertex), the all-vehicles
// pick, the Wikimapia link and the security-program events that enable
// their acknowledgement. The release and move handlers call them at their
// fixed places; their data are the holders of map/object_tool_data.h, which
// the owning features fill. Main thread only; the dialogs run modally
// inside the release.
#include <QString>
#include <QStringList>

#include <vector>

#include "map/measure_tool.h"
#include "map/mouse_interaction.h"
#include "map/object_tool_data.h"

namespace corvane {

class MapHints;
class MapRenderer;
struct Settings;

// The dialogs the tools open (the map wiring, with the program's windows).
class ObjectToolDialogs {
public:
    virtual ~ObjectToolDialogs() = default;
    // fmPoints, modal: true when closed with OK, with the index and text of
    // the item chosen in lbStyle.
    virtual bool choosePointSymbol(int& index, QString& text) = 0;
    // fmComment, modal, its edComment holding `text` first: true when closed
    // with OK, with the edit's text.
    virtual bool editComment(QString& text) = 0;
    // fmObjects, modal, lbObjects holding `items`: true when closed with OK,
    // with the item index.
    virtual bool chooseObject(const QStringList& items, int& index) = 0;
    // fmInet with edUrl holding the link, modal.
    virtual void openLink(const QString& link) = 0;
    // A point primitive was added to the editor's list (refresh_lvGrObjects).
    virtual void figuresChanged() = 0;
    // A click of the select tool chose `selectedFigure` (-1: none); the
    // object list's item index follows it.
    virtual void figureSelected(int index) = 0;
};

class ObjectTools : public MouseObjectTools, public MeasureEditor {
public:
    ObjectTools(MapRenderer& map, Settings& settings, MapMouse& mouse, MapHints& hints);

    ObjectToolDialogs* dialogs = nullptr;

    // -- the data the tools work on --
    LaidRouteDraft route;
    EditorDraft editor;
    std::vector<AllObjectsPosition> allObjectsPositions;
    std::vector<WikiPolygon> wikiPolygons;
    std::vector<HalvornEventPlace> halvornEvents;

    // -- the mouse's steps --
    void figureRubberBand(int x, int y) override;
    void routeRubberBand(int x, int y) override;
    bool wikiLink(int x, int y) override;
    void editorSelect(int x, int y) override;
    bool editorPoint(int x, int y) override;
    void editorVertex(int x, int y) override;
    void halvornNear(int x, int y) override;
    bool allObjectsPick(int x, int y) override;
    void routePoint(MouseButton button, int x, int y) override;
    int figureMode() override { return editor.figureMode; }

    // The measuring buttons end the editor's tool.
    void up_all_buttons_obj() override { editor.figureMode = 0; }

    // The texts the last all-vehicles pick offered (lbObjects).
    const QStringList& lastChoice() const { return lastChoice_; }

private:
    WorldPixel worldOf(double lon, double lat) const;
    QPoint screenOf(const LonLatPoint& p) const;
    LonLatPoint lonLatOfScreen(int x, int y) const;

    MapRenderer& map_;
    Settings& settings_;
    MapMouse& mouse_;
    MapHints& hints_;
    QStringList lastChoice_;
};

}  // namespace corvane
