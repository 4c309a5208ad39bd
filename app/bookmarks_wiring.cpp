/*
 * Ties the bookmark tree and cache to the map, the panel, the dialogs and the database. A refresh
 * or a photo request only starts a read in `readStore_`; its answer comes later as a signal, and
 * that handler fills the tree, the cache or the picture. Photo answers are told apart by ticket,
 * since the panel, the photo window and the hover hint all ask through the same store. Check marks
 * go the other way, through `stateStore_`. Other parts of the program reach this object by
 * pointers which the constructor sets and the destructor withdraws.
 */
#include "app/bookmarks_wiring.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "analysis/windows/shifts_panel.h"
#include "data/data_module.h"
#include "geo/windows/bookmarks_panel.h"
#include "geo/windows/tfmmagnify.h"
#include "geo/windows/tisigns.h"
#include "geo/windows/tfmaddgroupp.h"
#include "geo/windows/tfmadddirsett.h"
#include "geo/windows/tfmaddp.h"
#include "geo/windows/tfmsearchds.h"
#include "geo/windows/tfmimportkml.h"
#include "map/map_pictures.h"
#include "map/windows/map_controls.h"
#include "map/windows/map_view.h"
#include "platform/worker_call.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>

namespace corvane {

// `layer` is built on this object's own tree and on the map's current zoom, so the map must
// outlive this object. `form` and `monitor` may be null: without a form there is no panel and no
// editor, without a monitor the flags are not offered to the lamp tick.
BookmarksWiring::BookmarksWiring(App& app, TForm1* form, MapWiring& map, MonitorWiring* monitor, DataModule& data)
    : layer(bookmarks.tree, app.settings, map.map.curZoom),
      app_(app),
      form_(form),
      map_(map),
      monitor_(monitor),
      data_(data)
{
    signs_ = app.forms.isigns.data();
    // The shared sign pictures are preferred; an own set is made only when the program has none.
    // `signs_` then points to either, and only `ownSigns_` owns.
    if (!signs_) {
        ownSigns_ = std::make_unique<Tisigns>();
        signs_ = ownSigns_.get();
    }
    layer.signs = signs_;
    map_.map.layers.add(layer);
    app_.seams.geo.bookmarks = this;
    map_.hints.parts.bookmarks = &hintPart_;
    map_.zoom.parts.jump = this;
    map_.windowState().parts().bookmarks = this;
    if (monitor_)
        monitor_->lamps.lamps.parts.bookmarks = &lampPart_;
    stateStore_.setConnections(&data_);
    QObject::connect(&stateStore_, &StateSaveStore::saved, &stateStore_, [this](bool ok, const QString& error) {
        if (!ok)
            app_.Memo_Lines_Add(QStringLiteral("Состояние закладок не сохранено: ") + error);
    });
    // The order matters: the read handlers are connected before anything can ask for a read, and
    // `placeEditor` does nothing unless `placePanel` has made the panel.
    connectReads();
    placePanel();
    placeEditor();
}

BookmarksWiring::~BookmarksWiring()
{
    // Each pointer is withdrawn only if it is still ours, so a successor that has already
    // registered is not cut off.
    if (app_.seams.geo.bookmarks == this)
        app_.seams.geo.bookmarks = nullptr;
    if (map_.hints.parts.bookmarks == &hintPart_)
        map_.hints.parts.bookmarks = nullptr;
    if (map_.zoom.parts.jump == this)
        map_.zoom.parts.jump = nullptr;
    if (map_.windowState().parts().bookmarks == this)
        map_.windowState().parts().bookmarks = nullptr;
    if (monitor_ && monitor_->lamps.lamps.parts.bookmarks == &lampPart_)
        monitor_->lamps.lamps.parts.bookmarks = nullptr;
    // The map holds the layer by reference, so it has to leave the list before the member is
    // destroyed.
    map_.map.layers.remove(layer);
    // The editor and the exchange work on the panel and go before it. All four are guarded
    // pointers: one already deleted with its Qt parent reads as null, and deleting null does
    // nothing.
    delete N2_.data();
    delete exchange_.data();
    delete editor_.data();
    delete panel_.data();
}

QSqlDatabase BookmarksWiring::db() const
{
    return data_.db();
}

bool BookmarksWiring::connected() const
{
    return data_.isConnected();
}

void BookmarksWiring::placePanel()
{
    TForm1* form = form_;
    if (!form)
        return;
    panel_ = new BookmarksPanel(bookmarks, app_.settings);
    panel_->setSignPictures(signs_);
    form->placeBookmarks(panel_);
    BookmarksPanel* panel = panel_;
    // A changed check mark alters what the layer draws and what is stored, so it both redraws the
    // map and saves the states.
    QObject::connect(panel, &BookmarksPanel::checksChanged, panel, [this] {
        app_.seams.map.refresh_screen();
        save_state_bookmarks();
    });
    QObject::connect(panel, &BookmarksPanel::redrawRequested, panel, [this] { app_.seams.map.refresh_screen(); });
    QObject::connect(panel, &BookmarksPanel::viewRequested, panel,
                     [this](double lon, double lat, int level) { jumpTo(lon, lat, level); });
    // Each coordinate that was read is taken over on its own, but the map is redrawn only when
    // both are there. With just a latitude entered, `curLat` moves at once and the picture follows
    // at the next redraw.
    QObject::connect(panel, &BookmarksPanel::coordinatesEntered, panel, [this](const CoordEntryResult& r) {
        if (r.lon)
            map_.map.curLon = *r.lon;
        if (r.lat)
            map_.map.curLat = *r.lat;
        if (r.complete())
            app_.seams.map.refresh_screen();
    });
    QObject::connect(panel, &BookmarksPanel::currentChanged, panel, [this] { showCurrentPhoto(); });
    QObject::connect(panel, &BookmarksPanel::magnifyClicked, panel, [this] { btMagnifyClick(); });
    QObject::connect(panel, &BookmarksPanel::pinnedChanged, panel, [this](bool pinned) { panelPinned(pinned); });
    // btBookMarksClick after the frame opened or closed the panel: a closed
    // panel is unpinned; the settings are saved and the map drawn again
    // (the layer follows the button).
    QObject::connect(form, &TForm1::bookmarksToggled, panel, [this](bool down) {
        // `panel_` is tested because the signal comes from the form. Opening the panel skips this
        // block and goes straight to saving and redrawing.
        if (!down && panel_) {
            panel_->setPinned(false);
            map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
        }
        app_.seams.shell.save_params();
        app_.seams.map.refresh_main_screen();
    });
}

void BookmarksWiring::placeEditor()
{
    if (!panel_)
        return;
    // The panel is the last argument of both helpers, and the dialogs passed on below may be null
    // when the program has not made them.
    editor_ = new BookmarkEditor(app_, bookmarks, *panel_, *this, clipboard, panel_);
    editor_->setDialogs(app_.forms.fmAddGroupP.data(), app_.forms.fmAddP.data());
    editor_->setSignPictures(signs_);
    editor_->setConnections(&data_);
    exchange_ = new BookmarkExchange(app_, *panel_, *this, panel_);
    exchange_->setConnections(&data_);
    exchange_->setKmlDialog(app_.forms.fmImportKml.data());
    QObject::connect(panel_->btDirSett, &QAbstractButton::clicked, panel_, [this] { btDirSettClick(); });
    // The button places the new bookmark at the map's current point; the menu item N2 uses the
    // last clicked point instead. Both take the current zoom.
    QObject::connect(panel_->btAddBookMark, &QAbstractButton::clicked, editor_,
                     [this] { editor_->btAddBookMarkClick(map_.map.curLon, map_.map.curLat, map_.map.curZoom); });
    if (MapControls* controls = map_.controls(); controls && controls->pmMain) {
        // The menu item exists only when the map has its controls and their main menu; otherwise
        // `N2_` stays null.
        N2_ = controls->addMainItem("N2", QStringLiteral("Создать закладку"));
        QObject::connect(N2_, &QAction::triggered, editor_, [this] { N2Click(); });
    }
}

double BookmarksWiring::curLon() const
{
    return map_.map.curLon;
}

double BookmarksWiring::curLat() const
{
    return map_.map.curLat;
}

int BookmarksWiring::coordFormat() const
{
    return app_.settings.coordFormat;
}

void BookmarksWiring::centreOn(double lon, double lat)
{
    map_.map.curLon = lon;
    map_.map.curLat = lat;
    app_.seams.map.refresh_screen();
}

void BookmarksWiring::btDirSettClick()
{
    TfmDirSett* dir = app_.forms.fmDirSett.data();
    if (!dir)
        return;
    // The directory dialog is shared and is joined to this object at its first opening only; later
    // clicks just show it and bring it to the front.
    if (!dirSettAttached_) {
        dir->attach(app_, *this, clipboard, *this);
        dir->setConnections(&data_);
        dir->setDialogs(app_.forms.fmAddGroupP.data(), app_.forms.fmAddDirSett.data(), app_.forms.fmSearchDS.data());
        dirSettAttached_ = true;
    }
    dir->show();
    dir->raise();
    dir->activateWindow();
}

void BookmarksWiring::N2Click()
{
    if (editor_)
        editor_->btAddBookMarkClick(map_.mouse.clickLon, map_.mouse.clickLat, map_.map.curZoom);
}

// Pinning changes the room left for the map, so the kept image is dropped before the redraw and
// the overlay box returns to its starting place.
void BookmarksWiring::panelPinned(bool pinned)
{
    if (TForm1* form = form_)
        form->pinBookmarks(pinned);
    map_.map.clear_image();
    app_.seams.map.refresh_screen();
    map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
}

void BookmarksWiring::setShiftsPanel(ShiftsPanel* panel)
{
    shiftsPanel_ = panel;
}

void BookmarksWiring::connectReads()
{
    readStore_.setConnections(&data_);
    // The ticket is ignored for points and tree: every answer to these is applied, and with
    // several reads under way the last to arrive stands.
    QObject::connect(&readStore_, &BookmarkReadStore::pointsRead, &readStore_,
                     [this](quint64, const BookmarkReadAnswer& a) { pointsRead(a); });
    QObject::connect(&readStore_, &BookmarkReadStore::treeRead, &readStore_,
                     [this](quint64, const BookmarkReadAnswer& a) { treeRead(a); });
    QObject::connect(&readStore_, &BookmarkReadStore::detailsRead, &readStore_,
                     [this](quint64 ticket, const BookmarkReadAnswer& a) { detailsRead(ticket, a); });
}

// Without a connection nothing is asked and the cache keeps its content. The result is not there
// on return; it arrives in `pointsRead`.
void BookmarksWiring::refresh_points()
{
    if (connected())
        readStore_.readPoints();
}

void BookmarksWiring::pointsRead(const BookmarkReadAnswer& a)
{
    // Rows that did not read leave the cache as it was.
    if (!a.ok) {
        app_.Memo_Lines_Add(QStringLiteral("Закладки не прочитаны: ") + a.error);
        return;
    }
    bookmarks.cache.rebuild(a.rows);
    // Hover photos kept from before may belong to changed or deleted rows, so they are dropped
    // along with the old cache and asked again on demand.
    hoverPhotos_.forget();
    if (!shiftsPanel_)
        return;
    QStringList names;
    for (const recc& e : bookmarks.cache.entries())
        names << e.name;
    shiftsPanel_->setControlPointNames(names);
    // The start-up chose the control points by their place in the lists
    // before the lists were read: chosen again, once.
    if (!controlPointsRead_) {
        // The flag is set only past the test for a shifts panel. If the first answer comes before
        // the panel is set, the choice is restored at a later answer, after the names have been
        // filled in.
        controlPointsRead_ = true;
        map_.restoreShifts();
    }
}

void BookmarksWiring::refresh_tvBookMarks()
{
    if (connected())
        readStore_.readTree();
}

void BookmarksWiring::treeRead(const BookmarkReadAnswer& a)
{
    // Rows that did not read leave the tree as it was: an empty tree would
    // pass for an empty table.
    if (!a.ok) {
        app_.Memo_Lines_Add(QStringLiteral("Закладки не прочитаны: ") + a.error);
        return;
    }
    bookmarks.rebuildTree(a.rows);
    // The rebuilt tree may have another current bookmark, or none, so the panel's photo is asked
    // again or cleared.
    showCurrentPhoto();
    // The layer draws the tree's checked bookmarks.
    app_.seams.map.refresh_screen();
}

void BookmarksWiring::save_state_bookmarks()
{
    // The states as they are now; a save still running is followed by one
    // of these.
    if (connected())
        stateStore_.save(bookmarks);
    // Routes are saved on the same occasion, and this happens even when the bookmarks' own save
    // was skipped for want of a connection.
    app_.seams.geo.save_state_routes();
}

bool BookmarksWiring::finishStateSaves(int timeoutMs)
{
    return stateStore_.finishBeforeExit(timeoutMs);
}

void BookmarksWiring::abandonStateSaves()
{
    stateStore_.abandon();
}

// Does not wait for the database. The first hover over bookmark 7 finds nothing, starts a read and
// returns empty; once `detailsRead` has stored the answer, a later call finds it kept and returns
// it.
std::optional<BookmarkPhotoRow> BookmarksWiring::bookmarkPhoto(qint32 id)
{
    if (!connected())
        return std::nullopt;
    BookmarkPhotoRow row;
    switch (hoverPhotos_.look(id, &row)) {
    case BookmarkHoverPhotos::Look::Kept:
        return row;
    case BookmarkHoverPhotos::Look::Ask:
        // The ticket is remembered with its bookmark id, because a failed or empty answer carries
        // no row to tell which bookmark it was for.
        hoverPhotoReads_.insert(readStore_.readDetails(id), id);
        break;
    case BookmarkHoverPhotos::Look::Missing:
    // A photo known to be missing, or one already asked for, starts no second read, however often
    // the hint calls.
    case BookmarkHoverPhotos::Look::Asked:
        break;
    }
    return std::nullopt;
}

QImage BookmarksWiring::signImage(int group, int index)
{
    // A negative group means a picture from the map's own list; groups from 0 up are looked up in
    // the sign pictures.
    if (group < 0)
        return mapPicture(PictureList::PngSGN, index);
    return signs_ ? signs_->sign(group, index, 64) : QImage();
}

bool BookmarksWiring::showPhotoWindow(qint32 id, QWidget* from)
{
    if (!connected())
        return false;
    // There is one place for a pending window photo. A second request overwrites the ticket, so
    // the answer to the first no longer matches and opens nothing.
    windowPhotoTicket_ = readStore_.readDetails(id);
    windowPhotoFrom_ = from;
    return windowPhotoTicket_ != 0;
}

void BookmarksWiring::btMagnifyClick()
{
    if (bookmarks.currentId >= 0)
        showPhotoWindow(bookmarks.currentId, panel_);
}

QWidget* BookmarksWiring::mapView() const
{
    return map_.view();
}

void BookmarksWiring::showCurrentPhoto()
{
    if (!panel_)
        return;
    const ArtIdPoint* current = bookmarks.current();
    // Ticket 0 disowns a read still under way. If ticket 12 was asked for one bookmark and the
    // user moves to one without a photo, answer 12 no longer matches and cannot fill the emptied
    // panel.
    if (!current || !current->hasPhoto || !connected()) {
        panelPhotoTicket_ = 0;
        panel_->showPhoto(QImage());
        return;
    }
    panelPhotoTicket_ = readStore_.readDetails(current->id);
}

// Matches an answer to whoever asked: the hover hint first, then the panel, then the photo window.
// A ticket that matches none is outdated and is dropped.
void BookmarksWiring::detailsRead(quint64 ticket, const BookmarkReadAnswer& a)
{
    if (const auto hover = hoverPhotoReads_.constFind(ticket); hover != hoverPhotoReads_.cend()) {
        // The id is copied out before the erase, which makes the iterator invalid.
        const qint32 id = *hover;
        hoverPhotoReads_.erase(hover);
        // Three outcomes are kept apart: a failed read, a row that was found, and a read that
        // worked but found no row, stored as an empty answer.
        if (!a.ok)
            hoverPhotos_.failed(id);
        else if (a.details)
            hoverPhotos_.answered(id, BookmarkPhotoRow{a.details->name, a.details->photo});
        else
            hoverPhotos_.answered(id, std::nullopt);
        return;
    }
    if (ticket == panelPhotoTicket_) {
        panelPhotoTicket_ = 0;
        // A failed read or a missing row leaves the details empty, and the panel then shows an
        // empty picture instead of the previous bookmark's.
        if (panel_)
            panel_->showPhoto(a.details ? decodePhoto(a.details->photo) : QImage());
    }
    if (ticket != windowPhotoTicket_)
        return;
    // Ticket and asking widget are cleared before the window opens: `exec` runs its own event
    // loop, in which further answers can arrive and must find this request finished.
    windowPhotoTicket_ = 0;
    // The window that asked has gone, or the program is ending: nothing
    // opens any more.
    QWidget* from = windowPhotoFrom_.data();
    windowPhotoFrom_.clear();
    if (!a.details || !from || !from->isVisible() || app_.session.closing || programClosing())
        return;
    TfmMagnify* window = app_.forms.fmMagnify.data();
    if (!window)
        return;
    window->setPhoto(decodePhoto(a.details->photo), a.details->comment);
    window->exec();
}

// Copies the tree in its display order. Nodes that are not bookmarks stay in the list with id -1,
// so a reader has to test the id before using it as a database key.
QList<BookmarkMark> BookmarksWiring::bookmarkMarks()
{
    QList<BookmarkMark> out;
    const BookmarkTree& tree = bookmarks.tree;
    for (int n : tree.order()) {
        const ArtIdPoint& d = tree.node(n).data;
        BookmarkMark m;
        m.id = no_bookmark(d) ? -1 : d.id;
        m.name = d.name;
        m.position = {d.lon, d.lat};
        m.checked = d.checked;
        m.photoMark = d.hasPhoto;
        out.append(m);
    }
    return out;
}

void BookmarksWiring::holdBookmarkBoxes(bool hold)
{
    if (panel_)
        panel_->holdBookmarkBoxes(hold);
}

void BookmarksWiring::jumpTo(double lon, double lat, int level)
{
    map_.map.curLon = lon;
    map_.map.curLat = lat;
    map_.map.curZoom = level;
    map_.zoom.setLevelShown(level);
    // The flag is up only while `chlevel` runs, telling it through `viewJumpPending()` that this
    // jump redraws by itself. The point, the zoom and the shown level are set first, so the single
    // redraw at the end sees them all.
    viewJumpPending_ = true;
    map_.zoom.chlevel();
    viewJumpPending_ = false;
    app_.seams.map.refresh_screen();
}

std::unique_ptr<BookmarksWiring> wireBookmarks(App& app, TForm1& form1, MapWiring& map, MonitorWiring& monitor,
                                               DataModule& data)
{
    return std::make_unique<BookmarksWiring>(app, &form1, map, &monitor, data);
}

}  // namespace corvane
