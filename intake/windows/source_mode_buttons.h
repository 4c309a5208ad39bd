#pragma once
// The data-source modes joined to the main window: the switch
// `btAutoTracking`, the manual download `btDownRemote` and the button of the
// incoming-messages window `btMessGPS` (made here next to the download
// button when the frame has none), their effects on the period controls,
// the object picker and status-bar panel 6, and the intake seams
// `btAutoTrackingClick` (the start-up's "-at" switch, the tracker server's
// stop) and `connect_remote2`.
//
// Owns the state the modes keep (SourceState, LinkState) and follows the
// modes' signals on the frame. What belongs to other parts of the program
// (connecting the remote database, the tracker server, the reload after a
// download) is `modes.host`, and the COM port `modes.comPort`, both set by
// the program.
#include "data/data_module.h"
#include "intake/source_modes.h"
#include "shell/seams.h"

#include <QObject>
#include <QPointer>

class QToolButton;

namespace corvane {

class App;
class TForm1;
class TfmMessGps;

class SourceModeButtons : public QObject, public IntakeSourceModes {
    Q_OBJECT
public:
    SourceModeButtons(App& app, TForm1& form, QObject* parent = nullptr);
    ~SourceModeButtons() override;

    SourceState state;
    LinkState link;
    SourceModes modes;

    QToolButton* btMessGPS() const;
    // The incoming-messages window the button shows (none: the button only
    // switches the message log).
    void setMessagesWindow(TfmMessGps* window);

    // The period controls: locked while tracking runs.
    void enablePeriodControls(bool enabled);

    // What the frame and the server button reach: the tracking button set
    // and followed, and the service host's reachability.
    void btAutoTrackingClick(bool down) override;
    bool connect_remote2() override;

private:
    App& app_;
    QPointer<TForm1> form_;
    QPointer<QToolButton> btMessGPS_;
    QPointer<TfmMessGps> window_;
};

}  // namespace corvane
