#pragma once
// The track player: a car picture, turned to the direction of travel,
// glides over the map from one position of the selection to the next at
// `spSpeed` times real time, driven by the 10 ms `tmPlayerTimer`. The track
// bar of the player strip is the time slider of the track: each of its
// moves, by hand or by the timer, makes its position the current point of
// the map (`trTimePositionChanged`).
//
// The track bar's range and position are kept here (minimum 1, maximum the
// number of positions; the maximum is the newest position); the strip only
// shows them, so a value outside the range or equal to the current one
// changes nothing. Each tick draws on the map picture in memory (the 48 x 48
// square under the car saved and put back, the played piece in the online
// pen) and asks for a repaint; the whole map is redrawn only by a move by
// hand, or when the car nears the picture's border.
//
// The map, the point list and the gauges are reached through PlayerHost.
// Main thread only.
#include "monitor/player_index.h"
#include "monitor/selection.h"
#include "monitor/track_monitor.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

namespace corvane {

struct Settings;
struct Session;

// What the player asks of the map, the point list, the gauges and the
// settings store (the player wiring).
class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    // The visible map picture (null when there is none).
    virtual QImage* mapPicture() = 0;
    // The world pixel of the picture's top-left corner.
    virtual qint64 originX() = 0;
    virtual qint64 originY() = 0;
    // The world pixel of a place at the current zoom; false when it does not convert.
    virtual bool worldPixel(double lon, double lat, qint64& x, qint64& y) = 0;
    // Scrolls the map smoothly towards a place.
    virtual void animate_screen(double lon, double lat) = 0;
    // The current point of the map (curLon, curLat).
    virtual void setCurrentPoint(double lon, double lat) = 0;
    virtual void refresh_screen() = 0;
    // Repaints the map picture as it is in memory.
    virtual void repaintMap() = 0;
    // Forgets the hint's saved background (hintPending, hintBackSaved).
    virtual void dropHint() = 0;
    // Makes a point list entry the current one (one begin/end update).
    virtual void selectListRow(int row) = 0;
    virtual void refresh_speedometer() = 0;
    virtual void refresh_fuel_level() = 0;
    // The track, the stop and parking marks and the stop marks up to the
    // player's position, drawn on the picture at the given origin.
    virtual void drawTrack(QPainter& canvas, qint64 originX, qint64 originY) = 0;
    // The selected object's moving car picture (48 x 48).
    virtual QImage carPicture() = 0;
    virtual void save_params() = 0;
};

class TrackPlayer : public QObject, public TrackMonitorPlayer {
    Q_OBJECT
public:
    static constexpr int kTickMs = 10;
    static constexpr int kMinSpeed = 1;
    static constexpr int kMaxSpeed = 100;

    TrackPlayer(Selection& selection, Settings& settings, Session& session, QObject* parent = nullptr);

    PlayerHost* host = nullptr;

    // -- the track bar --
    int minimum() const { return 1; }
    int maximum() const { return maximum_; }
    int position() const { return position_; }
    // Moves the track bar (the position change runs); false, and nothing
    // happens, for the current value or one outside the range.
    bool setPosition(int position);
    // TrackMonitorPlayer: the range after a selection; with fewer than two
    // positions the strip is disabled and the range is 1..1.
    void playerRange(int positions) override;
    // TrackMonitorPlayer: the track is drawn up to the bar's position.
    std::optional<std::pair<int, int>> slider() override { return std::make_pair(maximum_, position_); }
    bool enabled() const { return enabled_; }

    // -- the strip --
    int speed() const { return speed_; }
    bool playing() const { return timer_.isActive(); }
    QTimer* tmPlayer() { return &timer_; }
    const QString& timeText() const { return timeText_; }
    // lbTime, also set by the selection.
    void setTimeText(const QString& text);

    // player(enable): the strip's controls follow.
    void player(bool enable);
    void stop_player();
    // The map was redrawn: the square saved under the car belongs to the
    // picture before it and is not put back.
    void mapRedrawn();
    void btPlayClick();
    void tmPlayerTimer();
    void trTimePositionChanged();
    void AdvGlowButton1Click();  // "В начало маршрута"
    void AdvGlowButton2Click();  // "На одну точку назад"
    void AdvGlowButton5Click();  // "На одну точку вперед"
    void AdvGlowButton6Click();  // "В конец маршрута"
    // The event buttons: tag 1 back (btBackAct), tag 2 forward (btForwardAct).
    void btBackActClick(int tag);
    void btMinusClick();
    void btPlusClick();
    void spSpeedChange(int value);
    void chAllRouteClick(bool checked);

    // -- state the other parts read --
    bool positioned() const { return playerPositioned_; }
    bool stepping() const { return playerStepping_; }
    bool advancing() const { return playerAdvancing_; }
    bool segmentReady() const { return playerSegmentReady_; }
    bool backSaved() const { return playerBackSaved_; }
    // The record index of the track bar's position (the list entry).
    int currentRecord();
    const PlayerIndex& index();

    // The prepared segment (for checks).
    struct Segment {
        int from = -1;  // the older record (the track bar's point)
        int to = -1;    // the newer record (the next position)
        double length = 0;  // pixels
        qint64 seconds = 0;
        double pixelStep = 0;
        double theta = 0;
        QPoint fromScreen;
        QPoint toScreen;
        // The ends' world pixels and the view they were placed in: a view
        // that moved, changed its size or its zoom places them anew.
        qint64 fromWorldX = 0, fromWorldY = 0, toWorldX = 0, toWorldY = 0;
        qint64 originX = 0, originY = 0;
        double travelled = 0;
        QPoint car;
        QPoint last;  // the end of the played piece drawn so far
        qint64 ticks = 0;
        qint64 tickLimit = 0;
        double speedMs = 0;
        double distanceKm = 0;
        double baseKm = 0;  // the drawn track's length at the segment's start

        // Places the ends at their world pixels in the view whose top left
        // corner is the world pixel (ox, oy).
        void place(qint64 fx, qint64 fy, qint64 tx, qint64 ty, qint64 ox, qint64 oy)
        {
            fromWorldX = fx;
            fromWorldY = fy;
            toWorldX = tx;
            toWorldY = ty;
            originX = ox;
            originY = oy;
            fromScreen = QPoint(int(fx - ox), int(fy - oy));
            toScreen = QPoint(int(tx - ox), int(ty - oy));
        }
    };
    const Segment& segment() const { return seg_; }
    const QImage& sprite() const { return playerSprite_; }

signals:
    void positionChanged(int position);
    void rangeChanged(int maximum);
    void playingChanged(bool playing);
    void enabledChanged(bool enabled);
    void timeTextChanged(const QString& text);
    void speedChanged(int speed);

private:
    void prepareSegment();
    // Places the prepared segment's ends on the picture as the view is now;
    // the travelled share of the segment is kept. True when they moved.
    bool followView();
    void putBackground(QImage& picture);
    bool positionLike(int record) const;
    void stopTimer();
    QString shownTime(double stored) const;

    Selection& selection_;
    Settings& settings_;
    Session& session_;
    PlayerIndex index_;
    QTimer timer_;

    int maximum_ = 1;
    int position_ = 1;
    int speed_ = 2;
    bool enabled_ = false;
    QString timeText_;

    bool playerSegmentReady_ = false;
    bool playerStepping_ = false;
    bool playerAdvancing_ = false;
    bool playerPositioned_ = false;
    bool playerBackSaved_ = false;
    QImage playerBackBitmap_;
    int playerBackX_ = 0;
    int playerBackY_ = 0;
    QImage playerSprite_;
    Segment seg_;
};

}  // namespace corvane
