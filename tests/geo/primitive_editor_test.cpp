// The editor's logic over a fake host: finishing a figure with a preset
// (sizes at the scale of m2, the default label), editing (a line's vertex
// order), deleting, the tools and their popup menus.
#include "geo/primitive_editor.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace CORVANE_TU {

// Stands in for the dialogs and the map. The fields ending in Ok and the chosen values are the
// answers a test sets beforehand; the counters and the last values passed in tell it afterwards
// what the editor asked for.
class FakeHost : public PrimitiveEditorHost {
public:
    // Rows count from 1, so this is the first preset, at index 0 of its table.
    int presetRow = 1;
    bool presetOk = true;
    bool userOk = true;
    bool noteOk = true;
    int pointType = 0;
    bool pointOk = true;
    QString note;
    int zoom = 14;
    LonLatPoint centre;
    int userStyleType = 0;
    int presetAsked = 0;
    int redraws = 0;
    int listRebuilds = 0;
    EditorMenu menu = EditorMenu::Main;
    int toolDown = -1;
    int mapToolsReleased = 0;
    std::optional<LonLatPoint> wentTo;
    QStringList notesShown;

    bool choosePreset(int type, int& row) override
    {
        // The asked type is kept even when the dialog is cancelled, so 0 means that it was never
        // opened.
        presetAsked = type;
        row = presetRow;
        return presetOk;
    }
    bool editUserStyle(int type) override
    {
        userStyleType = type;
        return userOk;
    }
    bool choosePointType(int& type) override
    {
        type = pointType;
        return pointOk;
    }
    QString noteText() override { return note; }
    void setNoteText(const QString& t) override { note = t; }
    bool showNote() override
    {
        // Records the text as the dialog would first show it, which lets a test see the default
        // label the editor put in.
        notesShown << note;
        return noteOk;
    }
    void redraw() override { ++redraws; }
    void figuresChanged() override { ++listRebuilds; }
    void setPopupMenu(EditorMenu m) override { menu = m; }
    void setToolDown(int tag) override { toolDown = tag; }
    void releaseMapTools() override { ++mapToolsReleased; }
    int curZoom() override { return zoom; }
    LonLatPoint mapCentre() override { return centre; }
    void goTo(const LonLatPoint& p) override { wentTo = p; }
};

class PrimitiveEditorTest : public ::testing::Test {
protected:
    PrimitiveEditorTest() : editor(draft, presets)
    {
        // The style has to be in place before writeUserPresets copies it into the user rows at the
        // end of this constructor.
        draft.drawStyle = startDrawStyle();
        // The host is attached here and not through the constructor, so it must be set before any
        // click is sent.
        editor.host = &host;
        preset_primitiv& road = presets.linePresets[0];
        road.code = 0x16;
        road.nameRu = QStringLiteral("Тропа");
        // After the two colours come the width 10, the dash 2, the hatch 0 and the font size 12.
        // The tests look for these numbers in the finished figure.
        road.style = {0, 10, 20, 30, 0, 40, 50, 60, 10, 2, 0, 12};
        preset_primitiv& lake = presets.areaPresets[0];
        lake.code = 0x3C;
        lake.nameRu = QStringLiteral("Озеро");
        lake.style = {0, 1, 2, 3, 0, 4, 5, 6, 1, 0, 53, 12};
        writeUserPresets(draft.drawStyle, presets);
    }
    // Chooses the line tool and adds vertices one degree apart straight to the draft, without map
    // clicks. It appends, so points left from an unfinished figure stay in front.
    void drawLine(int vertices)
    {
        editor.toolClick(kToolLine, true);
        for (int i = 0; i < vertices; ++i)
            draft.figurePoints.push_back(LonLatPoint{30.0 + i, 50.0});
    }

    // The order matters: the editor is built from the draft and the presets, so they are declared
    // before it and destroyed after it.
    EditorDraft draft;
    VectorStyles presets;
    FakeHost host;
    PrimitiveEditor editor;
};

TEST_F(PrimitiveEditorTest, AFinishedLineStoresItsTemplateAtTheScaleOfM2HeldAt65535)
{
    const struct {
        int zoom;
        quint16 width;
        quint16 font;
    } rows[] = {{14, 10240, 12288}, {24, 10, 12}, {25, 10, 12}, {1, 65535, 65535}};
    for (const auto& r : rows) {
        // Each row needs an empty list, since the checks read figure 0.
        draft.figures.clear();
        host.zoom = r.zoom;
        drawLine(2);
        ASSERT_TRUE(editor.itEndFigureClick()) << r.zoom;
        ASSERT_EQ(draft.figures.size(), 1u);
        const Primitive& f = draft.figures[0];
        EXPECT_EQ(f.contour_width, r.width) << "zoom " << r.zoom;
        EXPECT_EQ(f.font_size, r.font) << "zoom " << r.zoom;
        EXPECT_EQ(f.object_type, 2);
        EXPECT_EQ(f.m1, 14);
        EXPECT_EQ(f.m2, 24);
        EXPECT_EQ(f.code, 0x16);
        EXPECT_EQ(f.contour, (PrimitiveColour{10, 20, 30, 0}));
        EXPECT_EQ(f.fill, (PrimitiveColour{40, 50, 60, 0}));
        EXPECT_EQ(f.contour_dash, 2);
        EXPECT_TRUE(draft.figurePoints.empty());
    }
}

TEST_F(PrimitiveEditorTest, AnEmptyNoteGivesThePresetsRussianNameAndIsEmptiedAfterwards)
{
    drawLine(3);
    ASSERT_TRUE(editor.itEndFigureClick());
    EXPECT_EQ(host.notesShown, QStringList{QStringLiteral("Тропа")});
    EXPECT_EQ(draft.figures[0].comment, QStringLiteral("Тропа"));
    // The note is emptied after finishing, or the next figure would take over this label instead
    // of its own preset's name.
    EXPECT_TRUE(host.note.isEmpty());
    EXPECT_EQ(host.listRebuilds, 1);
    // A typed note stays.
    host.note = QStringLiteral("Моя тропа");
    drawLine(2);
    ASSERT_TRUE(editor.itEndFigureClick());
    EXPECT_EQ(draft.figures[1].comment, QStringLiteral("Моя тропа"));
}

TEST_F(PrimitiveEditorTest, CancelledDialogsAndTooFewVerticesKeepTheFigure)
{
    drawLine(1);
    EXPECT_FALSE(editor.itEndFigureClick());
    // The count of vertices is checked before any dialog opens, so the user is not asked for a
    // style that cannot be used.
    EXPECT_EQ(host.presetAsked, 0) << "no dialog for one vertex";
    draft.figurePoints.push_back({31, 50});
    host.presetOk = false;
    EXPECT_FALSE(editor.itEndFigureClick());
    host.presetOk = true;
    host.noteOk = false;
    EXPECT_FALSE(editor.itEndFigureClick());
    EXPECT_TRUE(draft.figures.empty());
    // Neither cancelled dialog may cost the user the drawn points: both are still there and
    // nothing was stored.
    EXPECT_EQ(draft.figurePoints.size(), 2u);
    // The user row asks for the user's style, of type 1 for lines.
    host.noteOk = true;
    // The constant is an index from 0 while the dialog's rows count from 1, hence the 1 added.
    host.presetRow = kUserLinePreset + 1;
    host.userOk = false;
    EXPECT_FALSE(editor.itEndFigureClick());
    EXPECT_EQ(host.userStyleType, 1);
    host.userOk = true;
    ASSERT_TRUE(editor.itEndFigureClick());
    EXPECT_EQ(draft.figures[0].code, kUserLineCode);
    // The colour comes from the starting draw style, which the fixture wrote into the user row.
    EXPECT_EQ(draft.figures[0].contour, (PrimitiveColour{0, 255, 0, 130}));
}

TEST_F(PrimitiveEditorTest, TwoVerticesDrawnAsALineBecomeAPolygonOnlyWithAThird)
{
    drawLine(2);
    editor.toolClick(kToolPolygon, true);
    EXPECT_EQ(draft.figurePoints.size(), 2u) << "changing tools keeps the figure";
    EXPECT_FALSE(editor.itEndFigureClick());
    // Two points would do for a line, so this shows that the limit follows the tool chosen last,
    // not the one the points were drawn with.
    EXPECT_EQ(host.presetAsked, 0);
    draft.figurePoints.push_back({31, 51});
    ASSERT_TRUE(editor.itEndFigureClick());
    // The dialog is asked for type 3, so the row is looked up among the area presets, and the fill
    // 53 and the name come from the first of them.
    EXPECT_EQ(host.presetAsked, 3);
    EXPECT_EQ(draft.figures[0].object_type, 3);
    EXPECT_EQ(draft.figures[0].paint_hatch, 53);
    EXPECT_EQ(draft.figures[0].comment, QStringLiteral("Озеро"));
}

TEST_F(PrimitiveEditorTest, ToolsSetTheirPopupMenus)
{
    const struct {
        int tag;
        EditorMenu menu;
    } rows[] = {{kToolPoint, EditorMenu::Main}, {kToolLine, EditorMenu::Graph},
                {kToolPolygon, EditorMenu::Graph}, {kToolSelect, EditorMenu::Object}};
    for (const auto& r : rows) {
        editor.toolClick(r.tag, true);
        EXPECT_EQ(host.menu, r.menu) << r.tag;
        EXPECT_EQ(draft.figureMode, r.tag);
        EXPECT_EQ(host.toolDown, r.tag);
        // Clicking it again releases it.
        editor.toolClick(r.tag, false);
        EXPECT_EQ(host.menu, EditorMenu::Main) << r.tag;
        EXPECT_EQ(draft.figureMode, kToolNone);
        EXPECT_EQ(host.toolDown, kToolNone);
    }
    // Four tools, each pressed and released, make 8 calls, so releasing a tool counts as well.
    EXPECT_EQ(host.mapToolsReleased, 8) << "every tool click releases the map's tools";
}

TEST_F(PrimitiveEditorTest, AMapToolReleasesTheEditorAndDropsTheFigureAndSelection)
{
    drawLine(2);
    // A real figure is added first, so that the selection of row 0 is a valid one before it is
    // dropped.
    draft.figures.push_back(Primitive{});
    draft.selectedFigure = 0;
    MeasureEditor& fromMap = editor;
    // Called through the base class, so the editor has to override it and not merely have a method
    // of that name.
    fromMap.up_all_buttons_obj();
    EXPECT_EQ(draft.figureMode, kToolNone);
    EXPECT_TRUE(draft.figurePoints.empty());
    EXPECT_EQ(draft.selectedFigure, -1);
    EXPECT_EQ(host.menu, EditorMenu::Main);
    // If the editor released the map's tools in answer to a map tool, the count would be 2, and
    // the tool just chosen would be let go again.
    EXPECT_EQ(host.mapToolsReleased, 1) << "only the tool click released them";
}

// The comment "old" lets a test see the label travel from the figure into the note.
Primitive lineThrough(std::initializer_list<LonLatPoint> pts)
{
    Primitive p;
    p.object_type = 2;
    p.vertices = pts;
    p.comment = QStringLiteral("old");
    return p;
}

TEST_F(PrimitiveEditorTest, EditingALineReversesItWhenItsFirstVertexIsNearerTheMapsPoint)
{
    const struct {
        LonLatPoint centre;
        bool reversed;
    } rows[] = {{{30.0, 50.0}, true}, {{32.0, 50.0}, false}, {{31.0, 50.0}, false}};
    for (const auto& r : rows) {
        draft.figures = {lineThrough({{30.0, 50.0}, {30.5, 50.0}, {32.0, 50.0}})};
        draft.selectedFigure = 0;
        // The points of the round before would otherwise still lie in the draft.
        draft.figurePoints.clear();
        host.centre = r.centre;
        editor.itEditItemClick();
        ASSERT_EQ(draft.figurePoints.size(), 3u);
        EXPECT_EQ(draft.figurePoints.front().lon, r.reversed ? 32.0 : 30.0) << r.centre.lon;
        EXPECT_TRUE(draft.figures.empty()) << "the edited primitive is taken out";
        EXPECT_EQ(draft.figureMode, kToolLine);
        EXPECT_EQ(host.menu, EditorMenu::Graph);
        EXPECT_EQ(host.note, QStringLiteral("old"));
    }
    // A polygon is never reversed and goes to the polygon tool.
    Primitive poly = lineThrough({{30.0, 50.0}, {30.5, 50.0}, {32.0, 50.0}});
    poly.object_type = 3;
    draft.figures = {poly};
    draft.selectedFigure = 0;
    // The same centre that turned the line above, so only the type makes the difference.
    host.centre = {30.0, 50.0};
    editor.itEditItemClick();
    EXPECT_EQ(draft.figurePoints.front().lon, 30.0);
    EXPECT_EQ(draft.figureMode, kToolPolygon);
}

TEST_F(PrimitiveEditorTest, EditingAPointTakesTheNewTypeAndCancelChangesNothing)
{
    Primitive pt;
    pt.object_type = 1;
    pt.vertices = {{30, 50}};
    pt.paint_hatch = 3;
    pt.code = 3;
    pt.comment = QStringLiteral("A");
    draft.figures = {pt};
    draft.selectedFigure = 0;
    host.pointType = 9;
    host.noteOk = false;
    editor.itEditItemClick();
    // Type 9 was already chosen when the note was cancelled, so the new type may be written only
    // after both dialogs are accepted.
    EXPECT_EQ(draft.figures[0].paint_hatch, 3);
    host.noteOk = true;
    // Emptied so that the label "A" can only have come from the figure itself.
    host.note.clear();
    editor.itEditItemClick();
    EXPECT_EQ(draft.figures[0].paint_hatch, 9);
    EXPECT_EQ(draft.figures[0].code, 9);
    EXPECT_EQ(draft.figures[0].comment, QStringLiteral("A")) << "the note edit starts with its label";
    // Nothing selected: nothing happens.
    draft.selectedFigure = -1;
    host.pointType = 1;
    editor.itEditItemClick();
    EXPECT_EQ(draft.figures[0].paint_hatch, 9);
}

TEST_F(PrimitiveEditorTest, DeletingKeepsTheOthersInOrder)
{
    const auto named = [](const char* n) {
        Primitive p;
        p.object_type = 2;
        p.comment = QString::fromLatin1(n);
        return p;
    };
    draft.figures = {named("1"), named("2"), named("3"), named("4")};
    // The flags stand for the figures by position. Rows 0 and 2 go, and taking out the first must
    // not shift which one the second flag means.
    editor.deleteTicked({true, false, true, false});
    EXPECT_EQ(editor.listCaptions(), (QStringList{"2", "4"}));
    draft.figures = {named("1"), named("2"), named("3")};
    draft.selectedFigure = 1;
    editor.itDeleteItemClick();
    EXPECT_EQ(editor.listCaptions(), (QStringList{"1", "3"}));
    // The selection has to be cleared, as the index would now point at the figure that moved up.
    // The second click relies on this to do nothing.
    EXPECT_EQ(draft.selectedFigure, -1);
    editor.itDeleteItemClick();
    EXPECT_EQ(draft.figures.size(), 2u) << "no selection, nothing deleted";
}

TEST_F(PrimitiveEditorTest, TheListShowsTheLabelOrTheKind)
{
    Primitive a, b, c, d;
    a.object_type = 1;
    b.object_type = 2;
    c.object_type = 3;
    d.object_type = 2;
    d.comment = QStringLiteral("Дорога");
    // The first three have no comment and show their kind by object_type 1, 2 and 3; the fourth is
    // a line again, but its comment takes the place of the kind.
    draft.figures = {a, b, c, d};
    EXPECT_EQ(editor.listCaptions(), (QStringList{QStringLiteral("Точка"), QStringLiteral("Линия"),
                                                  QStringLiteral("Полигон"), QStringLiteral("Дорога")}));
}

TEST_F(PrimitiveEditorTest, GoingToARowSelectsItAndMovesTheMapToItsFirstVertex)
{
    draft.figures = {lineThrough({{30.0, 50.0}, {31.0, 50.0}}), lineThrough({{35.0, 55.0}, {36.0, 55.0}})};
    // Rows count from 0 here, unlike those of the preset dialog, and the call also switches to the
    // select tool.
    editor.btGoObjClick(1);
    EXPECT_EQ(draft.figureMode, kToolSelect);
    EXPECT_EQ(draft.selectedFigure, 1);
    ASSERT_TRUE(host.wentTo);
    EXPECT_EQ(host.wentTo->lon, 35.0);
    // Cleared so that the next check can tell a new move from the one just made.
    host.wentTo.reset();
    editor.btGoObjClick(-1);
    // Row -1 stands for no row: the selection is dropped and the map stays where it is.
    EXPECT_EQ(draft.selectedFigure, -1);
    EXPECT_FALSE(host.wentTo);
    // A list click selects only in select mode.
    editor.lvGrObjectsClick(0);
    EXPECT_EQ(draft.selectedFigure, 0);
    editor.toolClick(kToolLine, true);
    editor.lvGrObjectsClick(1);
    // Outside select mode a list click leaves nothing selected, even though row 1 exists.
    EXPECT_EQ(draft.selectedFigure, -1);
}

TEST(UserPresets, TheUserRowsCarryTheStyle)
{
    VectorStyles presets;
    DrawStyle s = startDrawStyle();
    // Set after the starting style was taken, so the area row must copy the style it is given to
    // pass.
    s.paint_hatch = 60;
    writeUserPresets(s, presets);
    const preset_primitiv& l = presets.linePresets[kUserLinePreset];
    const preset_primitiv& a = presets.areaPresets[kUserAreaPreset];
    // Code 47 marks the user's line and 84 the user's area. Both rows are filled from one style by
    // the same call.
    EXPECT_EQ(l.code, 47);
    EXPECT_EQ(a.code, 84);
    EXPECT_EQ(l.category, 8);
    EXPECT_EQ(l.nameEn, QStringLiteral("User"));
    EXPECT_EQ(a.nameRu, QStringLiteral("Пользовательский"));
    EXPECT_EQ(a.style.paint_hatch, 60);
    EXPECT_EQ(l.style.ccola, 130);
    EXPECT_EQ(l.style.ccolg, 255);
    EXPECT_EQ(l.style.contour_width, 14);
    EXPECT_EQ(l.style.zoom, 12) << "the font size";
}

}  // namespace
}  // namespace corvane
