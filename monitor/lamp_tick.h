#pragma once
// The lamp timer (`tmLampsTimer`, every 100 ms): the heartbeat of what moves
// or blinks between data changes. Each tick advances the animation phases
// (wait globe, processing box, markers of checked positions and of the
// security program's events, car sprite, bookmark flags, link-failure lamp,
// glow of the selected primitive), blinks the all-vehicles and alarm
// buttons, plays the repeating alarm sounds every 3 s, expires acknowledged
// security-program events, runs the periodic schedule status and puts the
// cursor coordinates into the status bar.
//
// A tick draws nothing: it records what the next paint shows (LampFrame)
// and asks for a repaint; the map overlay and the globe paint from that
// record in their paint events. Everything it reads or starts outside this
// class comes through LampInputs and LampActions. Main thread only.
#include "data/data_module.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace corvane {

struct Session;
struct Settings;

// A glow button's four gradient colours (Windows colour values, red in the
// low byte): colour, colour-to, mirror colour, mirror colour-to.
struct BlinkColours {
    quint32 colour;
    quint32 colourTo;
    quint32 mirror;
    quint32 mirrorTo;
    bool operator==(const BlinkColours&) const = default;
};
inline constexpr BlinkColours kBlinkSetA{0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE};
inline constexpr BlinkColours kBlinkSetB{0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0};

// The pen colour (ARGB) of the selected primitive's glow phase 0..4.
quint32 figureGlowColour(int phase);

struct GeoPoint {
    double lon = 0;
    double lat = 0;
    bool operator==(const GeoPoint&) const = default;
};

// One security-program event as the lamp tick sees it.
struct HalvornMark {
    qint32 id = 0;
    GeoPoint position;
    bool active = false;
    bool acknowledged = false;
    double ackTime = 0;  // stored time (day count)
};

// One node of the bookmarks tree.
struct BookmarkMark {
    qint32 id = 0;  // > 0 a bookmark, < 0 a group
    QString name;
    GeoPoint position;
    bool checked = false;
    bool photoMark = false;  // drawn as a photo mark, not a flag
};
// Whether a bookmark waves its flag: a bookmark (id >= 0) that is shown,
// not a photo mark, and not a road sign (a name beginning with "gr" or with
// "sg" at characters 5 and 6).
bool bookmarkFlagShown(const BookmarkMark& mark, bool showAll, bool showSelected);

// The selected drawing primitive: kind 1 point, 2 line, 3 polygon.
struct LampFigure {
    int kind = 0;
    QVector<GeoPoint> points;
};

// What the next paint shows, as the last tick left it.
struct LampFrame {
    int globeFrame = 0;     // picture of the wait globe, 0..53
    int linkPicture = 0;    // link-failure lamp: 0 none, 19 or 20
    bool processing = false;
    int earthFrame = 0;     // picture of the turning earth, 0..10
    QString processingText;
    QRect processingBox;
    int lampFrame = 0;      // markers of checked positions and events, 0..3
    QVector<GeoPoint> halvornMarks;
    QVector<GeoPoint> checkedMarks;
    bool smallMarks = false;  // zoom 14 or less: the small markers
    bool car = false;
    GeoPoint carPosition;
    int carPicture = 0;     // 6 x picture set + frame
    int flagFrame = 0;      // bookmark flags, 0..3
    QVector<GeoPoint> flags;
    bool figure = false;
    LampFigure figureShape;
    quint32 figureColour = 0;
};

// The lamp tick's own state (all start at 0, the steps at 1).
struct LampState {
    int globeFrame = 0;
    int earthFrame = 0;
    int lampFrame = 0;
    int lampFrameStep = 1;
    int carFrame = 0;
    int carFrameStep = 1;
    int blinkPhase = 0;
    int linkLampPhase = 0;
    int linkBlinkCount = 0;
    bool linkAnimOn = false;
    int soundTick = 0;
    int figureGlow = 0;
    int figureGlowStep = 1;
    QString cursorCoordShown;
    // Held while a tick runs; the zoom change and the map's scroll-bar
    // update hold it too, and a tick that finds it set does nothing.
    bool lampsBusy = false;
};

// The main window as the tick reads and changes it (the lamp wiring).
class LampWindow {
public:
    virtual ~LampWindow() = default;
    virtual bool statusBoardDown() = 0;     // btStatObjects
    virtual bool globeVisible() = 0;        // paGlobus
    virtual bool allButtonDown() = 0;       // btAll
    virtual bool alarmButtonEnabled() = 0;  // btAlarm
    virtual void playSound(int sound) = 0;  // without waiting
    virtual void blinkAllButton(const BlinkColours& checked) = 0;
    virtual void blinkAlarmButton(const BlinkColours& checked, const BlinkColours& normal) = 0;
    virtual void setCoordPanel(const QString& text) = 0;  // status-bar panel 2
    virtual void updateMap() = 0;    // repaint the map picture
    virtual void updateGlobe() = 0;  // repaint the wait globe
    virtual void refresh_mess_halvorn() = 0;
};

// The selected track and the map as the tick reads them (the monitor wiring).
class LampTrack {
public:
    virtual ~LampTrack() = default;
    virtual bool processingShown() = 0;
    virtual QString processingText() = 0;
    virtual QRect processingBox() = 0;  // overlayBox*
    virtual QVector<GeoPoint> checkedPositions() = 0;  // records of checkedPointIndexes
    virtual std::optional<GeoPoint> carPosition() = 0;  // when carPosValid
    virtual int carPictureSet() = 0;
    virtual int zoom() = 0;          // curZoom
    virtual double nowLocal() = 0;   // local date and time (day count)
    virtual double toLocal(double stored) = 0;
};

// The bookmarks tree's nodes, whose flags wave (the bookmark wiring).
class LampBookmarks {
public:
    virtual ~LampBookmarks() = default;
    virtual QList<BookmarkMark> bookmarks() = 0;
};

// The alarm list's unacknowledged alarms, which blink the alarm button and
// sound every 3 s (the alarms wiring).
class LampAlarms {
public:
    virtual ~LampAlarms() = default;
    virtual int alarmsUnacked() = 0;
};

// The primitive selected in the editor, whose outline pulses (the
// primitives wiring).
class LampFigures {
public:
    virtual ~LampFigures() = default;
    virtual std::optional<LampFigure> selectedFigure() = 0;  // when selectedFigure > -1
};

// The open schedule runs: the periodic status check while the status
// board is shown, and the missed point that sounds the schedule alarm.
class LampSchedules {
public:
    virtual ~LampSchedules() = default;
    virtual bool scheduleAlarm() = 0;
    virtual void refresh_schedule_status() = 0;
};

// The security program's events and link lamp (the security-program
// wiring): the unacknowledged count that sounds every 3 s, the markers that
// blink, the link lamp's step and the expiry after the hold time.
class LampHalvorn {
public:
    virtual ~LampHalvorn() = default;
    virtual int halvornOpenCount() = 0;
    virtual QList<HalvornMark> halvornEvents() = 0;
    virtual bool put_status_halvorn() = 0;  // true when the link lamp changed
    // m_active := 0 of the event (bound id); true when it was stored now
    // (the tick then reads the events again), false when it could not be,
    // or when it is stored later and its owner reads them again itself.
    virtual bool expireHalvornEvent(qint32 id) = 0;
};

// The map (the map wiring): the hint balloon shown under the mouse, drawn
// again on every tick (the next window of its lines when they do not all
// fit), and the cursor coordinates the mouse handler wrote.
class LampMap {
public:
    virtual ~LampMap() = default;
    virtual bool hintPending() = 0;
    virtual void revealHint() = 0;  // RevealHint(hoverX, hoverY, hoverLines)
    virtual QString cursorCoordText() = 0;
};

// The track player (the player wiring): while its timer tmPlayer runs, the
// car on the map is the player's and the tick leaves its own out.
class LampPlayer {
public:
    virtual ~LampPlayer() = default;
    virtual bool playerRunning() = 0;
};

// The tick's parts; the steps of a part that is not there are left out
// (what it reads counts as false, 0, empty).
struct LampParts {
    LampWindow* window = nullptr;
    LampTrack* track = nullptr;
    LampMap* map = nullptr;
    LampBookmarks* bookmarks = nullptr;
    LampAlarms* alarms = nullptr;
    LampFigures* figures = nullptr;
    LampSchedules* schedules = nullptr;
    LampHalvorn* halvorn = nullptr;
    LampPlayer* player = nullptr;

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

class LampTick {
public:
    static constexpr int kGlobeFrames = 54;
    static constexpr int kEarthFrames = 11;
    static constexpr int kSoundTicks = 30;
    static constexpr int kLinkTicks = 150;
    static constexpr int kAlarmSound = 1;
    static constexpr int kScheduleSound = 2;

    LampTick(Settings& settings, Session& session, LinkState& link);

    LampParts parts;

    void tmLampsTimer();

    const LampState& state() const { return state_; }
    LampState& state() { return state_; }
    const LampFrame& frame() const { return frame_; }
    // Back to the start phases (start-up).
    void reset();
    // A connection to the data source succeeded: the link-failure lamp goes
    // out now, not at its next phase, and the map under it is drawn again.
    void stopLinkAnimation();

private:
    bool linkLamp();       // false: the tick ends here
    void blink();
    // The parts of a tick, in their order.
    void globeAndSounds();   // the wait globe, the alarm sounds
    void processingBox();    // the processing box and its earth
    void positionMarks();    // security events, checked positions, the car
    void bookmarkFlags();
    void figureGlow();       // the glow of the selected primitive
    void expireEvents(const QList<HalvornMark>& events);

    Settings& settings_;
    Session& session_;
    LinkState& link_;
    LampState state_;
    LampFrame frame_;
};

}  // namespace corvane
