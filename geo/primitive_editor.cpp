/*
 * Turns clicks on tools, menus and the object list into changes of the shared draft and calls to
 * the host. A tool click sets the draft's mode; the vertices in figurePoints become a primitive at
 * the end of figures once the dialogs are accepted, and editing a line or polygon takes it back
 * into the draft. The selection is an index into figures, so the methods that remove entries reset
 * it.
 */
#include "geo/primitive_editor.h"

#include "shell/geo_math.h"

#include <algorithm>

namespace corvane {

DrawStyle startDrawStyle()
{
    DrawStyle s;
    s.contour = {0, 255, 0, 130};
    s.fill = {0, 128, 0, 130};
    s.contour_width = 14;
    s.m1 = 14;
    s.m2 = 24;
    s.contour_dash = 0;
    s.paint_hatch = 51;
    s.font_size = 12;
    return s;
}

void writeUserPresets(const DrawStyle& s, VectorStyles& presets)
{
    const auto fill = [&](preset_primitiv& p, qint16 code, const QString& nameRu) {
        p.code = code;
        p.category = 8;
        p.nameEn = QStringLiteral("User");
        p.nameRu = nameRu;
        p.style.ccola = s.contour.a;
        p.style.ccolr = s.contour.r;
        p.style.ccolg = s.contour.g;
        p.style.ccolb = s.contour.b;
        p.style.pcola = s.fill.a;
        p.style.pcolr = s.fill.r;
        p.style.pcolg = s.fill.g;
        p.style.pcolb = s.fill.b;
        p.style.contour_width = s.contour_width;
        p.style.contour_dash = s.contour_dash;
        p.style.paint_hatch = s.paint_hatch;
        // itEndFigureClick reads the font size back from this field, so both must change together.
        p.style.zoom = s.font_size;
    };
    fill(presets.linePresets[kUserLinePreset], kUserLineCode, QStringLiteral("Пользовательский"));
    fill(presets.areaPresets[kUserAreaPreset], kUserAreaCode, QStringLiteral("Пользовательский"));
}

PrimitiveEditor::PrimitiveEditor(EditorDraft& draft, VectorStyles& presets) : d_(draft), presets_(presets)
{
}

// Doubles once per level from the current zoom up to m2, undoing the halving done when drawing: 14
// at zoom 22 with m2 = 24 gives 56. At or above m2, or without a host, the size is unchanged.
quint16 PrimitiveEditor::scaled(quint16 size) const
{
    quint32 s = size;
    const int zoom = host ? host->curZoom() : d_.drawStyle.m2;
    // The check against 65535 keeps the 32-bit value from overflowing at large zoom differences;
    // 40000 one level down becomes 80000 and is then held at 65535.
    for (int level = zoom; level < d_.drawStyle.m2 && s < 65535; ++level)
        s *= 2;
    return quint16(std::min<quint32>(s, 65535));
}

void PrimitiveEditor::up_all_buttons_obj(std::optional<int> senderTag)
{
    if (senderTag) {
        if (host)
            host->releaseMapTools();
    } else {
        d_.selectedFigure = -1;
        if (host)
            host->redraw();
        d_.figurePoints.clear();
        if (host)
            host->redraw();
    }
    // Set after releaseMapTools, so the mode and menu chosen here win over whatever that call
    // leaves in them.
    popupMenu = EditorMenu::Main;
    d_.figureMode = kToolNone;
    int down = kToolNone;
    if (senderTag) {
        down = *senderTag;
        d_.figureMode = *senderTag;
        if (*senderTag == kToolSelect)
            popupMenu = EditorMenu::Object;
        else if (*senderTag == kToolLine || *senderTag == kToolPolygon)
            popupMenu = EditorMenu::Graph;
    }
    if (host) {
        host->setToolDown(down);
        host->setPopupMenu(popupMenu);
    }
}

void PrimitiveEditor::toolClick(int tag, bool down)
{
    d_.selectedFigure = -1;
    up_all_buttons_obj(tag);
    // A released button has still passed its tag above, so the unfinished vertices stay; only the
    // mode and menu go back.
    if (!down) {
        d_.figureMode = kToolNone;
        popupMenu = EditorMenu::Main;
        if (host) {
            host->setToolDown(kToolNone);
            host->setPopupMenu(popupMenu);
        }
    }
}

void PrimitiveEditor::itLastDeleteClick()
{
    if (!d_.figurePoints.empty())
        d_.figurePoints.pop_back();
    if (host)
        host->redraw();
}

void PrimitiveEditor::itCancelFigureClick()
{
    d_.figurePoints.clear();
    if (host)
        host->redraw();
}

// The draft is emptied only after the last dialog, so each early return leaves figurePoints and
// the list as they were. The mode stays set, ready for the next figure.
bool PrimitiveEditor::itEndFigureClick()
{
    const int mode = d_.figureMode;
    if (mode != kToolLine && mode != kToolPolygon)
        return false;
    const bool line = mode == kToolLine;
    if (int(d_.figurePoints.size()) < (line ? 2 : 3) || !host)
        return false;
    int row = 0;
    if (!host->choosePreset(line ? 2 : 3, row))
        return false;
    // Rows count from 1: row 37 is preset 36, the user's own line style.
    const int b = row - 1;
    const int count = line ? kLinePresetCount : kAreaPresetCount;
    if (b < 0 || b >= count)
        return false;
    const int user = line ? kUserLinePreset : kUserAreaPreset;
    if (b == user && !host->editUserStyle(line ? 1 : 2))
        return false;
    const preset_primitiv& preset = line ? presets_.linePresets[size_t(b)] : presets_.areaPresets[size_t(b)];
    if (host->noteText().isEmpty())
        host->setNoteText(preset.nameRu);
    if (!host->showNote())
        return false;
    Primitive f;
    f.vertices = d_.figurePoints;
    // Tool 4 gives object type 2, a line; tool 5 gives type 3, a polygon.
    f.object_type = quint8(mode - 2);
    f.m1 = d_.drawStyle.m1;
    f.m2 = d_.drawStyle.m2;
    f.comment = host->noteText();
    const preset_style& t = preset.style;
    f.contour = {t.ccolr, t.ccolg, t.ccolb, t.ccola};
    f.fill = {t.pcolr, t.pcolg, t.pcolb, t.pcola};
    f.contour_dash = t.contour_dash;
    f.paint_hatch = t.paint_hatch;
    f.code = quint16(preset.code);
    f.contour_width = scaled(t.contour_width);
    // The template's font size travels in its zoom field.
    f.font_size = scaled(t.zoom);
    d_.figures.push_back(std::move(f));
    d_.figurePoints.clear();
    host->redraw();
    host->figuresChanged();
    // Emptied so that the next figure is offered its own preset's name, which is filled in only
    // over an empty text.
    host->setNoteText(QString());
    return true;
}

// A point is changed in place. A line or polygon returns to the draft and leaves the list;
// finishing it adds a new primitive at the end, with its style chosen again and the old comment
// offered as the note.
void PrimitiveEditor::itEditItemClick()
{
    const int i = d_.selectedFigure;
    if (i < 0 || i >= int(d_.figures.size()) || !host)
        return;
    Primitive& f = d_.figures[size_t(i)];
    host->setNoteText(f.comment);
    if (f.object_type == 1) {
        int type = 0;
        if (!host->choosePointType(type) || !host->showNote())
            return;
        f.paint_hatch = quint8(type);
        f.code = quint16(type);
        f.m1 = d_.drawStyle.m1;
        f.m2 = d_.drawStyle.m2;
        f.comment = host->noteText();
        host->redraw();
        host->figuresChanged();
        return;
    }
    if (f.object_type != 2 && f.object_type != 3)
        return;
    d_.figurePoints = f.vertices;
    const int tool = f.object_type == 2 ? kToolLine : kToolPolygon;
    if (f.object_type == 2 && !d_.figurePoints.empty()) {
        const LonLatPoint centre = host->mapCentre();
        const LonLatPoint& first = d_.figurePoints.front();
        const LonLatPoint& last = d_.figurePoints.back();
        const double d1 = length_coords(first.lon, first.lat, centre.lon, centre.lat);
        const double d2 = length_coords(last.lon, last.lat, centre.lon, centre.lat);
        // Puts the end nearer to the map centre last, where itLastDeleteClick takes vertices off:
        // distances 2 to the first and 9 to the last reverse the line.
        if (d1 < d2)
            std::reverse(d_.figurePoints.begin(), d_.figurePoints.end());
    }
    // The tool's click keeps the figure (only a release with no sender empties it).
    toolClick(tool, true);
    // Needs the copy i, because toolClick has already reset selectedFigure. f refers into the list
    // and must not be used after this.
    removeAt(i);
    d_.selectedFigure = -1;
    host->redraw();
    host->figuresChanged();
}

// Later entries move down by one and selectedFigure is not adjusted, so callers reset it.
void PrimitiveEditor::removeAt(int index)
{
    if (index >= 0 && index < int(d_.figures.size()))
        d_.figures.erase(d_.figures.begin() + index);
}

void PrimitiveEditor::itDeleteItemClick()
{
    if (d_.selectedFigure < 0)
        return;
    removeAt(d_.selectedFigure);
    d_.selectedFigure = -1;
    if (host) {
        host->redraw();
        host->figuresChanged();
    }
}

void PrimitiveEditor::deleteTicked(const std::vector<bool>& ticked)
{
    d_.selectedFigure = -1;
    // Runs from the highest row down because each removal shifts the rows after it: with 1 and 3
    // ticked, 3 goes first and 1 keeps its place.
    for (int i = int(std::min(ticked.size(), d_.figures.size())) - 1; i >= 0; --i)
        if (ticked[size_t(i)])
            removeAt(i);
    if (host) {
        host->redraw();
        host->figuresChanged();
    }
}

// Keeps the order of figures, so a list row is also the index the click handlers select by.
QStringList PrimitiveEditor::listCaptions() const
{
    QStringList out;
    for (const Primitive& f : d_.figures) {
        if (!f.comment.isEmpty())
            out << f.comment;
        else if (f.object_type == 1)
            out << QStringLiteral("Точка");
        else if (f.object_type == 2)
            out << QStringLiteral("Линия");
        else
            out << QStringLiteral("Полигон");
    }
    return out;
}

void PrimitiveEditor::lvGrObjectsClick(int row)
{
    if (d_.figureMode != kToolSelect)
        return;
    d_.selectedFigure = -1;
    if (host)
        host->redraw();
    d_.selectedFigure = (row >= 0 && row < int(d_.figures.size())) ? row : -1;
}

void PrimitiveEditor::btGoObjClick(int row)
{
    // Must come before the selection is set, because toolClick clears it.
    toolClick(kToolSelect, true);
    d_.selectedFigure = (row >= 0 && row < int(d_.figures.size())) ? row : -1;
    if (d_.selectedFigure < 0 || !host)
        return;
    const Primitive& f = d_.figures[size_t(d_.selectedFigure)];
    if (!f.vertices.empty())
        host->goTo(f.vertices.front());
}

}  // namespace corvane
