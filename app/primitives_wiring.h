#pragma once
// The graphic primitives of the run joined to the program: the stored layer
// of the active groups and the editor's primitives on the map, the figure
// being drawn, the editor's panel with its tools, list and popup menus, the
// style dialogs, the user's style with the user rows of the presets, and
// the parts the others reach them by: the hover hints over stored
// primitives (HintPrimitives), the pulsing outline of the selected
// primitive (LampFigures), the start-up's refresh_params_obj
// (GeoPrimitives) and the dialogs of the mouse's editor steps (it stands
// before the map's own ObjectToolDialogs and hands the others on).
#include "geo/primitive_editor.h"
#include "geo/primitive_layers.h"
#include "geo/primitive_store.h"
#include "geo/stored_primitives_reader.h"
#include "geo/style_profiles_store.h"
#include "geo/windows/editor_panel.h"
#include "geo/windows/primitive_groups_editor.h"
#include "geo/windows/tfmusergraph.h"
#include "map/map_hints.h"
#include "map/object_tools.h"
#include "monitor/lamp_tick.h"
#include "shell/seams.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace corvane {

class App;
class DataModule;
class EditorPanel;
class MapWiring;
class MonitorWiring;
class TForm1;

class PrimitivesWiring : public QObject,
                         public GeoPrimitives,
                         public HintPrimitives,
                         public LampFigures,
                         public PrimitiveEditorHost,
                         public ObjectToolDialogs,
                         public UserStyleHost,
                         public PrimitiveGroupsHost {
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

    EditorPanel* panel() const { return panel_; }

    // GeoPrimitives
    void refresh_params_obj() override;
    // HintPrimitives
    std::span<const HoverPrimitive> grObjects() override { return stored.hover; }
    // LampFigures
    std::optional<LampFigure> selectedFigure() override;

    // PrimitiveEditorHost
    bool choosePreset(int objectType, int& row) override;
    bool editUserStyle(int profileType) override;
    bool choosePointType(int& type) override;
    QString noteText() override;
    void setNoteText(const QString& text) override;
    bool showNote() override;
    void redraw() override;
    void figuresChanged() override;
    void setPopupMenu(EditorMenu menu) override;
    void setToolDown(int tag) override;
    void releaseMapTools() override;
    int curZoom() override;
    LonLatPoint mapCentre() override;
    void goTo(const LonLatPoint& p) override;

    // ObjectToolDialogs: the point and its note here, the rest handed on.
    bool choosePointSymbol(int& index, QString& text) override;
    bool editComment(QString& text) override;
    bool chooseObject(const QStringList& items, int& index) override;
    void openLink(const QString& link) override;
    void figureSelected(int index) override;

    // UserStyleHost (fmUserGraph)
    DrawStyle& drawStyle() override;
    bool chooseColour(QColor& colour) override;
    bool chooseFill(int& fill) override;
    bool chooseProfileName(QString& name) override;
    bool confirm(const QString& title, const QString& text) override;
    void profileError(const QString& text) override;

    // btEditorClick with the button's new state.
    void btEditorClick(bool down);
    // btGrOptionsClick: the groups dialog, then the stored layer read again.
    void btGrOptionsClick();
    // paGrObjectsCaptionBtnClick and lock_paGrObjects.
    void paGrObjectsCaptionBtnClick();
    void lock_paGrObjects() override;
    // refresh_lvGrObjects.
    void refresh_lvGrObjects() override;

    // The stored layer read again off the main thread and the map redrawn
    // when it comes; a read that fails keeps what is drawn and says why in
    // the status log.
    void reloadStored();
    // A read of the stored layer runs.
    bool storedReading() const { return storedReader_.reading(); }
    // The preset tables of the variant read again (the user rows kept).
    void reloadPresets(bool translucent) override;
    // The editor's primitives.
    EditorDraft& draft() override;
    // A change of the groups landed after their dialog closed.
    void groupsChanged() override;
    // The groups dialog.
    PrimitiveGroupsEditor& groups() { return *groups_; }

private:
    // The editor's note that the finished figures are hidden, shown while
    // the editor is open with "Векторные" off.
    void showVectorNote();
    void buildPanel();
    void resetMap();

    App& app_;
    TForm1& form_;
    MapWiring& map_;
    MonitorWiring* monitor_;
    DataModule& data_;
    ObjectToolDialogs* mapDialogs_ = nullptr;
    QPointer<EditorPanel> panel_;
    std::unique_ptr<PrimitiveGroupsEditor> groups_;
    StoredPrimitivesReader storedReader_;
    // The profiles of fmUserGraph.
    StyleProfilesStore profilesStore_;
};

std::unique_ptr<PrimitivesWiring> wirePrimitives(App& app, TForm1& form, MapWiring& map,
                                                 MonitorWiring& monitor, DataModule& data);

}  // namespace corvane
