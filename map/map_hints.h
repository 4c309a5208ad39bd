#pragma once
// Hints on the map: the hint targets of everything that can explain itself
// under the mouse (track points or the last positions of all vehicles,
// parkings and stops, fuel events, photo points, the security program's
// events and objects), rebuilt at every redraw (refresh_hints); the hover
// search that collects the lines near the mouse, then bookmarks, Wikimapia
// polygons, user vector maps and the people's map; the balloon (RevealHint);
// and the clicks that toggle track points and open photos and cameras.
//
// Targets are filed in a screen-grid index and keep only their position,
// kind and source entry: a line's text is formatted from its source when
// the balloon shows it. So a view with a million track points builds its
// targets in one pass and hovers without delay.
//
// The data belong to other subsystems: the lists of records are registered
// in HintSources (an unset list is empty), the rest comes through
// HintParts. Main thread only.
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "map/hint_texts.h"
#include "map/hover_index.h"
#include "map/map_layer.h"
#include "map/projection.h"
#include "shell/session.h"
#include "shell/settings.h"

class QFont;
class QFontMetrics;
class QPainter;

namespace corvane {

class MapRenderer;
struct SavedBackground;

// One list of records a subsystem hands over: its length and an entry.
template <class Record>
class HintRecords {
public:
    virtual ~HintRecords() = default;
    virtual int size() const = 0;
    // Fills the entry; false when there is none at that position.
    virtual bool get(int index, Record& out) const = 0;
};

// A slot for one such list; an empty slot is an empty list.
template <class Record>
struct HintList {
    using value_type = Record;
    const HintRecords<Record>* records = nullptr;

    int size() const { return records ? records->size() : 0; }
    bool get(int index, Record& out) const { return records && index >= 0 && records->get(index, out); }
};

struct HintSources {
    HintList<HintVehicle> vehicles;  // allObjectsPositions
    HintList<HintStandstill> parkings;  // pointMarks
    HintList<HintStandstill> stops;     // stopMarks
    HintList<HintFuelEvent> fuelEvents;
    HintList<HintPhotoPoint> photoPoints;
    HintList<HintHalvornEvent> halvornEvents;
    HintList<HintHalvornObject> halvornObjects;
    // Items the track layers appended while drawing (the car picture's).
    HintList<HintItem> items;
};

// A bookmark of the bookmark cache.
struct HoverBookmark {
    double lon = 0;
    double lat = 0;
    QString name;
    qint32 id = -1;
    bool hasPhoto = false;
    bool checked = false;
    QString link;  // web cameras
};

// A Wikimapia polygon or a people's-map object: vertices as world pixels
// at the current zoom; type 1 point, 2 line, 3 polygon.
struct HoverShape {
    quint8 type = 3;
    std::vector<QPointF> vertices;
    QString name;
    QString text2;
};

// A primitive of the active user vector maps: vertices as (lon, lat).
struct HoverPrimitive {
    quint8 object_type = 0;  // 1 point, 2 line, 3 polygon
    std::vector<QPointF> lonLat;
    QString comment;
};

// The row of the bookmarks table a photo bookmark shows.
struct BookmarkPhotoRow {
    QString name;      // b_name
    QByteArray photo;  // JPEG
};

struct SelectedObjectHeader {
    qint32 idObj = 0;
    QString name;
    QString plate;
    int iconType = 0;  // its car picture set (selObjIcon)
};

// The frame's part: the menu items a hinted track point enables (the map
// wiring).
class HintView {
public:
    virtual ~HintView() = default;
    virtual void enablePointItems(bool enabled) = 0;  // itPoint1, itPoint2
};

// The track of the selection (the monitor wiring).
class HintTrack {
public:
    virtual ~HintTrack() = default;
    // trackPoints, newest first. Asked for the position only (withValues
    // false), `trackPoint` may leave the fix's values out but its place,
    // moment, `position`, `controlPoint` and `idObj` are set.
    virtual int trackCount() = 0;
    virtual bool trackPoint(int index, HintTrackPoint& out, bool withValues) = 0;
    // A click on a track point: its tick toggles, then get_chPointsChecked.
    virtual void toggleTrackPoint(int trackIndex) = 0;
};

// The bookmarks (the bookmark wiring): the cache, a photo bookmark's row
// and its window, the road-sign and camera pictures.
class HintBookmarks {
public:
    virtual ~HintBookmarks() = default;
    virtual std::span<const HoverBookmark> bookmarks() = 0;  // bookmarkCache
    // The row of a bookmark with a photo; none when the database is not
    // connected or the row is missing (the bookmark is then passed over).
    virtual std::optional<BookmarkPhotoRow> bookmarkPhoto(qint32 id) = 0;
    // The road-sign picture of group 0..7, image index; a camera picture
    // for group -1.
    virtual QImage signImage(int group, int index) = 0;
    // A click: fmMagnify with the bookmark's photo and comment, modal;
    // false when the row is missing (the bookmark is passed over).
    virtual bool openBookmarkPhoto(qint32 id) = 0;
};

// The track player (the player wiring): points later than the record of
// the player slider's position get no target. The builder uses 0 (the
// newest point) when it is negative or wholeRoute is on.
class HintPlayer {
public:
    virtual ~HintPlayer() = default;
    virtual int playerReference() = 0;
};

// The object selected in the objects tree (the monitor wiring): the header
// line of the hint, and the car picture of that line's icon.
class HintObject {
public:
    virtual ~HintObject() = default;
    // get_select_object with its allObjects entry; none when nothing is selected.
    virtual std::optional<SelectedObjectHeader> selectedObject() = 0;
};

// The viewer of the photo points near a click: their entries of
// sources.photoPoints, in list order.
class HintPhotoList {
public:
    virtual ~HintPhotoList() = default;
    virtual void openPhotoList(const std::vector<int>& photoPoints) = 0;
};

// The viewer of a web-camera bookmark (its link and its title without
// "[cam]"), opened by a click on the camera.
class HintWebCam {
public:
    virtual ~HintWebCam() = default;
    virtual void openWebCam(const QString& link, const QString& camera) = 0;
};

// The stored primitives of the active groups (the primitives wiring).
class HintPrimitives {
public:
    virtual ~HintPrimitives() = default;
    virtual std::span<const HoverPrimitive> grObjects() = 0;
};

// The tile-cache overlays of the visible view (the overlay wiring): the
// Wikimapia polygons and the people's-map objects, world pixels of the
// current zoom.
class HintOverlays {
public:
    virtual ~HintOverlays() = default;
    virtual std::span<const HoverShape> wikiPolygons() = 0;
    virtual std::span<const HoverShape> vectorOverlayObjects() = 0;
};

// A missing part is no data: no track, no bookmarks or shapes, no header,
// reference 0, and its clicks are skipped (a web camera still
// ends the click).
struct HintParts {
    HintView* view = nullptr;
    HintTrack* track = nullptr;
    HintObject* object = nullptr;
    HintBookmarks* bookmarks = nullptr;
    HintPrimitives* primitives = nullptr;
    HintWebCam* webCam = nullptr;
    HintPhotoList* photoList = nullptr;
    HintOverlays* overlays = nullptr;
    HintPlayer* player = nullptr;

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

class MapHints;

// The hint targets of the visible objects, rebuilt at every redraw of the
// visible picture (refresh_hints); it draws nothing.
class HintTargetsLayer : public MapLayer {
public:
    explicit HintTargetsLayer(MapHints& hints) : MapLayer(LayerSlot::Hints), hints_(hints) {}
    void draw(const LayerCanvas& c) override;

private:
    MapHints& hints_;
};

class MapHints {
public:
    MapHints(MapRenderer& map, Settings& settings, Session& session, SavedBackground& background);

    HintSources sources;
    HintParts parts;
    // The clock of the texts and of the build moment (tests fix it).
    std::function<double()> now;

    // -- the targets --
    struct Target {
        qint32 x = 0;  // picture pixels at the time of the build
        qint32 y = 0;
        qint32 index = 0;  // entry of its source
        quint8 source = 0;
        quint8 kind = 0;
        bool pinned = false;  // an all-vehicles position pinned inside the picture
    };
    enum Source : quint8 {
        kVehicles, kTrack, kParkings, kStops, kFuel, kPhotos, kHalvornEvents, kHalvornObjects, kItems
    };

    // refresh_hints: rebuilds the targets for a picture of `size` whose
    // top-left corner is world pixel (originX, originY). A call while a
    // build runs returns at once and the build runs once more after it.
    void refresh_hints(QSize size, qint64 originX, qint64 originY);
    // The same as the view's layer.
    HintTargetsLayer targetsLayer{*this};
    bool hintItemsReady() const { return ready_; }
    const std::vector<Target>& targets() const { return targets_; }
    // The text of a target, formatted now from its source (cut to 255).
    QString targetText(int i) const;
    // Date (whole days) and time (fraction) of a target.
    void targetMoment(int i, double& date, double& time) const;

    // -- the hover search (a move with no left or right button) --
    // Returns true when the move ends here (a bookmark, polygon or map
    // object was hinted); the hint lines of the targets do not end it.
    bool hoverSearch(int x, int y);

    // The balloon being shown.
    struct Line {
        quint8 kind = 0;
        int target = -1;  // the target whose text this is, -1 for a fixed text
        QString text;
    };
    int hoverX = 0;
    int hoverY = 0;
    std::vector<Line> hoverLines;
    int hintScrollIndex = 0;
    double hoverDate = 0;
    double hoverTime = 0;
    QImage preview;  // imTemp: the photo of a photo bookmark
    QString lineText(const Line& line) const;

    // Draws the balloon of `lines` near (x, y) on the picture.
    void RevealHint(int x, int y, const std::vector<Line>& lines);
    // The lamps timer's call while a hint is shown: the next window of
    // lines when they do not all fit.
    void revealAgain();

    // -- the click (after the release) --
    void ImageClick(double cursorLon, double cursorLat);
    std::vector<int> pickedPhotoPoints;

private:
    bool hoverBookmarks(const WorldPixel& m);
    bool hoverWiki(const WorldPixel& m, int x, int y);
    bool hoverUserMaps(const WorldPixel& m, int x, int y);
    bool hoverPeopleMap(const WorldPixel& m, int x, int y);
    void show(int x, int y, std::vector<Line> lines);
    // Where the balloon of `lines` (their shown `texts`) goes on the
    // picture; a road sign's or camera's picture into *signPicture.
    QRect balloonPlace(int x, int y, const std::vector<Line>& lines, const std::vector<QString>& texts,
                       const QFontMetrics& fm, QImage* signPicture);
    // The balloon itself, from the scroll position on (which moves on when
    // lines are left over and the hints scroll).
    QImage balloonPicture(QSize size, const std::vector<Line>& lines, const std::vector<QString>& texts,
                          const QFont& font);
    // The car picture set of a vehicle line's icon: the all-vehicles
    // position of the number in the line (the first position when none
    // matches), else the selected object's.
    int carIconOf(const QString& line);
    void build(QSize size, qint64 originX, qint64 originY);
    // The hover index of the targets made by build.
    void buildIndex(QSize size);
    // The hover point of target i, as the index reads it.
    HoverIndex::PointOf hoverPointOf() const;
    HintTextContext textContext() const;
    double clock() const;

    MapRenderer& map_;
    Settings& settings_;
    Session& session_;
    SavedBackground& background_;
    std::vector<Target> targets_;
    HoverIndex index_;
    bool ready_ = false;
    bool building_ = false;
    bool buildAgain_ = false;
    double buildMoment_ = 0;
    bool builtAllVehicles_ = false;
    double cursorLon_ = 0;
    double cursorLat_ = 0;
};

}  // namespace corvane
