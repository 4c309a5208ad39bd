#pragma once
// The bookmarks of the run joined to the program: the tree, the cache and
// the photos read by a store on a worker (filled in on its answers), the
// check states written by another, the panel in the dock "Закладки", the
// bookmark layer on the map, and the parts the others reach them by: the
// start-up and shutdown operations (GeoBookmarks), the map's hints and
// clicks (HintBookmarks), the waving flags (LampBookmarks), the jump that
// redraws by itself (ZoomJump) and the display boxes held while the window
// state restores them (WindowStateBookmarks).
#include "geo/bookmark_layer.h"
#include "geo/bookmark_hover_photos.h"
#include "geo/bookmark_read_store.h"
#include "geo/bookmark_state_store.h"
#include "geo/bookmark_clipboard.h"
#include "geo/bookmarks.h"
#include "geo/windows/bookmark_editor.h"
#include "geo/windows/bookmark_exchange.h"
#include "geo/windows/tfmdirsett.h"
#include "geo/windows/bookmarks_panel.h"
#include "map/map_hints.h"
#include "map/zoom_control.h"
#include "monitor/lamp_tick.h"
#include "shell/seams.h"
#include "shell/startup_parts.h"
#include "shell/window_state.h"

#include <QHash>
#include <QPointer>

#include <memory>

namespace corvane {

class App;
class BookmarksPanel;
class DataModule;
class MapWiring;
class MonitorWiring;
class ShiftsPanel;
class TForm1;
class Tisigns;

class BookmarksWiring : public GeoBookmarks,
                        public ZoomJump,
                        public WindowStateBookmarks,
                        public BookmarkDatabase,
                        public DirSettMap,
                        public StartupBookmarks {
public:
    BookmarksWiring(App& app, TForm1* form, MapWiring& map, MonitorWiring* monitor, DataModule& data);
    ~BookmarksWiring() override;
    BookmarksWiring(const BookmarksWiring&) = delete;
    BookmarksWiring& operator=(const BookmarksWiring&) = delete;

    Bookmarks bookmarks;
    BookmarkLayer layer;

    BookmarksPanel* panel() const { return panel_; }
    // Reads of the tree, the cache or a photo asked and not yet answered.
    bool reading() const { return readStore_.pending() > 0; }
    // The shifts panel whose control-point lists refresh_points fills.
    void setShiftsPanel(ShiftsPanel* panel);
    // The copied branch, shared with the settlements directory.
    BookmarkClipboard clipboard;
    BookmarkEditor* editor() const { return editor_; }
    BookmarkExchange* exchange() const { return exchange_; }
    // N2Click, "Создать закладку" of the map's menu: a bookmark at the
    // last clicked point.
    void N2Click();

    // GeoBookmarks
    void refresh_points() override;
    void refresh_tvBookMarks() override;
    void save_state_bookmarks() override;
    bool finishStateSaves(int timeoutMs) override;
    void abandonStateSaves() override;

    // The map's hints and clicks (its HintBookmarks part).
    std::optional<BookmarkPhotoRow> bookmarkPhoto(qint32 id);
    QImage signImage(int group, int index);
    HintBookmarks& hintPart() { return hintPart_; }

    // The flags the lamp tick waves (its LampBookmarks part).
    QList<BookmarkMark> bookmarkMarks();
    LampBookmarks& lampPart() { return lampPart_; }

    // ZoomJump
    bool viewJumpPending() override { return viewJumpPending_; }
    // StartupBookmarks: a jump left pending is forgotten.
    void resetViewJump() override { viewJumpPending_ = false; }

    // WindowStateBookmarks
    void holdBookmarkBoxes(bool hold) override;

    // btViewClick's jump: the current point, the zoom, the level button and
    // menu, then one redraw.
    void jumpTo(double lon, double lat, int level);
    // btMagnifyClick: the current bookmark's photo and comment, modally,
    // once they are read.
    void btMagnifyClick();
    // Asks one bookmark's photo and comment; the photo window opens on the
    // answer, unless `from` has gone or been hidden by then, the row is
    // missing or the program is closing. False when nothing could be asked.
    bool showPhotoWindow(qint32 id, QWidget* from);

    // BookmarkDatabase
    QSqlDatabase db() const override;
    bool connected() const override;

    // DirSettMap
    double curLon() const override;
    double curLat() const override;
    int coordFormat() const override;
    void centreOn(double lon, double lat) override;
    // btDirSettClick: the settlements directory, on top and not modal.
    void btDirSettClick();

private:
    struct HintPart : HintBookmarks {
        explicit HintPart(BookmarksWiring& owner) : owner_(owner) {}
        std::span<const HoverBookmark> bookmarks() override { return owner_.bookmarks.cache.hover(); }
        std::optional<BookmarkPhotoRow> bookmarkPhoto(qint32 id) override { return owner_.bookmarkPhoto(id); }
        QImage signImage(int group, int index) override { return owner_.signImage(group, index); }
        bool openBookmarkPhoto(qint32 id) override { return owner_.showPhotoWindow(id, owner_.mapView()); }
        BookmarksWiring& owner_;
    };
    struct LampPart : LampBookmarks {
        explicit LampPart(BookmarksWiring& owner) : owner_(owner) {}
        QList<BookmarkMark> bookmarks() override { return owner_.bookmarkMarks(); }
        BookmarksWiring& owner_;
    };

    void placePanel();
    void placeEditor();
    void connectReads();
    void showCurrentPhoto();
    QWidget* mapView() const;
    // The answers of the read store.
    void pointsRead(const BookmarkReadAnswer& answer);
    void treeRead(const BookmarkReadAnswer& answer);
    void detailsRead(quint64 ticket, const BookmarkReadAnswer& answer);
    void panelPinned(bool pinned);

    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    MonitorWiring* monitor_;
    DataModule& data_;
    HintPart hintPart_{*this};
    LampPart lampPart_{*this};
    std::unique_ptr<Tisigns> ownSigns_;
    Tisigns* signs_ = nullptr;
    QPointer<BookmarksPanel> panel_;
    QPointer<ShiftsPanel> shiftsPanel_;
    QPointer<BookmarkEditor> editor_;
    QPointer<BookmarkExchange> exchange_;
    QPointer<QAction> N2_;
    // The tick's check states, written on a worker of their own.
    BookmarkStateStore stateStore_;
    // The tree, the cache and the photos, read on a worker of their own.
    BookmarkReadStore readStore_;
    // The photo read for the panel and the one for the photo window (0:
    // none); an answer to any other ticket is stale.
    quint64 panelPhotoTicket_ = 0;
    quint64 windowPhotoTicket_ = 0;
    // The photos of the map's hover hint and the reads asked for it.
    BookmarkHoverPhotos hoverPhotos_;
    QHash<quint64, qint32> hoverPhotoReads_;
    QPointer<QWidget> windowPhotoFrom_;
    bool controlPointsRead_ = false;
    bool viewJumpPending_ = false;
    bool dirSettAttached_ = false;
};

std::unique_ptr<BookmarksWiring> wireBookmarks(App& app, TForm1& form1, MapWiring& map, MonitorWiring& monitor,
                                               DataModule& data);

}  // namespace corvane
