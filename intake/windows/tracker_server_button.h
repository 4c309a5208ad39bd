#pragma once
// The tracker server joined to the main window: the button `btServer`
// ("Сервер сообщений") starts and stops it (`btServerClick`, also the
// shutdown's seam), the grid `sgSessions` shows its sessions as the server
// reports them, and the rows it stores become lines of the
// incoming-messages window while that window takes entries (`btMessGPS`
// down or `forceMessageLog`). The database to store into is asked through
// `hooks`; reloading the objects after a new one and deleting the points
// stamped in the future follow its signals.
#include <QObject>
#include <QPointer>
#include <functional>

#include "data/connection.h"
#include "intake/tracker_server.h"
#include "shell/seams.h"
#include "shell/hook_list.h"

namespace corvane {

class App;
class IntakeObjects;
class TForm1;
class TfmMessGps;

struct TrackerServerHooks {
    // The local database the server stores into.
    std::function<ConnectionParams()> database;
    // Changes the config of the next start (tests: loopback, any port).
    std::function<void(TrackerServerConfig&)> adjustConfig;

    template <class Visit>
    void forEachHook(Visit&& visit) const
    {
        using enum HookUse;
        visit("database", bool(database), Needed);
        visit("adjustConfig", bool(adjustConfig), HasDefault);
    }
};

class TrackerServerButton : public QObject {
    Q_OBJECT
public:
    TrackerServerButton(App& app, TForm1& form, QObject* parent = nullptr);
    ~TrackerServerButton() override;

    TrackerServerHooks hooks;
    // The objects for the texts of sensor lines (none: raw values); they
    // outlive the button.
    IntakeObjects* objects = nullptr;

    // `btServerClick`: the server runs exactly while the button is down.
    // Going up first ends automatic tracking, then closes every session.
    void btServerClick(bool down);

    // The window that receives the stored rows.
    void setMessagesWindow(TfmMessGps* window);
    // `btMessGPS` went down or up.
    void setMessagesButton(bool down);
    // The options were applied: a running server takes the device password,
    // the group id and the forced message log at once, for the next packet
    // (the options dialog `fmOptions` calls this when it closes with OK).
    void optionsApplied();

    TrackerServer& server() { return server_; }

signals:
    // The server added this object to the directory: the objects and the
    // object tree are reloaded, keeping the selected object.
    void objectCreated(int idObj);
    // One or more connections ended (`refresh_bads`): once per burst.
    void connectionsEnded();

private:
    bool messageLogOn() const;
    void showSessions(const TrackerSessionChanges& changes);
    // A store failure (or its end) in the status log, the error panel and
    // the status bar.
    void storeReport(const QString& text, bool failed);
    void rowsStored(const PendingRows& rows);
    void setButton(bool down);

    // What the frame and shutdown reach: the button set and followed.
    struct ServerPart : IntakeServerButton {
        explicit ServerPart(TrackerServerButton& owner) : owner_(owner) {}
        void btServerClick(bool down) override;
        TrackerServerButton& owner_;
    };

    App& app_;
    QPointer<TForm1> form_;
    QPointer<TfmMessGps> window_;
    bool messagesButton_ = false;
    bool badsQueued_ = false;
    int sessionRows_ = 0;  // sessions the grid shows
    TrackerServer server_;
    ServerPart part_{*this};
};

}  // namespace corvane
