/*
 * Ties the Halvorn link, its event book, the map layer, the hints and the Halvorn windows together
 * around one shared data_ record. An event from the link is written on a worker through postWrite;
 * once it has landed, refresh_mess_halvorn reads the lists on another worker, the book applies
 * them, and the map's event places and picture follow. Acknowledgements and expiries from the map
 * and menus end in the same refresh. The constructor registers this object with the seams, the
 * lamps and the hints, and the destructor withdraws it.
 */
#include "app/halvorn_wiring.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "data/data_module.h"
#include "data/db_error.h"
#include "data/window_read.h"
#include "data/window_write.h"
#include "intake/windows/halvorn_controls.h"
#include "intake/windows/tfmconnect_halvorn.h"
#include "intake/windows/tfmsethalvorn.h"
#include "map/hint_texts.h"
#include "map/map_hints.h"
#include "map/projection.h"
#include "monitor/halvorn_event_book.h"
#include "monitor/windows/lamp_pictures.h"
#include "shell/app.h"
#include "shell/database_connection.h"
#include "shell/daycount.h"
#include "shell/files.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/message_balloon.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>

#include <type_traits>

namespace corvane {
namespace {

constexpr int kAttentionTitle = 378;  // "ВНИМАНИЕ!"
constexpr int kNotRunningText = 379;  // "Halvorn не был запущен ранее. ..."
constexpr int kSureTitle = 529;       // "Вы уверены?"
constexpr int kAckAllText = 530;      // "Отквитировать все неквитированные сообщения Halvorn ..."
constexpr int kNewEventSound = 0;
constexpr int kGlobeMs = 250;
// How the close's list counts the writes that did not land.
const QString kReceivedEvents = QStringLiteral("событий охраны");
const QString kAcknowledgements = QStringLiteral("квитирований");
const QString kExpiries = QStringLiteral("снятий с карты");

// The texts are looked up at each call and not kept here, so a changed text appears with the next
// refresh.
QList<HalvornEventName> currentNames()
{
    return halvornEventNames([](int n) { return restr(n); });
}

}  // namespace

// The active events as the hints read them.
class HalvornWiring::EventHints : public HintRecords<HintHalvornEvent> {
public:
    // Keeps a reference, not a copy: the hints see the lists as the last refresh left them, and
    // data_ must outlive this object.
    explicit EventHints(const HalvornMapData& data) : data_(data) {}
    int size() const override { return int(data_.events.size()); }
    bool get(int index, HintHalvornEvent& out) const override
    {
        // The list can shrink between two calls, so an index from an earlier size is refused here.
        if (index < 0 || index >= data_.events.size())
            return false;
        const HalvornEventRow& e = data_.events[index];
        // The record is reset first, so nothing from the previous event stays in it. A code
        // missing from the names leaves codeName and codeKnown at their defaults.
        out = HintHalvornEvent();
        out.lon = e.lon;
        out.lat = e.lat;
        out.moment = e.time;
        out.object = e.object;
        out.partition = e.partition;
        out.code = e.code;
        for (const HalvornEventName& n : data_.names)
            if (n.code == e.code) {
                out.codeName = n.text;
                out.codeKnown = true;
                break;
            }
        out.text1 = e.address;
        out.text2 = e.name;
        return true;
    }

private:
    const HalvornMapData& data_;
};

// The known objects as the hints read them.
class HalvornWiring::ObjectHints : public HintRecords<HintHalvornObject> {
public:
    // A live view of data_, like the event hints, and bound to the same lifetime.
    explicit ObjectHints(const HalvornMapData& data) : data_(data) {}
    int size() const override { return int(data_.objects.size()); }
    bool get(int index, HintHalvornObject& out) const override
    {
        if (index < 0 || index >= data_.objects.size())
            return false;
        const HalvornObjectRow& o = data_.objects[index];
        out = HintHalvornObject();
        out.lon = o.lon;
        out.lat = o.lat;
        out.object = o.object;
        out.partition = o.partition;
        out.text1 = o.address;
        out.text2 = o.name;
        return true;
    }

private:
    const HalvornMapData& data_;
};

// The parts are made in order of need: the names before the link that gets them, and the link and
// book before the controls whose clicks use them. Windows or menu items that were not made are
// passed over, so the link also works without them.
HalvornWiring::HalvornWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, DataModule& data)
    : app_(app), dataModule_(data), form_(&form), map_(map), monitor_(monitor),
      writes_(std::make_unique<WindowWrite>(QStringLiteral("halvorn_write"),
                                           QStringLiteral("запись в таблицу s_halvorn не завершена"))),
      reads_(std::make_unique<WindowRead>())
{
    data_.names = currentNames();
    book_ = std::make_unique<HalvornEventBook>(data_, data);
    link_ = std::make_unique<HalvornLink>(app.settings, *this, this);
    link_->eventNames = data_.names;
    const LampPictures& pictures = LampPictures::instance();
    layer_ = std::make_unique<HalvornLayer>(data_, app.settings, app.session, map.map.curZoom,
                                            std::array<QImage, 2>{pictures.halvorn(0), pictures.halvorn(1)});
    map.map.layers.add(*layer_);
    eventHints_ = std::make_unique<EventHints>(data_);
    objectHints_ = std::make_unique<ObjectHints>(data_);
    // The hints get plain pointers to objects owned here; the destructor must take them back.
    map.hints.sources.halvornEvents.records = eventHints_.get();
    map.hints.sources.halvornObjects.records = objectHints_.get();

    Timer7_ = new QTimer(this);
    Timer7_->setObjectName(QStringLiteral("Timer7"));
    // Four ticks a second. The timer is only prepared here: showConnecting and coordRequest start
    // it and closeConnecting stops it.
    Timer7_->setInterval(kGlobeMs);
    connect(Timer7_, &QTimer::timeout, this, [this] { Timer7Timer(); });
    app.pollingTimers.add(Timer7_);

    buildControls();

    if (QAction* ack = map.controls() ? map.controls()->itKvitMessHalvorn : nullptr)
        connect(ack, &QAction::triggered, this, [this] { itKvitMessHalvornClick(); });
    if (auto* w = app.forms.fmConnect_halvorn.data()) {
        connect(w, &TfmConnect_halvorn::coordsClicked, this, [this](int object, int partition) {
            // The answer to a coordinate request is the map's current position at the moment of
            // the click, latitude first.
            link_->set_coords_halvorn(map_.map.curLat, map_.map.curLon, object, partition);
        });
        connect(w, &TfmConnect_halvorn::cancelClicked, this, [this] { link_->cancel(); });
    }
    if (auto* w = app.forms.fmSetHalvorn.data()) {
        connect(w, &TfmSetHalvorn::startClicked, this, [this] {
            if (!RunProcess(app_.settings.halvornCommand, false, true))
                addLogLine(QStringLiteral("Не удалось запустить: ") + app_.settings.halvornCommand);
        });
        connect(w, &TfmSetHalvorn::connectClicked, this, [this] { link_->socket_connect(); });
        connect(w, &TfmSetHalvorn::disconnectClicked, this, [this] { link_->socket_disconnect(); });
        connect(w, &TfmSetHalvorn::pingClicked, this,
                [this] { link_->send_command(quint16(HalvornCommand::Ping)); });
        connect(w, &TfmSetHalvorn::applyClicked, this, [this, w] {
            // The window's values must reach the settings before save_params, or the old ones
            // would be saved.
            w->apply(app_.settings);
            app_.seams.shell.save_params();
            w->close();
        });
    }

    // Registered last, since from here on other parts can call in and need the link, the book and
    // the controls in place.
    app.seams.intake.halvorn = this;
    monitor.lamps.lamps.parts.halvorn = this;
}

HalvornWiring::~HalvornWiring()
{
    // Its outcomes come back here: gone first (a write waiting on a held
    // table is cut, see WindowWrite).
    writes_.reset();
    reads_.reset();
    // Each registration is withdrawn only if it still points here, so one that another object has
    // taken over is left alone.
    if (monitor_.lamps.lamps.parts.halvorn == this)
        monitor_.lamps.lamps.parts.halvorn = nullptr;
    if (app_.seams.intake.halvorn == this)
        app_.seams.intake.halvorn = nullptr;
    if (map_.hints.sources.halvornEvents.records == eventHints_.get())
        map_.hints.sources.halvornEvents.records = nullptr;
    if (map_.hints.sources.halvornObjects.records == objectHints_.get())
        map_.hints.sources.halvornObjects.records = nullptr;
    map_.objects.halvornEvents.clear();
    // The link goes before the controls, because host methods such as releaseButton still reach
    // for them.
    link_.reset();
    layer_.reset();
    controls_.reset();
}

// Null until buildControls has run, so callers must test the result.
QToolButton* HalvornWiring::btHalvorn() const
{
    return controls_ ? controls_->btHalvorn() : nullptr;
}

QLabel* HalvornWiring::imgNet() const
{
    return controls_ ? controls_->imgNet() : nullptr;
}

void HalvornWiring::buildControls()
{
    if (!form_)
        return;
    controls_ = std::make_unique<HalvornControls>(app_.settings.halvornShowAll, app_.settings.halvornLabels);
    connect(controls_.get(), &HalvornControls::linkClicked, this, [this](bool down) { link_->btHalvornClick(down); });
    connect(controls_->itViewAllHalvorn, &QAction::triggered, this, [this] { itViewAllHalvornClick(); });
    connect(controls_->itMemAllHalvorn, &QAction::triggered, this, [this] { itMemAllHalvornClick(); });
    connect(controls_->itKvitAllHalvorn, &QAction::triggered, this, [this] { itKvitAllHalvornClick(); });
    connect(controls_->itSetHalvorn, &QAction::triggered, this, [this] { itSetHalvornClick(); });
    for (QWidget* w : controls_->rowWidgets())
        form_->addSourceWidget(w);
    // The controls are built and connected even when Halvorn is switched off; the setting decides
    // only whether they are shown.
    controls_->setShown(app_.settings.useHalvorn);
    put_net(0);
}

// Converts the clock to the stored form, using the session's zone offset and the seasonal setting.
// Receipt, acknowledgement and reading all take their time from here, so that stored moments can
// be compared with each other.
double HalvornWiring::nowStored() const
{
    return localToStored(Now(), app_.session.tzOffset, app_.settings.seasonalTime);
}

// Runs write on the writes' worker with an HalvornEvents of its own, then hands the result to
// landed. As write runs on the worker, it should capture values and leave this object's members
// alone; landed is the place to touch the book and the lists. It is skipped after an error and
// while the program closes.
template <class Write, class Landed>
void HalvornWiring::postWrite(const QString& kind, Write write, Landed landed)
{
    writes_->post(
        kind, dataModule_.localParams(),
        [write = std::move(write)](const DatabaseConnection& db, QString* error) {
            using Result = std::invoke_result_t<Write&, HalvornEvents&>;
            HalvornEvents events(db.database());
            try {
                return write(events);
            } catch (const DbError& failure) {
                *error = QString::fromUtf8(failure.what());
                // The lambda must return something of the write's type, be it bool or Stored. This
                // empty value is not used, as the error text stops the outcome before landed.
                return Result{};
            }
        },
        [this, landed = std::move(landed)](auto result, const QString& error) {
            // Once closing, a failure is not said here: the close's list
            // names it (WindowWrite).
            if (app_.session.closing)
                return;
            if (!error.isEmpty()) {
                // The lists are not reloaded.
                app_.MyExcept(this, error);
                return;
            }
            landed(result);
        });
}

// The flag is passed as a pointer to member, so one routine serves both menu items. The tick is
// set from the setting after the flip, which keeps the two in step even if the action has already
// changed its own tick. A null item still flips, saves and refreshes.
void HalvornWiring::toggle(bool Settings::*flag, QAction* item)
{
    app_.settings.*flag = !(app_.settings.*flag);
    if (item)
        item->setChecked(app_.settings.*flag);
    app_.seams.shell.save_params();
    refresh_mess_halvorn();
}

void HalvornWiring::itViewAllHalvornClick()
{
    toggle(&Settings::halvornShowAll, controls_ ? controls_->itViewAllHalvorn : nullptr);
}

void HalvornWiring::itMemAllHalvornClick()
{
    toggle(&Settings::halvornLabels, controls_ ? controls_->itMemAllHalvorn : nullptr);
}

void HalvornWiring::itKvitAllHalvornClick()
{
    if (app_.seams.shell.rightDenied(RightAckAllAlarms))
        return;
    if (!MessageBalloon::confirmed(
            app_.balloon.ask(restr(kSureTitle), restr(kAckAllText), BalloonKind::Confirmation, BalloonButtons::YesNo)))
        return;
    // Taken after the question is answered and carried by value, so the stored time is that of the
    // consent, however long the write has to wait.
    const double now = nowStored();
    postWrite(
        kAcknowledgements,
        [now](HalvornEvents& events) {
            events.acknowledgeAll(now);
            return true;
        },
        [this](bool) {
            // The book is told only after the write has landed; a failed write changes neither its
            // state nor the lists.
            book_->noteAcknowledgedAll();
            refresh_mess_halvorn();
        });
}

void HalvornWiring::itKvitMessHalvornClick()
{
    WorldPixel click;
    // The click is turned into world pixels at the current zoom and map type, and the event search
    // below uses the same two, so both sides are measured on one scale.
    if (!calc_xy(map_.mouse.clickLon, map_.mouse.clickLat, map_.map.curZoom, app_.settings.baseMapType, click))
        return;
    const int at = halvornEventAt(data_.events, click, map_.map.curZoom, app_.settings.baseMapType);
    if (at < 0)
        return;
    // The number is copied out, not the index: a refresh may replace the list before the write
    // runs, and the index could then mean another event.
    const qint32 id = data_.events[at].id;
    const double now = nowStored();
    postWrite(
        kAcknowledgements,
        [id, now](HalvornEvents& events) {
            events.acknowledgeOne(id, now);
            return true;
        },
        [this](bool) {
            book_->noteAcknowledgedOne();
            refresh_mess_halvorn();
        });
}

void HalvornWiring::itSetHalvornClick()
{
    if (auto* w = app_.forms.fmSetHalvorn.data()) {
        // Showing alone would leave an already open window behind the others, so it is also raised
        // and activated.
        w->show();
        w->raise();
        w->activateWindow();
    }
}

// Copies the lamps' current globe frame into the connecting window and does not advance it, so
// both show the same picture.
void HalvornWiring::Timer7Timer()
{
    if (app_.session.closing)
        return;
    if (auto* w = app_.forms.fmConnect_halvorn.data())
        w->setGlobe(LampPictures::instance().globe(monitor_.lamps.lamps.state().globeFrame));
}

void HalvornWiring::refresh_mess_halvorn()
{
    data_.names = currentNames();
    // The link is given the new names together with data_, and before the early return, so names
    // stay current even without a database.
    link_->eventNames = data_.names;
    if (app_.session.noDatabase || app_.session.closing)
        return;
    // On a worker: a table another workstation holds keeps the read, not
    // the window. A read that failed leaves the lists as they were and says
    // why; one behind a held table fills them once the table is free.
    const double now = nowStored();
    // The worker gets the time by value and builds its result apart from data_. Only the callback
    // that receives the reading applies it, so the hints and the layer don't meet a half-filled
    // list.
    reads_->start(
        dataModule_.localParams(),
        [now](const DatabaseConnection& db, QString* error) { return HalvornEventBook::read(db, now, error); },
        [this](HalvornEventBook::Reading reading) {
            // The order of this condition matters: apply must run whether or not sound is on. With
            // soundOn first, muting the program would also stop the lists from being updated.
            if (book_->apply(std::move(reading)) && app_.settings.soundOn)
                monitor_.lamps.playSound(kNewEventSound);
            // The places are rebuilt from the new events before the redraw, so the map does not
            // draw with the old ones.
            placeEvents();
            map_.map.refresh_screen();
        },
        [this](const QString& error, bool busy) {
            app_.Memo_Lines_Add(readFailureText(QStringLiteral("События охраны"), error, busy));
        });
}

void HalvornWiring::refresh_obj_halvorn()
{
    // The objects are read with the events.
    refresh_mess_halvorn();
}

// Rebuilt whole, one entry per event in the order of data_.events, so index 2 here is event 2
// there. Latitude comes first.
void HalvornWiring::placeEvents()
{
    std::vector<HalvornEventPlace>& places = map_.objects.halvornEvents;
    places.clear();
    for (const HalvornEventRow& e : data_.events)
        places.push_back({e.lat, e.lon});
}

void HalvornWiring::reset_status_halvorn()
{
    link_->reset_status_halvorn();
}

// The image number is remembered even when there are no controls to show it.
void HalvornWiring::put_net(int image)
{
    lampImage_ = image;
    if (controls_)
        controls_->put_net(image);
}

int HalvornWiring::unacked() const
{
    return book_->unacked();
}

int HalvornWiring::halvornOpenCount()
{
    return book_->openCount();
}

QList<HalvornMark> HalvornWiring::halvornEvents()
{
    QList<HalvornMark> out;
    out.reserve(data_.events.size());
    // GeoPoint takes longitude first, the reverse of the places filled by placeEvents.
    for (const HalvornEventRow& e : data_.events)
        out.append(HalvornMark{e.id, GeoPoint{double(e.lon), double(e.lat)}, true, e.acknowledged, e.ackTime});
    return out;
}

bool HalvornWiring::put_status_halvorn()
{
    return link_->put_status_halvorn();
}

// Returns false on every path, because the write has only been queued and nothing is stored yet;
// the result shows up through the later refresh. For instance, a second tick for event 7 finds 7
// in expiring_ and posts nothing.
bool HalvornWiring::expireHalvornEvent(qint32 id)
{
    // On the writes' worker, after the writes before it; the lists are read
    // again once it has landed. A tick meanwhile does not ask again, and one
    // after a failure does.
    if (expiring_.contains(id) || app_.session.closing)
        return false;
    expiring_.insert(id);
    writes_->post(
        kExpiries, dataModule_.localParams(),
        [id](const DatabaseConnection& db, QString*) { return HalvornEvents(db.database()).expire(id); },
        [this, id](bool stored, const QString&) {
            // The number is released before the result is looked at, so a failed write does not
            // block the event for good. No message is shown for the failure.
            expiring_.remove(id);
            if (stored && !app_.session.closing)
                refresh_mess_halvorn();
        });
    return false;
}

void HalvornWiring::addLogLine(const QString& line)
{
    if (auto* w = app_.forms.fmSetHalvorn.data())
        w->addLogLine(line);
}

void HalvornWiring::releaseButton()
{
    // Does nothing when the controls were not built; otherwise the button comes up without a
    // click.
    if (QToolButton* bt = btHalvorn())
        bt->setChecked(false);
}

void HalvornWiring::confirmStarted()
{
    app_.balloon.ask(restr(kAttentionTitle), restr(kNotRunningText), BalloonKind::Information, BalloonButtons::Ok);
}

void HalvornWiring::showConnecting()
{
    if (auto* w = app_.forms.fmConnect_halvorn.data())
        w->showConnecting();
    // Called once directly, so the window has its picture at once and not only after the first 250
    // ms.
    Timer7Timer();
    Timer7_->start();
}

void HalvornWiring::closeConnecting()
{
    Timer7_->stop();
    if (auto* w = app_.forms.fmConnect_halvorn.data())
        w->hide();
}

void HalvornWiring::halvornEvent(const HalvornEvent& e)
{
    // The time of receipt, not of the write's landing (it can wait on a
    // held table).
    const double received = nowStored();
    // The event and its position are copied into the two lambdas, since the caller's event may be
    // gone when the write lands.
    postWrite(kReceivedEvents, [e, received](HalvornEvents& events) { return events.store(e, received); },
              [this, lat = e.lat, lon = e.lon](HalvornEvents::Stored stored) {
                  book_->noteStored(stored);
                  // Only a newly inserted event moves the map's centre; any other outcome leaves
                  // the user's view where it is. The move draws nothing itself: the redraw comes
                  // from the refresh below, once its read has succeeded.
                  if (stored == HalvornEvents::Stored::Inserted) {
                      map_.map.curLon = double(lon);
                      map_.map.curLat = double(lat);
                  }
                  refresh_mess_halvorn();
              });
}

void HalvornWiring::badPacket(const QString& line)
{
    app_.Memo_Lines_Add(line);
}

void HalvornWiring::coordRequest(const HalvornRequest& r)
{
    if (auto* w = app_.forms.fmConnect_halvorn.data())
        w->showRequest(r.object, r.partition);
    Timer7Timer();
    // Starting a running timer only begins its interval again, so a second request while the
    // window is open is harmless. The ticks go on until closeConnecting.
    Timer7_->start();
}

}  // namespace corvane
