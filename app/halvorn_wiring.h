#pragma once
// The security-program link joined to the program: the link and its
// connection sequence behind the main window's btHalvorn, the options
// button with its menu pmHalvorn, the lamp panel paNET with imgNet (all
// built by HalvornControls and put into the main window's source row), the
// connect window with its globe timer `Timer7` (250 ms, owned here), the
// settings window with the link log, the events in s_halvorn (read on a
// worker with its own connection, WindowRead: a table another workstation
// holds never keeps the window, a read that failed keeps the lists as they
// were and says why in the log), their map layer, hints and markers, and the
// acknowledgements (one from the map's context menu, all from the menu).
//
// The received events and the acknowledgements are written off the main
// thread, on a worker with its own connection (WindowWrite), in the order
// they came, and so are the lamp tick's expiries: a write on s_halvorn while
// another workstation holds it waits until the table is free instead of
// failing, and the window keeps turning meanwhile. An event keeps the time
// it was received. When a write lands the map and the counts follow on the
// main thread; a failure is said there, or, once closing, in the close's
// list of what was not saved.
//
// It is the intake's IntakeHalvorn (start-up's reset, lamp and reload) and
// the lamp tick's LampHalvorn (open count, markers, link lamp, expiry).
#include "intake/halvorn_link.h"
#include "monitor/halvorn_layer.h"
#include "monitor/lamp_tick.h"
#include "shell/seams.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>

class QAction;
class QLabel;
class QTimer;
class QToolButton;

namespace corvane {

class App;
class DataModule;
class HalvornControls;
class HalvornEventBook;
class MapWiring;
class MonitorWiring;
class TForm1;
class TfmConnect_halvorn;
class TfmSetHalvorn;
class WindowRead;
class WindowWrite;

class HalvornWiring : public QObject, public HalvornLinkHost, public IntakeHalvorn, public LampHalvorn {
    Q_OBJECT
public:
    HalvornWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, DataModule& data);
    ~HalvornWiring() override;

    HalvornLink& link() { return *link_; }
    const HalvornMapData& mapData() const { return data_; }
    HalvornLayer& layer() { return *layer_; }
    QTimer* Timer7() const { return Timer7_; }
    QToolButton* btHalvorn() const;
    QLabel* imgNet() const;
    int lampImage() const { return lampImage_; }
    int unacked() const;
    // The writes of events, acknowledgements and expiries.
    WindowWrite& writes() { return *writes_; }
    // The reads of the events and objects.
    WindowRead& reads() { return *reads_; }

    // The menu's operations.
    void itViewAllHalvornClick();
    void itMemAllHalvornClick();
    void itKvitAllHalvornClick();
    void itKvitMessHalvornClick();
    void itSetHalvornClick();
    void Timer7Timer();
    void refresh_obj_halvorn();

    // IntakeHalvorn.
    void refresh_mess_halvorn() override;
    void reset_status_halvorn() override;
    void put_net(int image) override;

    // LampHalvorn.
    int halvornOpenCount() override;
    QList<HalvornMark> halvornEvents() override;
    bool put_status_halvorn() override;
    bool expireHalvornEvent(qint32 id) override;

    // HalvornLinkHost.
    void addLogLine(const QString& line) override;
    void releaseButton() override;
    void confirmStarted() override;
    void showConnecting() override;
    void closeConnecting() override;
    void halvornEvent(const HalvornEvent& e) override;
    void coordRequest(const HalvornRequest& r) override;
    void badPacket(const QString& line) override;

private:
    double nowStored() const;
    void buildControls();
    void toggle(bool Settings::*flag, QAction* item);
    // The active events' places for the map's object tools.
    void placeEvents();

    class EventHints;
    class ObjectHints;

    // Runs `write` on the writes' worker; `landed` on the main thread once it
    // went well, else the failure is said. `kind` is how the close's list
    // counts it when it does not land.
    template <class Write, class Landed>
    void postWrite(const QString& kind, Write write, Landed landed);

    App& app_;
    DataModule& dataModule_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    HalvornMapData data_;
    std::unique_ptr<HalvornEventBook> book_;
    std::unique_ptr<HalvornLink> link_;
    std::unique_ptr<HalvornLayer> layer_;
    std::unique_ptr<EventHints> eventHints_;
    std::unique_ptr<ObjectHints> objectHints_;
    std::unique_ptr<HalvornControls> controls_;
    QTimer* Timer7_ = nullptr;
    int lampImage_ = 0;
    std::unique_ptr<WindowWrite> writes_;
    std::unique_ptr<WindowRead> reads_;
    // The events whose expiry is on its way.
    QSet<qint32> expiring_;
};

}  // namespace corvane
