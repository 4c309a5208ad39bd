/*
 * Joins the raster tools panel to the map, for two jobs: gluing an area of the map into picture
 * files, and cutting the user's own rasters from a chosen folder into tiles. The glue area's
 * corners and its tick box live in the map's mouse state; edits and buttons write there and the
 * panel is filled back from it. A click gathers the panel's settings into a request or an options
 * struct and hands it to the gluer or to the rasters, which report back through GlueSide or
 * through this object's own callbacks. Both jobs can let window messages run, so the panel may
 * vanish midway and is tested before most uses.
 */
#include "app/map_wiring_rasters.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "app/map_wiring.h"
#include "map/windows/raster_cut_events.h"
#include "map/windows/rasters_panel.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/numtext.h"
#include "shell/windows/tfmselectpath.h"
#include "shell/windows/tform1.h"

namespace corvane {

namespace {

// A corner that is not set shows as an empty edit instead of its marker number; editValue turns
// the empty edit back into the marker.
QString editText(double v) { return v == kCornerNotSet ? QString() : NumText(v); }

// The reverse of editText: " 55 " gives 55, while an empty edit or a half-typed "-" gives
// kCornerNotSet, so a corner being typed counts as not set and not as zero.
double editValue(const QLineEdit* e)
{
    bool ok = false;
    const double v = parseDouble(e->text().trimmed(), &ok);
    return ok ? v : kCornerNotSet;
}

}  // namespace

RastersWiring::RastersWiring(App& app, MapWiring& map, TForm1& form1, QString root)
    : app_(app),
      map_(map),
      form1_(&form1),
      root_(std::move(root)),
      rasters_(map.map),
      gluer_(map.map, app.settings, root_),
      outlinesLayer_(rasters_.outlines(), map.map, app.settings),
      cutEvents_(rasters_, app.session.closing, panel_)
{
    // The panel is a child of the frame's rasters panel, so Qt may delete it before this object
    // goes; that is why it is reached through a guarded pointer.
    panel_ = new RastersPanel(&form1.rastersPanel());
    map_.map.layers.add(outlinesLayer_);
    // From here the mouse can reach this object to fill the four corner edits and the tick box;
    // the destructor takes the registration back.
    map_.mouse.parts.pickEdits[kGluePick] = this;
    wirePanel();
    wireCutPage();
}

// Running work is told to stop first, then the map and the mouse let go of this object, and the
// panel goes last. The members are still alive while the panel is deleted, and its deletion ends
// the connections whose lambdas hold this object.
RastersWiring::~RastersWiring()
{
    glueBreak = true;
    if (RasterCutter* run = rasters_.running())
        run->setState(RasterRunState::Break);
    // Cleared only if the slot still points here, so that another object registered in the
    // meantime keeps its place.
    if (map_.mouse.parts.pickEdits[kGluePick] == this)
        map_.mouse.parts.pickEdits[kGluePick] = nullptr;
    // The layer is a member of this object, so it has to leave the map's list before it is
    // destroyed.
    map_.map.layers.remove(outlinesLayer_);
    delete panel_.data();
}

// The connections use the panel as their context object, so they end with it and no lambda runs
// for a panel that is gone.
void RastersWiring::wirePanel()
{
    RastersPanel* p = panel_;
    MapMouse& mouse = map_.mouse;
    // The tick box and the mouse's glue box are one state; ticking it
    // releases the navigation buttons and the other area tools.
    QObject::connect(p->chSelect, &QCheckBox::clicked, p, [&mouse](bool on) {
        mouse.setSelectBox(kGluePick, on);
    });
    QObject::connect(p->TeButton3, &QPushButton::clicked, p, [this, &mouse] {
        mouse.corner1[kGluePick] = {map_.map.curLon, map_.map.curLat};
        showCorners();
        map_.map.refresh_screen();
    });
    QObject::connect(p->TeButton4, &QPushButton::clicked, p, [this, &mouse] {
        mouse.corner2[kGluePick] = {map_.map.curLon, map_.map.curLat};
        showCorners();
        map_.map.refresh_screen();
    });
    QObject::connect(p->btDelPoints, &QPushButton::clicked, p, [this, &mouse] {
        mouse.corner1[kGluePick] = LonLat{};
        mouse.corner2[kGluePick] = LonLat{};
        showCorners();
        map_.map.refresh_screen();
    });
    // textEdited is emitted for typing only, not for setText, so filling the edits from the
    // corners does not come back here as a change.
    for (QLineEdit* e : {p->edPlat1, p->edPlon1, p->edPlat2, p->edPlon2})
        QObject::connect(e, &QLineEdit::textEdited, p, [this] { edPlat1Change(); });
    QObject::connect(p->TeButton22, &QPushButton::clicked, p, [this] { TeButton22Click(); });
    QObject::connect(p->btStop, &QPushButton::clicked, p, [this] { glueBreak = true; });

    // The pin button (paGlueCaptionBtnClick); closing the panel unpins it,
    // so the button follows the panel whenever it is shown.
    QObject::connect(p->paGlueCaptionBtn, &QToolButton::clicked, p, [this] {
        if (!form1_)
            return;
        QWidget* glue = &form1_->rastersPanel();
        form1_->pinPanel(glue, !form1_->isPanelPinned(glue));
        showPinned();
        map_.map.refresh_screen();
    });
    QObject::connect(p, &RastersPanel::shown, p, [this] { showPinned(); });
}

// The button is set from the frame's own pinned state, not from the click that may have toggled
// it, so the two agree even if the pin was changed elsewhere.
void RastersWiring::showPinned()
{
    if (!panel_ || !form1_)
        return;
    const QSignalBlocker block(panel_->paGlueCaptionBtn);
    panel_->paGlueCaptionBtn->setChecked(form1_->isPanelPinned(&form1_->rastersPanel()));
}

void RastersWiring::wireCutPage()
{
    RastersPanel* p = panel_;
    QObject::connect(p->btBrowseMaps, &QPushButton::clicked, p, [this] { chooseFolder(); });
    // The lambda is local to this method, so each connection below keeps its own copy of it;
    // capturing it by reference would leave the slots with a dead object.
    auto setAll = [this](RastersPanel::Tick how) {
        panel_->tickLines(how);
        refreshOutlines();
    };
    QObject::connect(p->btSelectAllRastrs, &QPushButton::clicked, p,
                     [setAll] { setAll(RastersPanel::Tick::All); });
    QObject::connect(p->btUnSelectAllRastrs, &QPushButton::clicked, p,
                     [setAll] { setAll(RastersPanel::Tick::None); });
    QObject::connect(p->btInverseAllRastrs, &QPushButton::clicked, p,
                     [setAll] { setAll(RastersPanel::Tick::Invert); });
    QObject::connect(p->btLookRastr, &QPushButton::clicked, p, [this] { look_rastr(); });
    QObject::connect(p->lvRastrs, &QTreeWidget::itemDoubleClicked, p, [this] { look_rastr(); });
    QObject::connect(p->lvRastrs, &QTreeWidget::itemSelectionChanged, p,
                     [this] { refreshOutlines(); });
    QObject::connect(p->lvRastrs, &QTreeWidget::itemChanged, p, [this] { refreshOutlines(); });
    QObject::connect(p->chRastrs, &QCheckBox::clicked, p, [this] { refreshOutlines(); });
    QObject::connect(p->btCalcAll, &QPushButton::clicked, p, [this] { btCalcAllClick(); });
    // The run is looked up at each click, since it may have ended since the last one; the button's
    // look then follows the state that the run really took.
    QObject::connect(p->btPauseRastrs, &QPushButton::clicked, p, [this] {
        RasterCutter* run = rasters_.running();
        if (!run)
            return;
        run->togglePause();
        panel_->showCutPaused(run->state() == RasterRunState::Paused);
    });
    QObject::connect(p->btBreakRastrs, &QPushButton::clicked, p, [this] {
        if (RasterCutter* run = rasters_.running())
            run->setState(RasterRunState::Break);
    });
    QObject::connect(p, &RastersPanel::imColorAlphaClicked, p, [this] {
        // The colour can be chosen only while both the second transparency mode and the user's own
        // colour are selected; otherwise the click does nothing.
        if (!panel_->rb2Rastrs->isChecked() || !panel_->rbUserAlpha->isChecked())
            return;
        const QColor c = QColorDialog::getColor(QColor::fromRgb(rasterKeyColour_), form1_);
        // A cancelled dialog returns an invalid colour, and the old key colour stays.
        if (!c.isValid())
            return;
        setRasterKeyColour(c.rgb());
    });
}

void RastersWiring::setRasterKeyColour(QRgb colour)
{
    // The key is kept opaque whatever alpha comes in: 0x80102030 is stored as 0xFF102030.
    rasterKeyColour_ = qRgba(qRed(colour), qGreen(colour), qBlue(colour), 255);
    refresh_user_color_alpha();
}

void RastersWiring::refresh_user_color_alpha()
{
    if (panel_)
        panel_->refresh_user_color_alpha(rasterKeyColour_);
}

RastersPanel* RastersWiring::panel() const { return panel_; }

// -- the glue area --

void RastersWiring::setPickEdits(const QString& lat1, const QString& lon1, const QString& lat2,
                                 const QString& lon2)
{
    if (!panel_)
        return;
    // All four edits are blocked before the first is written, so no listener sees a mix of old and
    // new corners.
    const QSignalBlocker b1(panel_->edPlat1), b2(panel_->edPlon1), b3(panel_->edPlat2),
        b4(panel_->edPlon2);
    panel_->edPlat1->setText(lat1);
    panel_->edPlon1->setText(lon1);
    panel_->edPlat2->setText(lat2);
    panel_->edPlon2->setText(lon2);
}

void RastersWiring::selectBoxChanged()
{
    if (!panel_)
        return;
    const QSignalBlocker block(panel_->chSelect);
    panel_->chSelect->setChecked(map_.mouse.selectBox[kGluePick]);
}

// Copies the mouse's corners into the edits, latitude before longitude, although LonLat holds the
// longitude first. Code that changes the corners from a button calls this before the redraw.
void RastersWiring::showCorners()
{
    const LonLat a = map_.mouse.corner1[kGluePick];
    const LonLat b = map_.mouse.corner2[kGluePick];
    setPickEdits(editText(a.lat), editText(a.lon), editText(b.lat), editText(b.lon));
}

// All four edits are read again on each keystroke, whichever of them changed. The edits are not
// written back through showCorners, which would reformat the text under the user's cursor.
void RastersWiring::edPlat1Change()
{
    MapMouse& mouse = map_.mouse;
    mouse.corner1[kGluePick] = {editValue(panel_->edPlon1), editValue(panel_->edPlat1)};
    mouse.corner2[kGluePick] = {editValue(panel_->edPlon2), editValue(panel_->edPlat2)};
    map_.map.refresh_screen();
}

// Makes sure the panel is open and pinned before a tool uses it. Opening comes before pinning
// because closing a panel unpins it; the map is redrawn even if nothing had to change.
void RastersWiring::lock_rastrs()
{
    if (!form1_)
        return;
    QWidget* glue = &form1_->rastersPanel();
    if (!form1_->isPanelOpen(glue) || !form1_->isPanelPinned(glue)) {
        form1_->setPanelOpen(glue, true);
        form1_->pinPanel(glue, true);
        showPinned();
    }
    map_.map.refresh_screen();
}

// The window side of one glue run: the gluer asks and reports through it, and it passes that on to
// the panel, the frame, the balloon and the status log. It is made on the stack for one click and
// owns nothing.
class RastersWiring::GlueSide final : public GlueWindow {
public:
    explicit GlueSide(RastersWiring& w) : w_(w), panel_(w.panel_) {}

    void showTool() override { w_.lock_rastrs(); }
    void tooLarge() override
    {
        w_.app_.balloon.show(QStringLiteral("Изображение слишком велико для памяти. Включите \"")
                                 + w_.panel_->chFrag->text() + QStringLiteral("\"."),
                             BalloonKind::Warning, BalloonButtons::Ok);
    }
    bool confirmed(const QString& question) override
    {
        return MessageBalloon::confirmed(w_.app_.balloon.ask(
            restr(511), question, BalloonKind::Confirmation, BalloonButtons::YesNo));
    }
    QString chooseFile(const QString& folder) override
    {
        // A saveDialog function, when set, answers in place of the system's file dialog and gets
        // the same folder.
        const QString chosen =
            w_.saveDialog ? w_.saveDialog(folder)
                          : QFileDialog::getSaveFileName(
                                w_.form1_, QStringLiteral("Сохранить как..."), folder,
                                QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
        // The panel may be gone by the time the file dialog closes; the answer is then empty, the
        // same as for a cancelled dialog.
        return panel_ ? chosen : QString();
    }
    void begin(int parts) override
    {
        // A stop pressed during or after an earlier run must not end this one, so the flag is
        // cleared at each start.
        w_.glueBreak = false;
        panel_->showGlueStarted(parts);
        if (Frame* f = app_.frame())
            f->invisible(true);
    }
    // The frame's progress counts the tiles of the part; the panel's bar
    // counts the parts; "Стоп", the panel going or the program closing
    // stops the run after the part.
    void tilePercent(int percent) override
    {
        if (Frame* f = app_.frame())
            f->setProgress(percent);
    }
    void partSaved(int k) override
    {
        if (panel_)
            panel_->showGluePart(k);
    }
    bool goOn() override { return panel_ && !w_.glueBreak && !app_.session.closing; }
    // Undoes the invisible(true) of begin; it does not depend on the panel, so the frame is
    // restored even if the panel went during the run.
    void finished() override
    {
        if (Frame* f = app_.frame())
            f->invisible(false);
    }
    void statusLine(const QString& line) override { app_.statusLog.Memo_Lines_Add(line); }
    void failed(const QString& error) override
    {
        app_.statusLog.Memo_Lines_Add(error);
        app_.balloon.show(error, BalloonKind::Error, BalloonButtons::Ok);
    }
    void end() override
    {
        if (!panel_)
            return;
        panel_->showGlueEnded();
    }

private:
    // The panel may go while window messages run: it is reached through
    // a guard.
    RastersWiring& w_;
    // Initialised from w_, which must therefore stay declared above it: members are initialised in
    // the order of their declaration.
    App& app_ = w_.app_;
    QPointer<RastersPanel> panel_;
};

// Takes a snapshot of the corners, zoom and ticks into the request, so that later changes on the
// panel or the map do not alter it. Nothing starts while rasters are being cut.
void RastersWiring::TeButton22Click()
{
    if (cutting() || !panel_)
        return;
    GlueRequest r;
    r.corner1 = map_.mouse.corner1[kGluePick];
    r.corner2 = map_.mouse.corner2[kGluePick];
    // The zoom of the picture is the view's at the click; it is passed
    // along, never read again.
    r.zoom = map_.map.curZoom;
    r.fragments = panel_->chFrag->isChecked();
    r.ozi = panel_->chOzi->isChecked();
    GlueSide side(*this);
    gluer_.glue(r, side);
}

// -- the user rasters --

void RastersWiring::chooseFolder()
{
    lock_rastrs();
    // The program's shared folder dialog is used if it exists; otherwise one is made for this call
    // and destroyed on return.
    auto* shared = app_.forms.fmSelectPath.data();
    std::unique_ptr<TfmSelectPath> own;
    TfmSelectPath* dialog = shared;
    if (!dialog) {
        own = std::make_unique<TfmSelectPath>(form1_);
        dialog = own.get();
    }
    if (!rasters_.folder().isEmpty())
        dialog->setPath(rasters_.folder());
    // Cancelling leaves the loaded folder and its lines as they were.
    if (dialog->exec() != QDialog::Accepted)
        return;
    loadFolder(dialog->path());
}

void RastersWiring::loadFolder(const QString& folder)
{
    QStringList problems;
    // A folder that fails to load returns here, before the panel's path, list and messages are
    // touched.
    if (!panel_ || !rasters_.loadFolder(folder, app_.settings.baseMapType, &problems))
        return;
    panel_->edMapFolder->setText(QDir::toNativeSeparators(folder));
    QStringList names;
    for (const RasterEntry& e : rasters_.entries())
        names.append(e.fileName);
    panel_->setRasterLines(names);
    // Cleared before the loop, since problem() appends to this same memo as well as to the status
    // log.
    panel_->memoRastrs->clear();
    for (const QString& line : problems)
        problem(line);
    panel_->showProblems(!problems.isEmpty());
    refreshOutlines();
}

// The single place that passes the tick box, the ticked lines and the selected line to the
// outlines layer. With no panel the outlines are switched off, -1 standing for no selected line.
void RastersWiring::refreshOutlines()
{
    if (!panel_) {
        rasters_.showOutlines(false, {}, -1);
        return;
    }
    rasters_.showOutlines(panel_->chRastrs->isChecked(), panel_->checkedLines(),
                          panel_->selectedLine());
}

void RastersWiring::look_rastr()
{
    if (panel_ && rasters_.centreOn(panel_->selectedLine()))
        refreshOutlines();
}

// Starts cutting the ticked rasters, unless a cut or a glue run is already under way or no line is
// ticked. The settings are copied into the options first, and this object is handed over to
// receive the progress calls below.
void RastersWiring::btCalcAllClick()
{
    if (cutting() || gluer_.running() || !panel_)
        return;
    const std::vector<int> lines = panel_->checkedLines();
    if (lines.empty())
        return;
    lock_rastrs();
    RasterCutOptions o;
    o.root = root_;
    o.zoomFrom = panel_->spLevel1->value();
    o.zoomTo = panel_->spLevel2->value();
    o.baseMapType = app_.settings.baseMapType;
    // The first button checked decides: rb1Rastrs gives None even if rbAutoAlpha is also checked,
    // then rbAutoAlpha gives Auto, and otherwise the user's key colour applies.
    o.transparency = panel_->rb1Rastrs->isChecked()     ? RasterTransparency::None
                     : panel_->rbAutoAlpha->isChecked() ? RasterTransparency::Auto
                                                        : RasterTransparency::User;
    o.userKey = rasterKeyColour_;
    o.glue = panel_->chGlue->isChecked();
    rasters_.cut(lines, o, *this);
}

// -- what the cutting tells --

void RastersWiring::cutRunning(bool on)
{
    if (!panel_)
        return;
    // Messages are cleared at the start and not at the end, so the text of a finished run is still
    // in the memo.
    if (on)
        panel_->memoRastrs->clear();
    panel_->showMessages(on);
    panel_->showCutRunning(on);
    if (!on)
        panel_->pbCnt->hide();
}

void RastersWiring::showRaster(const QString& path)
{
    if (panel_)
        panel_->edMap->setText(QDir::toNativeSeparators(path));
}

// Moves the list to the raster with this line number and centres the map on it, so the view
// follows the work. False tells the caller that the panel is gone.
bool RastersWiring::rasterCut(int line)
{
    if (!panel_)
        return false;
    panel_->lvRastrs->setCurrentItem(panel_->lvRastrs->topLevelItem(line));
    look_rastr();
    return true;
}

void RastersWiring::addLine(const QString& line)
{
    if (panel_)
        panel_->memoRastrs->appendPlainText(line);
}

// Goes to the status log as well, so a problem is recorded even when the panel no longer exists
// and addLine does nothing.
void RastersWiring::problem(const QString& line)
{
    addLine(line);
    app_.statusLog.Memo_Lines_Add(line);
}

void RastersWiring::setLastLine(const QString& line)
{
    if (!panel_)
        return;
    panel_->setLastMessage(line);
}

void RastersWiring::tileProgress(int done, int max)
{
    if (!panel_)
        return;
    panel_->showTileProgress(done, max);
}

void RastersWiring::processEvents()
{
    cutEvents_.processEvents();
}

void RastersWiring::waitPaused()
{
    cutEvents_.waitPaused();
}

}  // namespace corvane
