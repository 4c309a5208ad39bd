/*
 * Ties the tile deletion page, the area download, the browser window and two popup menu commands
 * to the map. The deletion rectangle lives in the mouse's corner arrays under kDeletePick: picks
 * and buttons write it there, the page's edits merely display it, and the deletion reads it back
 * from the arrays. Pressing the delete button packs corners, level and checked layers into a
 * request, which the deletion runs while reporting through a small window adapter. The constructor
 * registers pointers to its own members with the map, and the destructor takes them out again
 * before those members go.
 */
#include "app/map_wiring_tiletools.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "app/map_wiring.h"
#include "app/map_wiring_areaload.h"
#include "app/map_wiring_rasters.h"
#include "map/area_deletion_window.h"
#include "map/tile_cache_deletion.h"
#include "map/tile_links.h"
#include "map/windows/area_kind_pages.h"
#include "map/windows/map_controls.h"
#include "map/windows/rasters_panel.h"
#include "map/windows/tfminet.h"
#include "map/windows/tfmlink.h"
#include "map/windows/tile_delete_page.h"
#include "shell/app.h"
#include "shell/message_balloon.h"
#include "shell/numtext.h"
#include "shell/windows/tform1.h"

namespace corvane {

// The root folder is moved into root_, so everything after that must read root_ and not the
// emptied parameter. deletion_ can take root_ because root_ is declared before it in the class,
// and members are initialised in declaration order.
TileToolsWiring::TileToolsWiring(App& app, MapWiring& map, TForm1& form1, QString root)
    : app_(app),
      map_(map),
      form1_(&form1),
      root_(std::move(root)),
      deleteLayer_(LayerSlot::Select4, kDeletePick, map.mouse, map.map, app.settings),
      deletion_(map.map, root_)
{
    // The rasters panel has to be wired before this object for the page to become one of its tabs.
    // Otherwise the page is created without a parent and the destructor has to delete it.
    if (RastersWiring* rasters = map_.rasters(); rasters && rasters->panel())
        deletePage_ = addTileDeleteTab(*rasters->panel()->pages);
    else
        deletePage_ = new TileDeletePage;  // no panel: the page stands alone
    map_.map.layers.add(deleteLayer_);
    // The mouse keeps a plain pointer to a member of this object, so it must be cleared before
    // this object is gone.
    map_.mouse.parts.pickEdits[kDeletePick] = &deleteEdits_;
    wireDeletePage();
    areaLoad_ = std::make_unique<AreaLoadWiring>(app, map, root_);
    if (MapControls* controls = map_.controls(); controls && controls->CustomItem23)
        QObject::connect(controls->CustomItem23, &QAction::triggered, controls,
                         [this] { CustomItem23Click(); });
    // Runs after the deletion page exists, because the page is the receiver that the browser's
    // connections are tied to.
    wireBrowser();
    if (MapControls* controls = map_.controls(); controls && controls->itCopyLink)
        QObject::connect(controls->itCopyLink, &QAction::triggered, controls,
                         [this] { itCopyLinkClick(); });
}

TileToolsWiring::~TileToolsWiring()
{
    // The area download is torn down first, while the map, the layer and the page are still in
    // place.
    areaLoad_.reset();
    if (TfmInet* browser = app_.forms.fmInet.data()) {
        browser->setFetcher(nullptr);
        // The page can belong to the rasters panel and live on after this object, so its
        // connections to the browser are cut here and not left to the page's own destruction.
        QObject::disconnect(browser, nullptr, deletePage_, nullptr);
    }
    // Cleared only if the slot still holds this object's edits, so a successor that has registered
    // itself in the meantime keeps its place.
    if (map_.mouse.parts.pickEdits[kDeletePick] == &deleteEdits_)
        map_.mouse.parts.pickEdits[kDeletePick] = nullptr;
    map_.map.layers.remove(deleteLayer_);
    // A page with a parent is deleted by that parent. Deleting it only when it has none avoids a
    // double delete, and the QPointer is null if the panel already took the page along.
    if (deletePage_ && !deletePage_->parent())
        delete deletePage_.data();
}

TileDeletePage* TileToolsWiring::deletePage() const { return deletePage_; }

void TileToolsWiring::wireBrowser()
{
    TfmInet* browser = app_.forms.fmInet.data();
    if (!browser)
        return;
    // The browser borrows the map's client, and the destructor takes it back with a null fetcher.
    browser->setFetcher(&map_.inet);
    Session& session = app_.session;
    // "Прервать" stops the download that opened the window: the queue, the
    // area download (its question after the current tile) and the rest.
    QObject::connect(browser, &TfmInet::breakPressed, deletePage_, [&session] {
        session.breakRequested = true;
        session.manualDownloadBreak = true;
    });
    StatusLog& log = app_.statusLog;
    QObject::connect(browser, &TfmInet::statusLine, deletePage_,
                     [&log](const QString& line) { log.Memo_Lines_Add(line); });
}

void TileToolsWiring::CornerEdits::setPickEdits(const QString& lat1, const QString& lon1,
                                                const QString& lat2, const QString& lon2)
{
    TileDeletePage* p = owner_.deletePage_;
    // Texts for another tool, or arriving after the page was destroyed, are dropped.
    if (tool_ != kDeletePick || !p)
        return;
    p->edZZLat1->setText(lat1);
    p->edZZLon1->setText(lon1);
    p->edZZLat2->setText(lat2);
    p->edZZLon2->setText(lon2);
}

void TileToolsWiring::showDeleteCorners()
{
    // Reads the corners from the mouse, the one place they are kept, and sends them through the
    // same path as a pick with the mouse, so both fill the edits alike.
    const LonLat a = map_.mouse.corner1[kDeletePick];
    const LonLat b = map_.mouse.corner2[kDeletePick];
    deleteEdits_.setPickEdits(cornerText(a.lat), cornerText(a.lon), cornerText(b.lat),
                              cornerText(b.lon));
}

void TileToolsWiring::selectBoxChanged()
{
    if (areaLoad_)
        areaLoad_->selectBoxChanged();
    if (!deletePage_)
        return;
    // setChecked does not emit clicked, so the handler that sets the mouse's box would not run
    // anyway. The blocker also keeps toggled and its relatives quiet while the tick merely mirrors
    // the mouse.
    const QSignalBlocker block(deletePage_->chSelect3);
    deletePage_->chSelect3->setChecked(map_.mouse.selectBox[kDeletePick]);
}

void TileToolsWiring::wireDeletePage()
{
    TileDeletePage* p = deletePage_;
    MapMouse& mouse = map_.mouse;
    // Listens to clicked and not toggled, so only a user's action reaches the mouse and a tick set
    // by selectBoxChanged does not come back as a command.
    QObject::connect(p->chSelect3, &QCheckBox::clicked, p,
                     [&mouse](bool on) { mouse.setSelectBox(kDeletePick, on); });
    QObject::connect(p->AdvGlowButton37, &QPushButton::clicked, p, [this, &mouse] {
        // The corner is the current map centre, longitude first. The edits are refilled and the
        // map redrawn afterwards, so both show the new rectangle.
        mouse.corner1[kDeletePick] = {map_.map.curLon, map_.map.curLat};
        showDeleteCorners();
        map_.map.refresh_screen();
    });
    QObject::connect(p->AdvGlowButton38, &QPushButton::clicked, p, [this, &mouse] {
        mouse.corner2[kDeletePick] = {map_.map.curLon, map_.map.curLat};
        showDeleteCorners();
        map_.map.refresh_screen();
    });
    QObject::connect(p->AdvGlowButton39, &QPushButton::clicked, p, [this, &mouse] {
        // The flag is put back to its earlier value instead of false: if a longer operation had
        // already set it to true, it is still true after the corners are cleared.
        const bool wasBusy = app_.session.busy;
        app_.session.busy = true;
        mouse.corner1[kDeletePick] = LonLat{};
        mouse.corner2[kDeletePick] = LonLat{};
        showDeleteCorners();
        app_.session.busy = wasBusy;
        map_.map.refresh_screen();
    });
    QObject::connect(p->AdvGlowButton41, &QPushButton::clicked, p, [this] { AdvGlowButton41Click(); });
}

class TileToolsWiring::DeletionSide final : public AreaDeletionWindow {
public:
    // The App reference is copied out of the wiring here, so the calls made during the run need
    // not go through the wiring.
    DeletionSide(TileToolsWiring& w, TileDeletePage* page) : w_(w), app_(w.app_), page_(page) {}

    void showTool() override
    {
        if (RastersWiring* rasters = w_.map_.rasters())
            rasters->lock_rastrs();
    }
    bool confirmed(const QString& title, const QString& text) override
    {
        return MessageBalloon::confirmed(
            app_.balloon.ask(title, text, BalloonKind::Confirmation, BalloonButtons::YesNo));
    }
    void begin(int total) override
    {
        page_->showDeletionStarted(total);
    }
    // The page's bar follows the files visited; the page may go meanwhile.
    void progress(int done, int) override
    {
        if (page_)
            page_->showDeletionProgress(done);
    }
    void statusLine(const QString& line) override { app_.statusLog.Memo_Lines_Add(line); }
    void end() override
    {
        // The question and the run can outlast the page, in which case there is nothing left to
        // reset.
        if (!page_)
            return;
        page_->showDeletionEnded();
    }

private:
    // The wiring is used only before the run starts.
    TileToolsWiring& w_;
    App& app_;
    QPointer<TileDeletePage> page_;
};

void TileToolsWiring::AdvGlowButton41Click()
{
    TileDeletePage* p = deletePage_;
    if (!p)
        return;
    // The request is a snapshot taken at the click, so later changes to the corners, the level or
    // the ticks do not alter a run in progress. The tag is read first because the checked codes
    // are those of that tag's page.
    AreaDeletionRequest r;
    r.corner1 = map_.mouse.corner1[kDeletePick];
    r.corner2 = map_.mouse.corner2[kDeletePick];
    r.zoom = p->spLevel3->value();
    r.tag = p->paMaps2->currentTag();
    r.checkedCodes = p->paMaps2->checkedCodes(r.tag);
    // The adapter lives on the stack, which is enough because it is needed only until run returns.
    DeletionSide side(*this, p);
    deletion_.run(r, side);
}

void TileToolsWiring::CustomItem23Click()
{
    const int answer = app_.balloon.ask(clickedTileQuestionTitle(), clickedTileQuestionText(),
                                        BalloonKind::Warning, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    // Built only after a yes, from the root folder and the map's own tile cache. The tile is the
    // one under the last click at the zoom in view.
    TileCacheDeletion deletion(root_, &map_.map.tileCache());
    deletion.deleteClickedTile(app_.settings, map_.mouse.clickLon, map_.mouse.clickLat,
                               map_.map.curZoom);
    // Redrawn so that the view no longer shows the picture of the deleted tile.
    map_.map.refresh_screen();
}

void TileToolsWiring::itCopyLinkClick()
{
    auto* links = app_.forms.fmLink.data();
    if (!links)
        return;
    // The links are computed before the modal window opens, so they belong to the click and zoom
    // of that moment.
    links->setLinks(buildTileLinks(map_.urls, app_.settings, map_.mouse.clickLon,
                                   map_.mouse.clickLat, map_.map.curZoom));
    links->exec();
}

}  // namespace corvane
