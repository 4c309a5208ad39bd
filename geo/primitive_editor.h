#pragma once
// The editor of graphic primitives: the four tools and the popup menu each
// sets, the figure being drawn, finishing it with a preset style, editing,
// deleting and going to a primitive, and the captions of the object list.
// It works on the editor's holder that the map's mouse tools share
// (EditorDraft: one set of fields), and asks its host for the dialogs and
// the window. Main thread; the dialogs run modally inside the calls.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "map/measure_tool.h"
#include "map/object_tool_data.h"
#include "map/vector_styles.h"

namespace corvane {

// The editor's tools: the Tag of each button.
enum EditorTool : int {
    kToolNone = 0,
    kToolSelect = 1,
    kToolPoint = 3,
    kToolLine = 4,
    kToolPolygon = 5,
};

// The popup menu of the map picture.
enum class EditorMenu { Main, Object, Graph };

// The preset row of the user's own style in each table.
inline constexpr int kUserLinePreset = 36;
inline constexpr int kUserAreaPreset = 53;
inline constexpr qint16 kUserLineCode = 47;
inline constexpr qint16 kUserAreaCode = 84;

// What the editor asks of the window and the dialogs.
class PrimitiveEditorHost {
public:
    virtual ~PrimitiveEditorHost() = default;
    // fmPolyline / fmPolygon: true on OK with the chosen row (1 = preset 0).
    virtual bool choosePreset(int objectType, int& row) = 0;
    // fmUserGraph for profile type 1 (lines) or 2 (areas): true on OK.
    virtual bool editUserStyle(int profileType) = 0;
    // fmPoints: true on OK with the chosen point type.
    virtual bool choosePointType(int& type) = 0;
    // The label edit of fmComment, kept between uses.
    virtual QString noteText() = 0;
    virtual void setNoteText(const QString& text) = 0;
    // fmComment: true on OK.
    virtual bool showNote() = 0;
    // The map redrawn (refresh_screen).
    virtual void redraw() = 0;
    // The object list rebuilt (refresh_lvGrObjects).
    virtual void figuresChanged() = 0;
    // The map picture's popup menu.
    virtual void setPopupMenu(EditorMenu menu) = 0;
    // The tool buttons: the one with this Tag down, the others up.
    virtual void setToolDown(int tag) = 0;
    // The map's own tools (area, ruler, route drawing) released.
    virtual void releaseMapTools() = 0;
    // The map's zoom (curZoom) and current point (curLon, curLat).
    virtual int curZoom() = 0;
    virtual LonLatPoint mapCentre() = 0;
    // The current point moved there and the map redrawn.
    virtual void goTo(const LonLatPoint& p) = 0;
};

// The start values of the user's style.
DrawStyle startDrawStyle();

// The user rows of the presets from the style (refresh_params_obj's part).
void writeUserPresets(const DrawStyle& style, VectorStyles& presets);

class PrimitiveEditor : public MeasureEditor {
public:
    PrimitiveEditor(EditorDraft& draft, VectorStyles& presets);

    PrimitiveEditorHost* host = nullptr;
    EditorMenu popupMenu = EditorMenu::Main;

    // up_all_buttons_obj with a sender (its Tag) or none.
    void up_all_buttons_obj(std::optional<int> senderTag);
    // The map's tools release the editor's.
    void up_all_buttons_obj() override { up_all_buttons_obj(std::nullopt); }
    // A tool button's click; `down` is the button's state after it.
    void toolClick(int tag, bool down);

    void itLastDeleteClick();
    void itCancelFigureClick();
    // Finishes the figure being drawn with a preset; false when nothing was
    // added (too few vertices, a dialog cancelled).
    bool itEndFigureClick();
    // Edits the selected primitive.
    void itEditItemClick();
    // Deletes the selected primitive.
    void itDeleteItemClick();
    // Deletes the primitive of every ticked row (AdvGlowButton17Click).
    void deleteTicked(const std::vector<bool>& ticked);
    // The captions of the object list, one per primitive.
    QStringList listCaptions() const;
    // lvGrObjectsClick with the list's selected row (-1 none).
    void lvGrObjectsClick(int row);
    // btGoObjClick with the list's selected row (-1 none).
    void btGoObjClick(int row);

    // The sizes of a template at the scale of level m2 for a figure made at
    // the current zoom (doubled per level, held at 65535).
    quint16 scaled(quint16 size) const;

private:
    void removeAt(int index);

    EditorDraft& d_;
    VectorStyles& presets_;
};

}  // namespace corvane
