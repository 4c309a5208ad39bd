/*
 * Joins the primitive editor to the map, its panel and the dialogs by acting as the host object
 * behind several interfaces. The constructor puts this object into the map's layers, dialogs,
 * hints and lamps, and the destructor takes it out again. Panel signals go to `editor`, which
 * reaches dialogs, redraws and the figure list through the host methods here. The draft and its
 * draw style live in the map's objects, so the dialogs and the editor work on one shared style.
 * Stored primitives come by another path: a reader delivers them by signal and they replace
 * `stored` as a whole.
 */
#include "app/primitives_wiring.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "data/data_module.h"
#include "geo/windows/editor_panel.h"
#include "geo/windows/tfmcomment.h"
#include "geo/windows/tfmgroupprimitives.h"
#include "geo/windows/tfmhatch.h"
#include "geo/windows/tfmnameprofile.h"
#include "geo/windows/tfmpoints.h"
#include "geo/windows/tfmpolygon.h"
#include "geo/windows/tfmpolyline.h"
#include "geo/windows/tfmusergraph.h"
#include "map/windows/map_controls.h"
#include "shell/app.h"
#include "shell/message_balloon.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

namespace corvane {

// App, form, map and data module are kept by reference and the monitor as a plain pointer, so they
// must outlive this object; the destructor still uses the map, the App and the monitor. The
// monitor may be null, and then the lamps are not joined.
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
    editor.host = this;
    grObjectsLayer.reader = &storedReader_;
    map_.map.layers.add(grObjectsLayer);
    map_.map.layers.add(primitivesLayer);
    map_.map.layers.add(tempFigureLayer);
    app_.seams.geo.primitives = this;
    map_.hints.parts.primitives = this;
    if (monitor_)
        monitor_->lamps.lamps.parts.figures = this;
    // The dialogs in place are kept before this object takes the slot. The other way round,
    // mapDialogs_ would point here, and chooseObject and openLink would call themselves without
    // end.
    mapDialogs_ = map_.objects.dialogs;
    map_.objects.dialogs = this;
    map_.measure.editor = &editor;
    buildPanel();
    groups_ = std::make_unique<PrimitiveGroupsEditor>(app_, app_.forms.fmGroupPrimitives.data(), *this);
    groups_->setConnections(&data_);
    storedReader_.setConnections(&data_);
    profilesStore_.setConnections(&data_);
    // With `this` as the context, the connection ends with this object, so a late outcome cannot
    // reach it after destruction. The primitives are replaced before the refresh, which would
    // otherwise draw the old set.
    connect(&storedReader_, &StoredPrimitivesReader::read, this, [this](const StoredPrimitivesRead& outcome) {
        if (!outcome.ok) {
            app_.Memo_Lines_Add(QStringLiteral("Примитивы активных групп не прочитаны: ") + outcome.error);
            return;
        }
        stored.replace(outcome.primitives);
        map_.map.refresh_screen();
    });
}

// Undoes the constructor's joins. Each shared slot is cleared or given back only if it still holds
// this object, so a part that has since put itself there keeps its place.
PrimitivesWiring::~PrimitivesWiring()
{
    // Measuring goes back to the map's own objects rather than to null, so it still has an editor
    // to work with.
    if (map_.measure.editor == &editor)
        map_.measure.editor = &map_.objects;
    if (map_.objects.dialogs == this)
        map_.objects.dialogs = mapDialogs_;
    // The menu set here may belong to the panel deleted below, so the controls must let go of it
    // first.
    if (MapControls* c = map_.controls())
        c->editorMenu = nullptr;
    if (app_.seams.geo.primitives == this)
        app_.seams.geo.primitives = nullptr;
    if (map_.hints.parts.primitives == this)
        map_.hints.parts.primitives = nullptr;
    if (monitor_ && monitor_->lamps.lamps.parts.figures == this)
        monitor_->lamps.lamps.parts.figures = nullptr;
    // The three layers are members of this object, so the map has to drop them before the members
    // are destroyed.
    map_.map.layers.remove(tempFigureLayer);
    map_.map.layers.remove(primitivesLayer);
    map_.map.layers.remove(grObjectsLayer);
    // The groups editor was given this object as its host. Ending it here, while the whole object
    // still exists, also puts it ahead of the reader and the profile store, which as later members
    // would otherwise go first.
    groups_.reset();
    // panel_ is a QPointer: if the panel has already been destroyed elsewhere it reads as null,
    // and deleting null does nothing.
    delete panel_.data();
}

// Creates the panel and routes its signals to the editor. Every connection has `this` as context,
// so none fires after this object is gone. The windows from app_.forms are tested for null first
// and skipped when not made.
void PrimitivesWiring::buildPanel()
{
    panel_ = new EditorPanel(&form_.editorPanel(), &form_);
    EditorPanel* p = panel_;
    // The tag is captured by value, so each button keeps its own tool number after the loop has
    // moved on.
    for (int tag : {kToolSelect, kToolPoint, kToolLine, kToolPolygon})
        connect(p->toolButton(tag), &QToolButton::clicked, this, [this, tag](bool down) { editor.toolClick(tag, down); });
    connect(p->itLastDelete, &QAction::triggered, this, [this] { editor.itLastDeleteClick(); });
    connect(p->itCancelFigure, &QAction::triggered, this, [this] { editor.itCancelFigureClick(); });
    connect(p->itEndFigure, &QAction::triggered, this, [this] { editor.itEndFigureClick(); });
    connect(p->itEditItem, &QAction::triggered, this, [this] { editor.itEditItemClick(); });
    connect(p->AdvGlowButton18, &QToolButton::clicked, this, [this] { editor.itEditItemClick(); });
    connect(p->itDeleteItem, &QAction::triggered, this, [this] { editor.itDeleteItemClick(); });
    connect(p->AdvGlowButton17, &QToolButton::clicked, this, [this] { editor.deleteTicked(panel_->ticks()); });
    connect(p->lvGrObjects, &QTreeWidget::itemClicked, this,
            [this] { editor.lvGrObjectsClick(panel_->selectedRow()); });
    connect(p->lvGrObjects, &QTreeWidget::itemDoubleClicked, this,
            [this] { editor.btGoObjClick(panel_->selectedRow()); });
    connect(p->btGoObj, &QToolButton::clicked, this, [this] { editor.btGoObjClick(panel_->selectedRow()); });
    connect(p->btGrOptions, &QToolButton::clicked, this, [this] { btGrOptionsClick(); });
    connect(p->paGrObjectsCaptionBtn, &QToolButton::clicked, this, [this] { paGrObjectsCaptionBtnClick(); });
    if (auto* w = app_.forms.fmUserGraph.data()) {
        w->host = this;
        w->setStore(&profilesStore_);
    }
    // Picking a hatch texture writes its name into the shared note field, from where it can be
    // read as the figure's text.
    if (auto* w = app_.forms.fmHatch.data())
        connect(w, &TfmHatch::textureChosen, this, [this](const QString& name) { setNoteText(name); });
    // toggled also fires when code changes the button's state, so btEditorClick runs for those
    // changes too, and not just for a user's click.
    connect(&form_.editorButton(), &QToolButton::toggled, this, [this](bool down) { btEditorClick(down); });
    // "Векторные" switched while the editor is open redraws the map: the
    // note follows the switch.
    connect(&map_.map, &MapRenderer::redrawStarted, this, [this] { showVectorNote(); });
}

// Works from the saved setting editorPanelOpen and not from the panel's real state, so
// btEditorClick must store the setting before calling this.
void PrimitivesWiring::showVectorNote()
{
    if (panel_)
        panel_->lbVectorOff->setVisible(app_.settings.editorPanelOpen && !app_.settings.showVectorMaps);
}

// Spreads the one user style outwards: first into the user rows of the preset tables, then into
// the dialogs that exist. reloadPresets ends with this call, so freshly read tables get the user's
// rows again.
void PrimitivesWiring::refresh_params_obj()
{
    const DrawStyle& s = map_.objects.editor.drawStyle;
    writeUserPresets(s, map_.map.vectorStyles);
    if (auto* w = app_.forms.fmPolyline.data())
        w->showLevels(s.m1, s.m2);
    if (auto* w = app_.forms.fmPolygon.data())
        w->showLevels(s.m1, s.m2);
    if (auto* w = app_.forms.fmUserGraph.data())
        w->showStyle(s);
}

// -- the user's style --

DrawStyle& PrimitivesWiring::drawStyle()
{
    return map_.objects.editor.drawStyle;
}

// Cancelling the Qt colour dialog gives an invalid colour; `colour` then keeps its old value.
bool PrimitivesWiring::chooseColour(QColor& colour)
{
    const QColor chosen = QColorDialog::getColor(colour, &form_);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

bool PrimitivesWiring::chooseFill(int& fill)
{
    auto* w = app_.forms.fmHatch.data();
    if (!w)
        return false;
    const DrawStyle& s = drawStyle();
    w->setColours(primitiveColour(s.contour), primitiveColour(s.fill));
    if (w->exec() != QDialog::Accepted)
        return false;
    bool ok = false;
    // The style comes as text. If it is not a whole number, toInt puts 0 into `fill` and false is
    // returned, so a caller must not use `fill` after a false.
    fill = w->edStyle->text().toInt(&ok);
    return ok;
}

bool PrimitivesWiring::chooseProfileName(QString& name)
{
    auto* w = app_.forms.fmNameProfile.data();
    if (!w || w->exec() != QDialog::Accepted)
        return false;
    // An empty name counts as no choice, but `name` has already been overwritten by then.
    name = w->edName->text();
    return !name.isEmpty();
}

bool PrimitivesWiring::confirm(const QString& title, const QString& text)
{
    return MessageBalloon::confirmed(app_.balloon.ask(title, text, BalloonKind::Confirmation, BalloonButtons::YesNo));
}

void PrimitivesWiring::profileError(const QString& text)
{
    app_.balloon.ask(QStringLiteral("Ошибка"), text, BalloonKind::Error, BalloonButtons::Ok);
}

// Gives a copy of the selected figure's kind and points, so the caller holds nothing of the draft.
// An index below 0 or past the last figure, for example 3 with three figures, gives nullopt.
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

// -- the editor's host --

bool PrimitivesWiring::choosePreset(int objectType, int& row)
{
    // Type 2 gets the polyline dialog and the line presets, and any other type the polygon dialog
    // and the area presets. The casts bring both branches of the conditional to one common type.
    PresetDialog* w = objectType == 2 ? static_cast<PresetDialog*>(app_.forms.fmPolyline.data())
                                      : static_cast<PresetDialog*>(app_.forms.fmPolygon.data());
    if (!w)
        return false;
    const VectorStyles& v = map_.map.vectorStyles;
    if (objectType == 2)
        w->fill(v.linePresets);
    else
        w->fill(v.areaPresets);
    const DrawStyle& s = map_.objects.editor.drawStyle;
    w->showLevels(s.m1, s.m2);
    // The dialog lives on between calls, so the handler of the previous call is removed first.
    // Otherwise each opening would add one more and a single change of level would run them all.
    QObject::disconnect(w, &PresetDialog::levelsChanged, this, nullptr);
    // Levels take effect at once in the shared style, even if the dialog is then cancelled. They
    // are narrowed to 8 bits, so the dialog has to stay within 0 to 255; 256 would become 0.
    connect(w, &PresetDialog::levelsChanged, this, [this](int m1, int m2) {
        map_.objects.editor.drawStyle.m1 = quint8(m1);
        map_.objects.editor.drawStyle.m2 = quint8(m2);
        refresh_params_obj();
    });
    if (w->exec() != QDialog::Accepted)
        return false;
    row = w->chosenRow();
    // Row 0 and negative rows count as no choice, even though the dialog was accepted and `row`
    // has been written.
    return row > 0;
}

bool PrimitivesWiring::editUserStyle(int profileType)
{
    auto* w = app_.forms.fmUserGraph.data();
    if (!w)
        return false;
    w->setProfileType(profileType);
    return w->exec() == QDialog::Accepted;
}

// Besides returning the row as the type, this puts the symbol's caption into the note field, which
// choosePointSymbol relies on. The test for a negative row also keeps currentItem() from being
// null below.
bool PrimitivesWiring::choosePointType(int& type)
{
    auto* w = app_.forms.fmPoints.data();
    if (!w || w->exec() != QDialog::Accepted || w->lbStyle->currentRow() < 0)
        return false;
    type = w->lbStyle->currentRow();
    setNoteText(w->lbStyle->currentItem()->text());
    return true;
}

// The note has no variable of its own: it is the text of the comment dialog's field. Without that
// dialog it reads as empty, and setNoteText does nothing.
QString PrimitivesWiring::noteText()
{
    auto* w = app_.forms.fmComment.data();
    return w ? w->edComment->text() : QString();
}

void PrimitivesWiring::setNoteText(const QString& text)
{
    if (auto* w = app_.forms.fmComment.data())
        w->edComment->setText(text);
}

bool PrimitivesWiring::showNote()
{
    auto* w = app_.forms.fmComment.data();
    return w && w->exec() == QDialog::Accepted;
}

void PrimitivesWiring::redraw()
{
    map_.map.refresh_screen();
}

void PrimitivesWiring::figuresChanged()
{
    refresh_lvGrObjects();
}

void PrimitivesWiring::figureSelected(int index)
{
    if (panel_)
        panel_->selectRow(index);
}

void PrimitivesWiring::setPopupMenu(EditorMenu menu)
{
    MapControls* c = map_.controls();
    if (!c || !panel_)
        return;
    switch (menu) {
    // The main menu is expressed as no editor menu at all.
    case EditorMenu::Main: c->editorMenu = nullptr; break;
    case EditorMenu::Object: c->editorMenu = panel_->pmObject; break;
    case EditorMenu::Graph: c->editorMenu = panel_->pmGraph; break;
    }
}

void PrimitivesWiring::setToolDown(int tag)
{
    if (panel_)
        panel_->setToolDown(tag);
}

// The three flags are cleared before the controls and the route view are told, so that both find
// the final state when they look. The redraw comes last.
void PrimitivesWiring::releaseMapTools()
{
    MapMouse& m = map_.mouse;
    m.ruler = false;
    m.area = false;
    m.routeDrawing = false;
    if (MapControls* c = map_.controls())
        c->syncNavigation();
    if (RouteDraftView* route = map_.objects.route.view)
        route->routeToolChanged();
    map_.map.refresh_screen();
}

int PrimitivesWiring::curZoom()
{
    return map_.map.curZoom;
}

LonLatPoint PrimitivesWiring::mapCentre()
{
    return LonLatPoint{map_.map.curLon, map_.map.curLat};
}

void PrimitivesWiring::goTo(const LonLatPoint& p)
{
    map_.map.curLon = p.lon;
    map_.map.curLat = p.lat;
    map_.map.refresh_screen();
}

// -- the mouse's editor steps --

bool PrimitivesWiring::choosePointSymbol(int& index, QString& text)
{
    // This must come before noteText(), because it is what writes the chosen symbol's caption into
    // the note. On a cancel `index` and `text` stay as they were.
    if (!choosePointType(index))
        return false;
    text = noteText();
    return true;
}

// Lends the shared note field to one point's text: loads it, shows the dialog and reads the result
// back before the field is emptied. On a cancel `text` is unchanged.
bool PrimitivesWiring::editComment(QString& text)
{
    setNoteText(text);
    const bool accepted = showNote();
    if (accepted)
        text = noteText();
    // The note is shared with the line and polygon finish, which offers its
    // preset's name only to an empty note: a point's name left there would
    // be offered to the next figure.
    setNoteText(QString());
    return accepted;
}

bool PrimitivesWiring::chooseObject(const QStringList& items, int& index)
{
    return mapDialogs_ && mapDialogs_->chooseObject(items, index);
}

void PrimitivesWiring::openLink(const QString& link)
{
    if (mapDialogs_)
        mapDialogs_->openLink(link);
}

// -- the panel --

void PrimitivesWiring::btEditorClick(bool down)
{
    QWidget* pa = &form_.editorPanel();
    // Without the right the panel is closed and nothing else happens; the settings stay as they
    // were and are not saved.
    if (down && app_.seams.shell.rightDenied(RightGraphicEditor)) {
        form_.setPanelOpen(pa, false);
        return;
    }
    app_.settings.editorPanelOpen = down;
    // The finished figures are drawn only with "Векторные" on: the editor
    // says so when it opens without it.
    showVectorNote();
    if (!down)
        map_.map.refresh_main_screen();
    app_.settings.editorPanelRestore = down;
    // Runs on opening as well as on closing, so the editor starts and ends with its tools
    // released. Saving comes last, when both panel settings hold the new state.
    editor.up_all_buttons_obj(std::nullopt);
    app_.seams.shell.save_params();
}

void PrimitivesWiring::btGrOptionsClick()
{
    // exec() returns when the dialog closes. The stored layer is read again whatever the result,
    // and also when there is no dialog.
    if (TfmGroupPrimitives* w = groups_->dialog())
        w->exec();
    reloadStored();
}

void PrimitivesWiring::reloadPresets(bool translucent)
{
    QString error;
    // A failed read is logged and does not stop the method: the user rows are still written into
    // the tables as they then stand.
    if (!map_.map.vectorStyles.refresh_color_primitives(translucent, &error))
        app_.Memo_Lines_Add(error);
    refresh_params_obj();
}

EditorDraft& PrimitivesWiring::draft()
{
    return map_.objects.editor;
}

void PrimitivesWiring::groupsChanged()
{
    reloadStored();
}

void PrimitivesWiring::resetMap()
{
    map_.map.clear_image();
    map_.map.refresh_screen();
}

void PrimitivesWiring::paGrObjectsCaptionBtnClick()
{
    QWidget* pa = &form_.editorPanel();
    form_.pinPanel(pa, !form_.isPanelPinned(pa));
    // The button takes its state from the form after the change, so it shows what the form really
    // holds.
    if (panel_)
        panel_->paGrObjectsCaptionBtn->setChecked(form_.isPanelPinned(pa));
    resetMap();
}

void PrimitivesWiring::lock_paGrObjects()
{
    QWidget* pa = &form_.editorPanel();
    // A panel already open and pinned is left alone, so repeated calls do not clear the map image
    // each time.
    if (form_.isPanelOpen(pa) && form_.isPanelPinned(pa))
        return;
    form_.setPanelOpen(pa, true);
    form_.pinPanel(pa, true);
    if (panel_)
        panel_->paGrObjectsCaptionBtn->setChecked(true);
    resetMap();
}

// types[i] is the type of figures[i]; the captions handed over with it must follow the same order,
// since the panel's row numbers go back to the editor as they are.
void PrimitivesWiring::refresh_lvGrObjects()
{
    if (!panel_)
        return;
    std::vector<int> types;
    for (const Primitive& f : map_.objects.editor.figures)
        types.push_back(f.object_type);
    panel_->setRows(editor.listCaptions(), types);
}

void PrimitivesWiring::reloadStored()
{
    storedReader_.reload();
}

// Takes the monitor by reference, so objects made this way have one; the constructor itself also
// accepts null.
std::unique_ptr<PrimitivesWiring> wirePrimitives(App& app, TForm1& form, MapWiring& map,
                                                 MonitorWiring& monitor, DataModule& data)
{
    return std::make_unique<PrimitivesWiring>(app, form, map, &monitor, data);
}

}  // namespace corvane
