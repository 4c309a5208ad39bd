// Hints on the map: the texts per source, the targets of a redraw, the
// hover search in its order, the balloon and the clicks on map objects.
#include "tests/map/mapview_fixture.h"

#include <QBuffer>

#include "map/hint_icons.h"
#include "map/hint_texts.h"
#include "map/map_pictures.h"
#include "map/map_hints.h"
#include "map/mouse_interaction.h"
#include "map/projection.h"
#include "shell/durations.h"

using namespace corvane;
using corvane::test::MapViewFixture;

namespace CORVANE_TU {

// 1 April 2012, 12:00 stored; three hours east of Greenwich.
constexpr double kDate = 41000;
constexpr double kTime = 0.5;
// The offset is a fraction of a day and is negative east of Greenwich, so local time is the stored
// time minus the offset: 0.5 - (-0.125) = 0.625, which is 15:00. The expected texts below show
// 15:00 for this reason.
constexpr double kTz = -0.125;

// Turns on each text part that the first test expects, with speed in km/h. Tests that need fewer
// parts build their own context instead of changing this one.
HintTextContext allOn()
{
    HintTextContext c;
    c.infoTime = c.infoCoords = c.showUncontrolledCoords = c.infoSpeed = c.infoHeight = true;
    c.infoSatellites = c.infoCourse = c.infoIgnition = c.infoSimNumber = c.infoOnlineStatus = true;
    c.speedInKmh = true;
    c.seasonalTime = false;
    c.tzOffset = kTz;
    // Knows only SIM 1 of object 77, the pair that fixturePoint() carries, so the full text can
    // print "SIM1/ID:555". Another pair gives no value.
    c.simProfileId = [](qint32 idObj, int sim) -> std::optional<int> {
        if (idObj == 77 && sim == 1)
            return 555;
        return std::nullopt;
    };
    return c;
}

// The point that the text tests and the track tests start from. Its values are tied to the
// expected strings below, so a change here must be carried into them.
HintTrackPoint fixturePoint()
{
    HintTrackPoint p;
    p.fix.date = kDate;
    p.fix.time = kTime;
    p.position = true;
    // The value selects the navigation part: 0 prints "(GPS)", 1 prints "(ГЛОНАСС)" and 2 prints
    // both names.
    p.fix.system = 2;
    p.controlPoint = true;
    p.fix.contr = QStringLiteral("Склад");
    // More than six decimals on purpose: the expected text has 12.345678, so the distance is cut
    // after six decimals, where rounding would give 12.345679.
    p.fix.lcontr = 12.3456789;
    // Printed as 93 when km/h is on and unchanged as 50 when it is off, so the conversion belongs
    // to the text and the point keeps its stored unit.
    p.fix.speed = 50;
    p.fix.height = 120;
    p.fix.satellite = 7;
    p.fix.angle = 45;
    // Zero stands for ignition on: the expected text says "Зажигание=вкл." for it.
    p.fix.starter = 0;
    p.fix.online = 1;
    p.fix.sim = 1;
    p.idObj = 77;
    return p;
}

TEST(HintTexts, TrackPointWithEverySwitchOn)
{
    // The spacing is part of what is checked. The two literals join without a space, so
    // "Высота=120м" runs straight into "Спутники=7", while other parts bring their own double
    // spaces.
    const QString expected = QStringLiteral(
        "01.04.2012 15:00:00   (GPS+ГЛОНАСС) Склад (12.345678м) Скорость=93 км/ч  Высота=120м"
        "Спутники=7  Курс=45°  Зажигание=вкл.  SIM1/ID:555  (Online)");
    EXPECT_EQ(trackPointHintText(fixturePoint(), allOn()), expected);
}

// Satellites, course, ignition, SIM and online status are not switched off by hand here. The short
// result also shows that a newly made context leaves them off, although the point has a value for
// each.
TEST(HintTexts, TrackPointWithEverySwitchOffKeepsTheNavigationPart)
{
    HintTextContext off;
    off.infoTime = off.infoCoords = off.showUncontrolledCoords = off.infoSpeed = off.infoHeight = false;
    HintTrackPoint p = fixturePoint();
    p.fix.system = 0;
    EXPECT_EQ(trackPointHintText(p, off), QStringLiteral(" (GPS) "));
    p.fix.system = 1;
    EXPECT_EQ(trackPointHintText(p, off), QStringLiteral(" (ГЛОНАСС) "));
}

// One context and one point are changed step by step, so each expectation depends on the changes
// above it. New steps belong at the end or need their own objects.
TEST(HintTexts, PartsFollowTheirSwitches)
{
    HintTextContext c;
    c.infoTime = c.infoCoords = c.infoSpeed = false;
    c.infoHeight = c.infoSatellites = true;
    HintTrackPoint p = fixturePoint();
    p.fix.system = 0;
    EXPECT_EQ(trackPointHintText(p, c), QStringLiteral(" (GPS) Высота=120мСпутники=7  "));
    // No satellites: no satellite part; a point that is no control point
    // shows its place only with showUncontrolledCoords.
    p.fix.satellite = 0;
    p.controlPoint = false;
    c.infoHeight = false;
    c.infoCoords = true;
    c.showUncontrolledCoords = false;
    EXPECT_EQ(trackPointHintText(p, c), QStringLiteral(" (GPS) "));
    // The place name stands alone here, without the distance in brackets that the control point of
    // the first test prints after it.
    c.showUncontrolledCoords = true;
    EXPECT_EQ(trackPointHintText(p, c), QStringLiteral(" (GPS) Склад "));
    // Speed in miles per hour unless km/h is on; SIM without a known object.
    c.infoCoords = false;
    c.infoSpeed = true;
    // This context has no simProfileId set, and the text must still come out, with the SIM number
    // and no "/ID:" part.
    c.infoSimNumber = true;
    EXPECT_EQ(trackPointHintText(p, c), QStringLiteral(" (GPS) Скорость=50 миль/ч  SIM1  "));
}

// The sign alone picks the word, drain or fill, and the size is printed without its sign, rounded
// to whole litres: -35 gives a drain of 35, and both 0.6 and -0.6 give 1.
TEST(HintTexts, FuelDrainIsAnAmountBelowZero)
{
    HintTextContext c;
    c.tzOffset = kTz;
    HintFuelEvent e;
    // Date and time in one number, 41000.5. Taking off the offset gives 41000.625, printed as
    // 15:00 with dashes in the date, where the track point text uses dots.
    e.moment = kDate + kTime;
    e.amount = -35;
    EXPECT_EQ(fuelHintText(e, c), QStringLiteral("01-04-2012 15:00:00 Слив топлива, л:35"));
    e.amount = 0.6;  // a small fill is still a fill
    EXPECT_EQ(fuelHintText(e, c), QStringLiteral("01-04-2012 15:00:00 Заправка топлива, л:1"));
    e.amount = -0.6;
    EXPECT_EQ(fuelHintText(e, c), QStringLiteral("01-04-2012 15:00:00 Слив топлива, л:1"));
}

TEST(HintTexts, StandstillsHalvornAndPhotos)
{
    HintTextContext c;
    c.tzOffset = kTz;
    // A standstill holds its end and its length, and the text works out the start: 12:00 less 1/24
    // of a day is 11:00 stored, shown as 14:00 local.
    HintStandstill s;
    s.end = kDate + kTime;
    s.duration = 1.0 / 24;
    // The length is compared with what SecToLen itself returns, so this test fixes where the
    // length stands in the text and not how it is written.
    EXPECT_EQ(parkingHintText(s, c), QStringLiteral("Стоянка:01.04.2012 14:00:00 - 01.04.2012 15:00:00, длительность:")
                                         + SecToLen(1.0 / 24));
    EXPECT_TRUE(stopHintText(s, c).startsWith(QStringLiteral("Остановка:01.04.2012 14:00:00")));

    HintHalvornEvent e;
    e.moment = kDate + kTime;
    e.object = 12;
    e.partition = 3;
    e.code = 130;
    e.codeName = QStringLiteral("Тревога");
    e.codeKnown = true;
    e.text1 = QStringLiteral("первый");
    e.text2 = QStringLiteral("второй");
    // The second text comes before the first, and the object number follows its word without a
    // space. Both are part of the expected format.
    EXPECT_EQ(halvornEventHintText(e, c),
              QStringLiteral("01-04-2012 15:00:00Сообщение от Halvorn: объект12/3, код:130 (Тревога). второй. первый"));
    // With an unknown code the label "код:" stays, but both the number 130 and the name are left
    // out, even though the event still holds them.
    e.codeKnown = false;
    EXPECT_EQ(halvornEventHintText(e, c),
              QStringLiteral("01-04-2012 15:00:00Сообщение от Halvorn: объект12/3, код:. второй. первый"));
    HintHalvornObject o;
    o.object = 5;
    o.partition = 1;
    o.text1 = QStringLiteral("а");
    o.text2 = QStringLiteral("б");
    EXPECT_EQ(halvornObjectHintText(o), QStringLiteral("Объект Halvorn:5/1. б. а"));
    HintPhotoPoint ph;
    ph.name = QStringLiteral("Мост");
    ph.snippet = QStringLiteral("вид");
    EXPECT_EQ(photoHintText(ph), QStringLiteral("Мост (вид)"));
    // 300 characters are more than the limit, and the result must be exactly kHintTextMax long.
    EXPECT_EQ(cutHintText(QString(300, 'x')).size(), kHintTextMax);
    // The number is read back out of a finished line. The pattern must therefore keep in step with
    // the vehicle texts, which begin with "Объект:42 ". Letters in place of the number give no
    // value, not zero.
    EXPECT_EQ(vehicleNumberOfLine(QStringLiteral("Объект:42 \"A\" (B). ")), 42);
    EXPECT_FALSE(vehicleNumberOfLine(QStringLiteral("Объект:x ")).has_value());
}

// -- targets and the hover search over a renderer --

// A list of records the test fills by functions.
template <class Record>
struct FnRecords : HintRecords<Record> {
    std::function<int()> count;
    std::function<bool(int, Record&)> at;
    // An unset count makes the list empty, and an unset getter reports no record, so a test sets
    // up only the lists it uses.
    int size() const override { return count ? count() : 0; }
    bool get(int index, Record& out) const override { return at && at(index, out); }
};

// What the test sets of the hints' parts and lists; an unset call gives
// nothing (an empty list, no row, no header, no picture) and does nothing.
struct HintCalls {
    FnRecords<HintPhotoPoint> photoPoints;
    FnRecords<HintVehicle> vehicles;
    std::function<int()> trackCount;
    std::function<bool(int, HintTrackPoint&, bool)> trackPoint;
    std::function<int()> playerReference;
    std::function<std::span<const HoverBookmark>()> bookmarks;
    std::function<std::span<const HoverPrimitive>()> grObjects;
    std::function<std::span<const HoverShape>()> vectorOverlayObjects;
    std::function<std::optional<BookmarkPhotoRow>(qint32)> bookmarkPhoto;
    std::function<std::optional<SelectedObjectHeader>()> selectedObject;
    std::function<void(bool)> enablePointItems;
    std::function<void(int)> toggleTrackPoint;
    std::function<bool(qint32)> openBookmarkPhoto;
    std::function<void(const QString&, const QString&)> openWebCam;
    std::function<void(const std::vector<int>&)> openPhotoList;
};

// One object stands in for nine parts of the hints. Each call looks up its function in the shared
// HintCalls at that moment, so a test may set, replace or clear a function after the hints were
// wired up.
class FakeHintParts : public HintView,
                      public HintTrack,
                      public HintObject,
                      public HintBookmarks,
                      public HintPrimitives,
                      public HintWebCam,
                      public HintPhotoList,
                      public HintOverlays,
                      public HintPlayer {
public:
    explicit FakeHintParts(HintCalls& calls) : c_(calls) {}
    void enablePointItems(bool on) override
    {
        if (c_.enablePointItems)
            c_.enablePointItems(on);
    }
    int trackCount() override { return c_.trackCount ? c_.trackCount() : 0; }
    // The values flag is passed on, but the fixture's own function ignores it and hands out the
    // full record each time.
    bool trackPoint(int i, HintTrackPoint& out, bool values) override
    {
        return c_.trackPoint && c_.trackPoint(i, out, values);
    }
    void toggleTrackPoint(int i) override
    {
        if (c_.toggleTrackPoint)
            c_.toggleTrackPoint(i);
    }
    int playerReference() override { return c_.playerReference ? c_.playerReference() : 0; }
    std::span<const HoverBookmark> bookmarks() override
    {
        return c_.bookmarks ? c_.bookmarks() : std::span<const HoverBookmark>();
    }
    // HintCalls has no function for these polygons, so this list is empty in all tests of the
    // fixture.
    std::span<const HoverShape> wikiPolygons() override { return {}; }
    std::span<const HoverPrimitive> grObjects() override
    {
        return c_.grObjects ? c_.grObjects() : std::span<const HoverPrimitive>();
    }
    std::span<const HoverShape> vectorOverlayObjects() override
    {
        return c_.vectorOverlayObjects ? c_.vectorOverlayObjects() : std::span<const HoverShape>();
    }
    std::optional<BookmarkPhotoRow> bookmarkPhoto(qint32 id) override
    {
        return c_.bookmarkPhoto ? c_.bookmarkPhoto(id) : std::nullopt;
    }
    std::optional<SelectedObjectHeader> selectedObject() override
    {
        return c_.selectedObject ? c_.selectedObject() : std::nullopt;
    }
    // Gives a null image, so the sign bookmark test checks the kind and text of the line without a
    // sign picture.
    QImage signImage(int, int) override { return {}; }
    bool openBookmarkPhoto(qint32 id) override { return c_.openBookmarkPhoto && c_.openBookmarkPhoto(id); }
    void openWebCam(const QString& link, const QString& camera) override
    {
        if (c_.openWebCam)
            c_.openWebCam(link, camera);
    }
    void openPhotoList(const std::vector<int>& list) override
    {
        if (c_.openPhotoList)
            c_.openPhotoList(list);
    }

private:
    // A reference and not a copy: changes a test makes to its HintCalls are seen at once, and the
    // HintCalls must outlive this object.
    HintCalls& c_;
};

// Joins MapHints to the fake parts and to plain vectors. A test fills the vectors, calls build()
// to make the targets of a redraw, then hoverSearch() or ImageClick(), and reads the result from
// hints or from its own functions.
class HintsTest : public MapViewFixture {
protected:
    HintsTest() : hints(*renderer, settings, session, background)
    {
        settings.pointHints = true;
        settings.allObjectsMode = false;
        settings.wholeRoute = true;
        settings.seasonalTime = false;
        session.tzOffset = kTz;
        renderer->refresh_screen();
        // A fixed clock, 18:00 stored on the day of the points, so that no text depends on when
        // the test runs.
        hints.now = [] { return kDate + 0.75; };
        // The same fake is given nine times, once for each interface, and each pointer converts to
        // its own base class.
        hints.parts = {&fake, &fake, &fake, &fake, &fake, &fake, &fake, &fake, &fake};
        hints.sources.photoPoints.records = &calls.photoPoints;
        hints.sources.vehicles.records = &calls.vehicles;
        // This function and those below read the vectors when they are called. Assigning a vector
        // later in a test is therefore enough, with no new wiring.
        calls.trackCount = [this] { return int(track.size()); };
        calls.trackPoint = [this](int i, HintTrackPoint& out, bool) {
            // The track checks its index before reading. The photo and vehicle functions below do
            // not, and rely on being asked only for indexes below their count.
            if (i < 0 || size_t(i) >= track.size())
                return false;
            out = track[size_t(i)];
            return true;
        };
        calls.photoPoints.count = [this] { return int(photos.size()); };
        calls.photoPoints.at = [this](int i, HintPhotoPoint& out) {
            out = photos[size_t(i)];
            return true;
        };
        calls.vehicles.count = [this] { return int(vehicles.size()); };
        calls.vehicles.at = [this](int i, HintVehicle& out) {
            out = vehicles[size_t(i)];
            return true;
        };
        // The spans point into the vectors without copying. They hold only until the vector is
        // changed, so a function called during a search must not change these lists.
        calls.bookmarks = [this] { return std::span<const HoverBookmark>(bookmarks); };
        calls.grObjects = [this] { return std::span<const HoverPrimitive>(primitives); };
        calls.vectorOverlayObjects = [this] { return std::span<const HoverShape>(people); };
    }

    // The position of a picture pixel.
    QPointF at(int x, int y) const
    {
        // The screen origin turns a picture pixel into a world pixel, which is then projected back
        // to degrees at the current zoom. Tests can so place objects by pixel whatever the map
        // position is.
        double lon = 0, lat = 0;
        calc_LonLat(renderer->screenOriginX() + x, renderer->screenOriginY() + y, renderer->curZoom,
                    settings.baseMapType, lon, lat);
        return QPointF(lon, lat);
    }
    // World pixels, not degrees. The vertices of a HoverShape are given this way, while those of a
    // HoverPrimitive come from at().
    QPointF worldAt(int x, int y) const
    {
        return QPointF(double(renderer->screenOriginX() + x), double(renderer->screenOriginY() + y));
    }

    // The time is the stored time, before the offset. The point is made an ordinary one, so that
    // its line has the track point kind, 0.
    HintTrackPoint point(int x, int y, double time = kTime)
    {
        HintTrackPoint p = fixturePoint();
        const QPointF ll = at(x, y);
        p.fix.lon = ll.x();
        p.fix.lat = ll.y();
        p.fix.time = time;
        p.controlPoint = false;
        return p;
    }

    HintPhotoPoint photo(int x, int y, const char* name)
    {
        HintPhotoPoint p;
        const QPointF ll = at(x, y);
        p.lon = ll.x();
        p.lat = ll.y();
        p.name = QString::fromUtf8(name);
        p.snippet = QStringLiteral("s");
        return p;
    }

    // Does what a redraw does, with the current view size and origin. Changed tracks, photos or
    // vehicles need a new build before the hover search sees them as targets.
    void build() { hints.refresh_hints(renderer->viewSize(), renderer->screenOriginX(), renderer->screenOriginY()); }

    // Puts the kind number before each text, as in "14|Мост (s)", so one comparison checks both
    // the kinds and the order of the lines.
    QStringList lines() const
    {
        QStringList out;
        for (const MapHints::Line& l : hints.hoverLines)
            out << QString::number(l.kind) + QLatin1Char('|') + hints.lineText(l);
        return out;
    }

    // The order of these members matters. They are constructed from top to bottom, so background
    // exists before hints takes it and calls before fake does, and they are destroyed in reverse.
    SavedBackground background;
    HintCalls calls;
    FakeHintParts fake{calls};
    MapHints hints;
    std::vector<HintTrackPoint> track;
    std::vector<HintPhotoPoint> photos;
    std::vector<HintVehicle> vehicles;
    std::vector<HoverBookmark> bookmarks;
    std::vector<HoverPrimitive> primitives;
    std::vector<HoverShape> people;
};

TEST_F(HintsTest, NoTargetsWhilePointHintsAreOff)
{
    track = {point(100, 100)};
    settings.pointHints = false;
    build();
    EXPECT_TRUE(hints.targets().empty());
    EXPECT_FALSE(hints.hintItemsReady());
    EXPECT_FALSE(hints.hoverSearch(100, 100));
    EXPECT_TRUE(hints.hoverLines.empty());
}

// Of six points three remain: index 1 repeats the pixel of index 0, index 3 is no position, and
// index 4 lies beyond the 800 pixel width. A target's index is the place in the source list, not
// among the targets, hence 0, 2 and 5.
TEST_F(HintsTest, TargetsOfTheTrackAreFilteredAndDeduplicated)
{
    HintTrackPoint notPosition = point(300, 300);
    notPosition.position = false;
    track = {point(100, 100), point(100, 100), point(101, 100), notPosition,
             point(900, 100) /* off the picture */, point(-2, 50) /* within the -3 margin */};
    build();
    ASSERT_TRUE(hints.hintItemsReady());
    ASSERT_EQ(hints.targets().size(), 3u);
    EXPECT_EQ(hints.targets()[0].index, 0);
    EXPECT_EQ(hints.targets()[1].index, 2) << "the second point at the same pixel makes no target";
    EXPECT_EQ(hints.targets()[2].index, 5);

    // The player's reference point: only points not later than it.
    settings.wholeRoute = false;
    track = {point(100, 100, 0.5), point(200, 100, 0.4), point(300, 100, 0.6)};
    // Point 1 has the time 0.4. The points at 0.5 and 0.6 are later and drop out, which leaves
    // index 1 alone. The list need not be in time order for this.
    calls.playerReference = [] { return 1; };
    build();
    ASSERT_EQ(hints.targets().size(), 1u);
    EXPECT_EQ(hints.targets()[0].index, 1);
}

TEST_F(HintsTest, HeaderLineAndThePointUnderTheMouse)
{
    track = {point(200, 150)};
    calls.selectedObject = [] {
        return std::optional<SelectedObjectHeader>({12, QStringLiteral("Газель"), QStringLiteral("А123ВС")});
    };
    int enabled = 0;
    // Adds one only for a call with true, so the count below means the items were switched on
    // once; calls with false do not show in it.
    calls.enablePointItems = [&](bool on) { enabled += on; };
    build();
    // The mouse is 3 and 4 pixels off, a distance of 5 and so within reach. The result is false
    // although lines were found, so the lines and not the return value tell whether a track hint
    // is shown.
    EXPECT_FALSE(hints.hoverSearch(203, 154)) << "track hints do not end the move";
    ASSERT_EQ(hints.hoverLines.size(), 2u);
    EXPECT_EQ(lines()[0], QStringLiteral("6|Объект12: \"Газель\" (А123ВС)"));
    EXPECT_EQ(lines()[1], QStringLiteral("0|") + trackPointHintText(track[0], HintTextContext::fromSettings(settings, kTz, kDate + 0.75)));
    EXPECT_EQ(enabled, 1);
    // The time of the point, local: 15:00.
    EXPECT_DOUBLE_EQ(hints.hoverDate, kDate);
    EXPECT_NEAR(hints.hoverTime, 0.625, 1e-9);
    EXPECT_TRUE(background.shown) << "the balloon saved what it covers";

    // 8 pixels or more away: nothing.
    hints.hoverLines.clear();
    // Exactly 8 pixels away, so the limit itself is outside. The selected object is still set,
    // which shows that its header line is not given without a hit.
    EXPECT_FALSE(hints.hoverSearch(208, 150));
    EXPECT_TRUE(hints.hoverLines.empty());
}

// The header describes the owner of a track, so it goes when the only hit is a photo point.
// Without a selected object the single photo line must stay.
TEST_F(HintsTest, HeaderIsDroppedOverPhotoPointsAlone)
{
    photos = {photo(300, 200, "Мост")};
    calls.selectedObject = [] {
        return std::optional<SelectedObjectHeader>({12, QStringLiteral("Газель"), QStringLiteral("А123ВС")});
    };
    build();
    hints.hoverSearch(300, 200);
    EXPECT_EQ(lines(), QStringList({QStringLiteral("14|Мост (s)")}));
    // No object selected: the photo point's line alone.
    calls.selectedObject = nullptr;
    hints.hoverSearch(301, 201);
    EXPECT_EQ(lines(), QStringList({QStringLiteral("14|Мост (s)")}));
}

TEST_F(HintsTest, TwoTargetsGiveTwoLinesAnchoredAtTheLater)
{
    // The track lies newest first; the whole route is shown.
    track = {point(300, 200, 0.35), point(305, 203, 0.3), point(330, 200, 0.25)};
    build();
    hints.hoverSearch(302, 201);
    ASSERT_EQ(hints.hoverLines.size(), 2u);
    EXPECT_EQ(hints.hoverLines[0].target, 0);
    EXPECT_EQ(hints.hoverLines[1].target, 1);
    EXPECT_EQ(hints.hoverX, hints.targets()[1].x);
    EXPECT_EQ(hints.hoverY, hints.targets()[1].y);
    // The second target sets the time as well as the place: 0.3 stored plus 0.125 is 0.425. Taking
    // it from the first would give 0.475.
    EXPECT_NEAR(hints.hoverTime, 0.3 + 0.125, 1e-9) << "the time of the last target hit";

    // Lines of header kinds alone (two photo points, no object): the first
    // line goes, as the header rule says.
    track.clear();
    photos = {photo(300, 200, "A"), photo(305, 203, "B")};
    build();
    hints.hoverSearch(302, 201);
    // "A" is dropped and "B" stays. The rule looks at the kinds of the lines, so with two photo
    // lines and no header the first photo line takes the header's place.
    EXPECT_EQ(lines(), QStringList({QStringLiteral("14|B (s)")}));
}

TEST_F(HintsTest, AllVehiclesEastOfTheViewArePinnedWithTheirDistance)
{
    settings.allObjectsMode = true;
    HintVehicle v;
    v.idObj = 42;
    v.name = QStringLiteral("Газель");
    v.plate = QStringLiteral("А1");
    v.fix.date = kDate;
    v.fix.time = kTime;
    // Far to the right of the 800 pixel view. The target is moved to x = 760, 40 pixels inside the
    // edge, and marked as pinned.
    const QPointF east = at(2000, 300);
    v.fix.lon = east.x();
    v.fix.lat = east.y();
    HintVehicle near = v;
    const QPointF here = at(100, 100);
    near.fix.lon = here.x();
    near.fix.lat = here.y();
    near.idObj = 7;
    vehicles = {v, near};
    build();
    ASSERT_EQ(hints.targets().size(), 2u);
    EXPECT_EQ(hints.targets()[0].x, 800 - 40);
    EXPECT_TRUE(hints.targets()[0].pinned);
    EXPECT_TRUE(hints.targetText(0).startsWith(QStringLiteral("Объект:42 \"Газель\" (А1). Расстояние:")));
    EXPECT_TRUE(hints.targetText(0).contains(QStringLiteral("км.01-04-2012 15:00:00  ")));
    // The second vehicle lies inside the view, so its text has no distance. Only the pinned one
    // tells how far away it is.
    EXPECT_FALSE(hints.targetText(1).contains(QStringLiteral("Расстояние:")));
    // The marker stands 8 pixels above its point: hovering there finds it.
    hints.hoverSearch(100, 92);
    ASSERT_EQ(hints.hoverLines.size(), 1u);
    EXPECT_EQ(hints.hoverLines[0].kind, kHintVehicle);
}

TEST_F(HintsTest, BookmarksByTheirKind)
{
    settings.bookmarksPanelOpen = true;
    settings.showAllBookmarks = true;
    settings.bookmarkLabels = true;
    const QPointF p = at(400, 300);
    // The values are longitude, latitude, name, id, the photo mark, the checked mark and the
    // camera link. This one is neither a photo, nor checked, nor a camera.
    bookmarks = {{p.x(), p.y(), QStringLiteral("gr01xx05"), 1, false, false, {}}};
    build();
    EXPECT_FALSE(hints.hoverSearch(405, 302)) << "a plain bookmark is hinted only without labels";
    settings.bookmarkLabels = false;
    // A bookmark hit ends the move, so the result is true, unlike for track points. No build is
    // needed after the setting changes, since the search reads the settings and the bookmarks
    // itself.
    EXPECT_TRUE(hints.hoverSearch(405, 302));
    EXPECT_EQ(lines(), QStringList({QStringLiteral("13|gr01xx05")}));

    // Only the letters "xx" became "sg", and the line changes from kind 13 to kind 12: the kind is
    // read from the name.
    bookmarks[0].name = QStringLiteral("gr01sg05");
    background.drop();
    EXPECT_TRUE(hints.hoverSearch(405, 302));
    EXPECT_EQ(lines(), QStringList({QStringLiteral("12|gr01sg05")}));
    EXPECT_FALSE(hints.hoverSearch(410, 300)) << "10 pixels away";

    // A hidden bookmark (not checked, only selected ones shown) is passed.
    settings.showAllBookmarks = false;
    settings.showSelectedBookmarks = true;
    EXPECT_FALSE(hints.hoverSearch(405, 302));
}

TEST_F(HintsTest, PhotoBookmarkNeedsItsRow)
{
    settings.bookmarksPanelOpen = true;
    settings.showAllBookmarks = true;
    const QPointF p = at(400, 300);
    bookmarks = {{p.x(), p.y(), QStringLiteral("photo"), 9, true, false, {}}};
    // The function below captures this by reference, so filling it later changes the answer
    // without a new build.
    std::optional<BookmarkPhotoRow> row;  // none: the database is not connected
    calls.bookmarkPhoto = [&](qint32 id) {
        EXPECT_EQ(id, 9);
        return row;
    };
    build();
    // Without a row there is no text or picture to show, and the bookmark counts as not hit,
    // although the mouse is exactly on it.
    EXPECT_FALSE(hints.hoverSearch(400, 300));
    QImage jpeg(40, 30, QImage::Format_RGB32);
    jpeg.fill(Qt::red);
    row = BookmarkPhotoRow{QStringLiteral("Фото моста"), corvane::test::encodeImage(jpeg, "JPG")};
    EXPECT_TRUE(hints.hoverSearch(400, 300));
    EXPECT_EQ(lines(), QStringList({QStringLiteral("7|Фото моста")}));
    // Only the size is compared. JPEG loses detail, so the decoded pixels need not equal the
    // picture that was encoded.
    EXPECT_EQ(hints.preview.size(), QSize(40, 30));
}

TEST_F(HintsTest, UserMapPointBeatsPolygonAndTheSmallerPolygonWins)
{
    settings.showVectorMaps = true;
    // Four corners without repeating the first one. The search must treat the ring as closed.
    const auto ring = [this](int x0, int y0, int x1, int y1) {
        return std::vector<QPointF>{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
    };
    // The first value is the shape type: 3 is a polygon, 2 a line and 1 a point.
    HoverPrimitive big{3, ring(100, 100, 500, 500), QStringLiteral("big")};
    HoverPrimitive small{3, ring(200, 200, 300, 300), QStringLiteral("small")};
    HoverPrimitive pointObj{1, {at(250, 250)}, QStringLiteral("point")};
    // The larger polygon comes first, so simply taking the first hit would fail. At (250, 250)
    // both contain the mouse, and the one of 100 by 100 pixels wins over the one of 400 by 400.
    primitives = {big, small};
    build();
    EXPECT_TRUE(hints.hoverSearch(250, 250));
    EXPECT_EQ(lines(), QStringList({QStringLiteral("18|small")}));
    EXPECT_TRUE(hints.hoverSearch(450, 450));
    EXPECT_EQ(lines(), QStringList({QStringLiteral("18|big")}));
    primitives = {big, small, pointObj};
    // 3 pixels off in each direction, about 4.2 in all, and still inside both polygons. The point
    // wins although it is last in the list.
    EXPECT_TRUE(hints.hoverSearch(253, 247));
    EXPECT_EQ(lines(), QStringList({QStringLiteral("18|point")}));
    // A line within 4 pixels.
    primitives = {{2, {at(600, 100), at(700, 100)}, QStringLiteral("road")}};
    EXPECT_TRUE(hints.hoverSearch(650, 103));
    EXPECT_EQ(lines(), QStringList({QStringLiteral("18|road")}));
    // 5 pixels from the line is out of reach, where 3 pixels was a hit.
    EXPECT_FALSE(hints.hoverSearch(650, 105));
}

TEST_F(HintsTest, PeoplesMapObjectNamedDashesShowsItsSecondText)
{
    settings.peopleVectorLayer = true;
    HoverShape s;
    s.type = 3;
    s.vertices = {worldAt(100, 100), worldAt(200, 100), worldAt(200, 200), worldAt(100, 200)};
    s.name = QStringLiteral("---");
    s.text2 = QStringLiteral("Дом 5");
    people = {s};
    build();
    EXPECT_TRUE(hints.hoverSearch(150, 150));
    EXPECT_EQ(lines(), QStringList({QStringLiteral("17|Дом 5")}));
    // Switching the layer off takes effect at the next search, without a new build.
    settings.peopleVectorLayer = false;
    EXPECT_FALSE(hints.hoverSearch(150, 150));
}

TEST_F(HintsTest, ClicksToggleEveryNearPositionAndOpenPhotos)
{
    // The click at (301, 301) is within about 2 pixels of the first two points and 19 from the
    // third, so only indexes 0 and 1 are toggled.
    track = {point(300, 300), point(303, 302), point(320, 300)};
    photos = {photo(300, 300, "a"), photo(302, 301, "b"), photo(299, 303, "c")};
    QList<int> toggled;
    std::vector<int> listed;
    calls.toggleTrackPoint = [&](int i) { toggled << i; };
    calls.openPhotoList = [&](const std::vector<int>& l) { listed = l; };
    const QPointF m = at(301, 301);
    // The click takes a position in degrees, not pixels. No build comes before it, so clicks must
    // work from the lists themselves and not from the targets of a redraw.
    hints.ImageClick(m.x(), m.y());
    EXPECT_EQ(toggled, QList<int>({0, 1}));
    EXPECT_EQ(listed, std::vector<int>({0, 1, 2}));

    // A photo bookmark within reach opens its photo and nothing else.
    settings.bookmarksPanelOpen = true;
    settings.showAllBookmarks = true;
    bookmarks = {{m.x(), m.y(), QStringLiteral("photo"), 4, true, false, {}}};
    int opened = 0;
    calls.openBookmarkPhoto = [&](qint32 id) {
        ++opened;
        // True tells the hints that the photo was opened, and the click ends there: the three
        // photo points at the same place must not open their list as well.
        return id == 4;
    };
    listed.clear();
    hints.ImageClick(m.x(), m.y());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(listed.empty());

    // A web camera bookmark opens the camera window with its name.
    bookmarks = {{m.x(), m.y(), QStringLiteral("[cam]Мост"), 5, false, false, QStringLiteral("http://cam")}};
    QString camera;
    calls.openWebCam = [&](const QString& link, const QString& name) { camera = link + "|" + name; };
    hints.ImageClick(m.x(), m.y());
    // The mark "[cam]" is taken off the name before it is passed on as the camera's name.
    EXPECT_EQ(camera, QStringLiteral("http://cam|Мост"));
}

TEST_F(HintsTest, ABuildAskedForDuringABuildRunsAfterIt)
{
    track = {point(100, 100)};
    int counts = 0;
    calls.trackCount = [&] {
        // Counts the builds that read the track. Only the first one asks for another, otherwise
        // the requests would never end.
        ++counts;
        if (counts == 1)
            build();  // a source that pumps messages and triggers a redraw
        return int(track.size());
    };
    build();
    EXPECT_EQ(counts, 2) << "no wait loop: the second build ran after the first";
    EXPECT_TRUE(hints.hintItemsReady());
    // One target and not two: the second build starts from an empty list and does not add to the
    // first one's targets.
    EXPECT_EQ(hints.targets().size(), 1u);
}

TEST_F(HintsTest, AFailingSourceLeavesNoHints)
{
    track = {point(100, 100)};
    build();
    ASSERT_TRUE(hints.hintItemsReady());
    // The exception must be caught inside the build. The targets of the good build before it are
    // dropped too, so no hint points to a record that can no longer be read.
    calls.trackPoint = [](int, HintTrackPoint&, bool) -> bool { throw std::runtime_error("gone"); };
    build();
    EXPECT_FALSE(hints.hintItemsReady());
    EXPECT_FALSE(hints.hoverSearch(100, 100));
    EXPECT_TRUE(hints.targets().empty());
}

TEST_F(HintsTest, LongBalloonScrollsOneLineACallAndStartsAgain)
{
    // A view only 120 pixels high cannot hold 30 lines, which is the condition for scrolling.
    renderer->setViewSize(QSize(400, 120));
    renderer->refresh_screen();
    settings.hintAutoScroll = true;
    std::vector<MapHints::Line> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({kHintPhotoPoint, -1, QStringLiteral("строка %1").arg(i)});
    // revealAgain() gets no lines of its own and repeats the balloon from hoverLines, so they are
    // set here as well as passed to RevealHint().
    hints.hoverLines = many;
    hints.hintScrollIndex = 0;
    hints.RevealHint(10, 10, hints.hoverLines);
    EXPECT_EQ(hints.hintScrollIndex, 1);
    // The first call moved the index from 0 to 1, and 28 more bring it to 29, the last of the 30
    // lines. The next call goes back to 0.
    for (int i = 0; i < 28; ++i)
        hints.revealAgain();
    EXPECT_EQ(hints.hintScrollIndex, 29);
    hints.revealAgain();
    EXPECT_EQ(hints.hintScrollIndex, 0) << "after the last line it starts again";
    // A balloon whose lines all fit does not scroll.
    hints.hoverLines.resize(2);
    hints.hintScrollIndex = 0;
    hints.revealAgain();
    EXPECT_EQ(hints.hintScrollIndex, 0);
}

TEST(HintIcons, EachLineKindHasItsPicturesAtItsPlace)
{
    // The heights follow the line's top of 30: most pictures stand 2 above it at 28, the car 18
    // above it at 12. The sign bookmark and the unknown kind 99 have no picture.
    const struct {
        quint8 kind;
        std::vector<QPoint> at;  // for a line at top 30
    } cases[] = {
        {kHintTrackPoint, {QPoint(6, 28)}},
        {kHintControlPoint, {QPoint(6, 28)}},
        {kHintParking, {QPoint(6, 28)}},
        {kHintStop, {QPoint(6, 28)}},
        {kHintVehicle, {QPoint(-10, 12)}},
        {kHintPhotoBookmark, {QPoint(4, 35), QPoint(6, 26)}},
        {kHintHalvornObject, {QPoint(6, 28)}},
        {kHintHalvornEvent, {QPoint(6, 28)}},
        {kHintSignBookmark, {}},
        {kHintPlainBookmark, {QPoint(4, 38), QPoint(6, 28)}},
        {kHintPhotoPoint, {QPoint(6, 28)}},
        {kHintWikiPolygon, {QPoint(3, 28)}},
        {kHintFuelEvent, {QPoint(6, 28)}},
        {kHintPeopleMap, {QPoint(3, 28)}},
        {kHintUserMap, {QPoint(3, 28)}},
        {99, {}},
    };
    for (const auto& c : cases) {
        const std::vector<HintIconPicture> icon = hintLineIcon(c.kind, 30, 0);
        std::vector<QPoint> at;
        for (const HintIconPicture& p : icon) {
            EXPECT_FALSE(p.image.isNull()) << int(c.kind);
            at.push_back(p.at);
        }
        EXPECT_EQ(at, c.at) << "kind " << int(c.kind);
    }
    // Kinds of one picture list differ by their picture.
    EXPECT_NE(hintLineIcon(kHintHalvornObject, 0, 0)[0].image, hintLineIcon(kHintHalvornEvent, 0, 0)[0].image);
    EXPECT_NE(hintLineIcon(kHintWikiPolygon, 0, 0)[0].image, hintLineIcon(kHintPeopleMap, 0, 0)[0].image);
    // Each car set takes six pictures in the list, so set 3 begins at picture 18.
    EXPECT_EQ(hintLineIcon(kHintVehicle, 0, 3)[0].image, mapPicture(PictureList::PngCar, 18));
    EXPECT_EQ(hintLineIcon(kHintVehicle, 0, 99)[0].image, mapPicture(PictureList::PngCar, 0))
        << "an unknown picture set draws the first";
}

// A vehicle line's icon is the car of its object: in the all-vehicles view
// the position whose number the line names (the first position when none
// does), otherwise the selected object.
TEST_F(HintsTest, AVehicleLineShowsTheCarOfItsObject)
{
    // The balloon of a line hinted at (10, 10) stands at (22, 22); its
    // first line's car covers (6, 14) of the balloon with its body.
    const auto shownCar = [&](const QString& line) {
        // The checked pixel is the balloon's corner plus the place on the car: 22 + 6 = 28 and 22
        // + 14 = 36. If the balloon's offset from the mouse changes, these numbers must follow.
        hints.RevealHint(10, 10, {{kHintVehicle, -1, line}});
        return renderer->image().pixelColor(28, 36).rgb();
    };
    // The same spot within the car picture. The car begins at x = -10 in the balloon, so 6 there
    // is 16 here, and its top lies 12 above the balloon's, so 14 becomes 26.
    const auto car = [](int set) { return mapPicture(PictureList::PngCar, 6 * set).pixelColor(16, 26).rgb(); };
    // The test tells cars apart by one pixel's colour, so it means something only if the compared
    // sets differ there.
    ASSERT_NE(car(1), car(2));
    ASSERT_NE(car(2), car(3));

    settings.allObjectsMode = true;
    HintVehicle a;
    a.idObj = 5;
    a.iconType = 1;
    HintVehicle b;
    b.idObj = 42;
    b.iconType = 2;
    vehicles = {a, b};
    // The number 42 in the line leads to the second vehicle and its set 2. The next line names 99,
    // which no vehicle has, and gets set 1 of the first vehicle.
    EXPECT_EQ(shownCar(QStringLiteral("Объект:42 \"Б\" (В). ")), car(2));
    EXPECT_EQ(shownCar(QStringLiteral("Объект:99 \"Б\" (В). ")), car(1));

    settings.allObjectsMode = false;
    // The fourth value is the icon set of the selected object. Set 3 is used by neither vehicle,
    // so a car taken from the vehicle list would be noticed.
    calls.selectedObject = [] { return SelectedObjectHeader{42, QStringLiteral("Б"), QStringLiteral("В"), 3}; };
    EXPECT_EQ(shownCar(QStringLiteral("Объект42: \"Б\" (В)")), car(3));
}

TEST_F(HintsTest, BalloonRestoresThePictureBitForBit)
{
    // QImage shares its pixels until one copy is written to, so this keeps the picture as it was
    // before the balloon is painted.
    const QImage before = renderer->image();
    photos = {photo(300, 200, "Мост")};
    build();
    hints.hoverSearch(300, 200);
    EXPECT_NE(renderer->image(), before);
    background.restore(renderer->image());
    EXPECT_EQ(renderer->image(), before);
}

TEST_F(HintsTest, ManyTrackPointsKeepOneTargetPerPixelStep)
{
    // 200,000 points along a diagonal: consecutive points at one pixel are
    // merged, and the hover finds the nearest ones only.
    const QPointF a = at(0, 0);
    const QPointF b = at(799, 599);
    track.resize(200000);
    for (size_t i = 0; i < track.size(); ++i) {
        // Divided by one less than the count, so f runs from 0 to exactly 1 and the last point
        // lands on the far corner.
        const double f = double(i) / double(track.size() - 1);
        track[i] = fixturePoint();
        track[i].fix.lon = a.x() + (b.x() - a.x()) * f;
        track[i].fix.lat = a.y() + (b.y() - a.y()) * f;
        track[i].controlPoint = false;
    }
    build();
    // The diagonal crosses 799 columns and 599 rows. If each crossing gives a new pixel, that
    // makes at most 799 + 599 + 1 = 1399 targets, and at least one for nearly every column.
    EXPECT_LE(hints.targets().size(), 1400u);
    EXPECT_GE(hints.targets().size(), 799u);
    hints.hoverSearch(400, 300);
    // Within 8 pixels lies a stretch of about 16 pixels of the diagonal, some 13 columns with
    // about 1.75 targets each. That is roughly 22 lines, so the bounds of 5 and 40 leave room for
    // rounding.
    EXPECT_GE(hints.hoverLines.size(), 5u);
    EXPECT_LE(hints.hoverLines.size(), 40u);
}

}  // namespace
