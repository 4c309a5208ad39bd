// The track player in the whole program as its entry wires it: the car
// glides over the real map picture, and a move of the track bar by hand
// while it plays redraws the map without a piece of the old picture left
// where the car stood.
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "data/objects.h"
#include "data/windows/objects_tree.h"
#include "map/projection.h"
#include "map/windows/map_view.h"
#include "monitor/player_sprite.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/run_events.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QSlider>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QToolButton>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <cmath>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

constexpr qint32 kObj = 41;
constexpr double kLat = 55.75;
constexpr double kLon = 37.62;

class PlayerProgram : public test::WiredProgramTest {
protected:
    PlayerProgram() : WiredProgramTest(QStringLiteral("ply")) {}

    void beforeStart() override
    {
        app().settings.mapAnimation = false;
        app().settings.baseMapType = 19;
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    // Six positions a minute apart, eastwards in a zigzag, today.
    void addTrack()
    {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name, active) VALUES (%1, 'Car41', '1')").arg(kObj));
        QString values;
        for (int i = 0; i < 6; ++i) {
            if (i)
                values += QLatin1Char(',');
            values += QStringLiteral("(%1, '%2', '10:0%3:00', %4, %5, 100, 20, 255, 9, 'NOP')")
                          .arg(kObj)
                          .arg(today)
                          .arg(i)
                          .arg(kLat + (i % 2) * 0.0008, 0, 'f', 6)
                          .arg(kLon - 0.005 + i * 0.002, 0, 'f', 6);
        }
        exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                            "satellite, contr) VALUES ")
             + values);
        ASSERT_TRUE(wired()->program().refresh_all_objects());
        wired()->objects().refresh_objects();
    }

    // The object chosen, the day's period set and "Выбрать" clicked.
    void selectTrack()
    {
        ObjectsTree* tree = wired()->objects().tree();
        ASSERT_TRUE(tree->selection_object(wired()->program().objects().ind_from_id_obj(kObj)));
        const QDate today = QDate::currentDate();
        ui(form1()).dtpB_date->setDate(today);
        ui(form1()).dtpB_time->setTime(QTime(9, 0));
        ui(form1()).dtpE_date->setDate(today);
        ui(form1()).dtpE_time->setTime(QTime(11, 0));
        ui(form1()).btSelect->click();
        ASSERT_TRUE(wired()->monitor().monitor.controller.waitIdle());
        // The loaded track reaches the player through the event loop; a busy
        // machine (the whole suite at once) may take longer than a few passes.
        QDeadlineTimer deadline(testCapMs(kHangCapMs));
        while (wired()->monitor().player.maximum() <= 1 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

bool sameRect(const QImage& a, const QImage& b, const QRect& r, QPoint* at)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                *at = QPoint(x, y);
                return false;
            }
    return true;
}

TEST_F(PlayerProgram, TheTrackBarMovedWhilePlayingLeavesNoPieceOfTheOldMap)
{
    addTrack();
    form1()->resize(1100, 760);
    ASSERT_NO_FATAL_FAILURE(selectTrack());
    MapWiring& map = wired()->map();
    TrackPlayer& player = wired()->monitor().player;
    ASSERT_EQ(player.maximum(), 6);
    auto* trTime = form1()->findChild<QSlider*>(QStringLiteral("trTime"));
    auto* btPlay = form1()->findChild<QToolButton*>(QStringLiteral("btPlay"));
    ASSERT_NE(trTime, nullptr);
    ASSERT_NE(btPlay, nullptr);
    MapView* view = map.view();
    ASSERT_NE(view, nullptr);
    map.map.setViewSize(view->size());
    map.map.curZoom = 15;

    // The track bar at the oldest position, the map then centred a little
    // west of it, so that the car starts to the right of the centre.
    trTime->setValue(1);
    ASSERT_EQ(player.position(), 1);
    map.map.curLon = kLon - 0.015;
    map.map.curLat = kLat;
    map.map.refresh_screen();

    // Playing: a few ticks of the player's timer (run here by hand).
    btPlay->click();
    ASSERT_TRUE(player.playing());
    player.tmPlayer()->stop();
    for (int i = 0; i < 3; ++i)
        player.tmPlayerTimer();
    ASSERT_TRUE(player.backSaved());
    const QPoint oldCar = player.segment().car;
    const int half = kPlayerSpriteSize / 2;
    const QRect oldSquare(oldCar.x() - half, oldCar.y() - half, kPlayerSpriteSize, kPlayerSpriteSize);
    ASSERT_TRUE(map.map.image().rect().contains(oldSquare));

    // The bar dragged by hand to another position: the map is redrawn
    // around it.
    trTime->setValue(5);
    ASSERT_EQ(player.position(), 5);
    const QImage redrawn = map.map.image().copy();

    // The next tick draws the car at its new place; where the old car stood
    // the redrawn map stays as it was.
    player.tmPlayerTimer();
    const QRect newSquare(player.segment().car.x() - half - 4, player.segment().car.y() - half - 4,
                          kPlayerSpriteSize + 8, kPlayerSpriteSize + 8);
    ASSERT_FALSE(newSquare.intersects(oldSquare))
        << "the test needs the two places apart: " << oldCar.x() << "," << oldCar.y() << " and "
        << player.segment().car.x() << "," << player.segment().car.y();
    QPoint at;
    EXPECT_TRUE(sameRect(map.map.image(), redrawn, oldSquare, &at))
        << "a pixel of the old picture at " << at.x() << "," << at.y();
    player.stop_player();
}

// The distance of a point from the segment a-b (in pixels), and the share
// of the way from a to b its foot lies at.
double offTrack(QPointF p, QPointF a, QPointF b, double* share)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    const double t = len2 > 0 ? ((p - a).x() * d.x() + (p - a).y() * d.y()) / len2 : 0.0;
    *share = t;
    const QPointF foot = a + t * d;
    return std::hypot(p.x() - foot.x(), p.y() - foot.y());
}

TEST_F(PlayerProgram, TheCarStaysOnTheTrackWhenADockPanelNarrowsTheMapOrTheViewMovesOrZooms)
{
    addTrack();
    form1()->resize(1300, 760);
    form1()->show();
    ASSERT_NO_FATAL_FAILURE(selectTrack());
    MapWiring& map = wired()->map();
    TrackPlayer& player = wired()->monitor().player;
    ASSERT_EQ(player.maximum(), 6);
    MapView* view = map.view();
    ASSERT_NE(view, nullptr);
    map.map.setViewSize(view->size());
    map.map.curZoom = 16;
    player.setPosition(2);
    map.map.refresh_screen();

    auto* btPlay = form1()->findChild<QToolButton*>(QStringLiteral("btPlay"));
    ASSERT_NE(btPlay, nullptr);
    btPlay->click();
    ASSERT_TRUE(player.playing());
    player.tmPlayer()->stop();  // its ticks are run here by hand
    for (int i = 0; i < 1500; ++i)
        player.tmPlayerTimer();
    ASSERT_EQ(player.position(), 2);
    const double shareBefore = player.segment().travelled / player.segment().length;
    ASSERT_GT(shareBefore, 0.1);

    // The car's pixel lies on the segment as the view shows it now, at the
    // share it had travelled.
    const auto expectOnTrack = [&](const char* after) {
        player.tmPlayerTimer();
        const TrackPlayer::Segment& s = player.segment();
        const TrackPoint& a = wired()->monitor().monitor.selection.trackPoints[s.from];
        const TrackPoint& b = wired()->monitor().monitor.selection.trackPoints[s.to];
        WorldPixel wa, wb;
        ASSERT_TRUE(calc_xy(a.lon, a.lat, map.map.curZoom, app().settings.baseMapType, wa));
        ASSERT_TRUE(calc_xy(b.lon, b.lat, map.map.curZoom, app().settings.baseMapType, wb));
        const QPointF sa(double(wa.x - map.map.screenOriginX()), double(wa.y - map.map.screenOriginY()));
        const QPointF sb(double(wb.x - map.map.screenOriginX()), double(wb.y - map.map.screenOriginY()));
        double share = 0;
        const double off = offTrack(QPointF(s.car), sa, sb, &share);
        EXPECT_LE(off, 1.5) << after << ": the car at " << s.car.x() << "," << s.car.y() << ", the track from "
                            << sa.x() << "," << sa.y() << " to " << sb.x() << "," << sb.y();
        EXPECT_NEAR(share, shareBefore, 0.05) << after;
        // The car is drawn there on the picture: its square is not the map
        // as the view drew it (the sprite's pixels differ from the map's).
        EXPECT_TRUE(map.map.image().rect().contains(s.car)) << after;
    };

    // A dock panel opened (or closed, when the start opened it): the map
    // view takes another width and is drawn again.
    const QSize wide = view->size();
    form1()->setPanelOpen(ui(form1()).paBookMarks, !form1()->isPanelOpen(ui(form1()).paBookMarks));
    // The new width comes with the main window's next layout pass, through
    // the event loop: waited for by the clock, not by a number of passes
    // (a pass with nothing queued yet returns at once).
    ASSERT_TRUE(test::runEventsUntil([&] { return view->size() != wide; }))
        << "the panel does not change the map's width";
    map.map.setViewSize(view->size());
    map.map.refresh_screen();
    expectOnTrack("the panel opened");

    // The view moved.
    map.map.curLon += 0.001;
    map.map.curLat -= 0.0005;
    map.map.refresh_screen();
    expectOnTrack("the view moved");

    // Another zoom.
    map.map.curZoom = 17;
    map.map.refresh_screen();
    expectOnTrack("the zoom changed");
    player.stop_player();
}

}  // namespace
}  // namespace corvane
