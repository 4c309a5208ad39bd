#pragma once
// What the logic may ask of the main window: the frame around every view.
// The main window implements it and registers itself with the App when it
// is created; logic reaches it through App::frame(), which is null while no
// main window exists (a program without a window, or a test of the logic
// alone), and then nothing is shown.
#include <QString>

namespace corvane {

// The panels of the main window's status bar, left to right.
enum class StatusPanel {
    Progress = 0,     // progress bar of a long operation (percent)
    Break = 1,        // the "Прервать" button of a long operation
    Coordinates = 2,  // coordinates under the mouse
    TimeZone = 3,     // the time zone
    Activity = 4,     // progress text of a background calculation
    Image = 5,        // status picture
    Countdown = 6,    // the tracking countdown and the source's state
};

inline constexpr int kStatusPanelCount = 7;

class Frame {
public:
    virtual ~Frame() = default;

    // Locks (true) or unlocks the controls that could start a selection or
    // another long operation again (disable_controls).
    virtual void disable_controls(bool disable) = 0;
    // Shows or hides the progress panel (invisible).
    virtual void invisible(bool show) = 0;
    // Position of the progress panel, 0..100; window messages run.
    virtual void setProgress(int percent) = 0;
    // Shows or hides the break button.
    virtual void showBreakButton(bool show) = 0;
    // Text of a text panel of the status bar; other panels ignore it.
    virtual void setStatusText(StatusPanel panel, const QString& text) = 0;
    virtual QString statusText(StatusPanel panel) const = 0;
    // The database server cannot be reached: `notice` stands in the activity
    // panel over whatever is written there, until an empty notice lifts it
    // (the link is back) and the panel shows what was written last.
    // statusText(Activity) stays what was written, not the notice.
    virtual void setLinkNotice(const QString& notice) = 0;
    // Writes wait on tables another workstation holds: `notice` stands in a
    // panel of its own beside the activity panel until an empty notice
    // hides it again.
    virtual void setWriteWaitNotice(const QString& notice) = 0;
    // The status picture that says the map's pre-render is busy.
    virtual void showBusyImage(bool busy) = 0;
    // Expands the ribbon again (after a failure inside it).
    virtual void expandRibbon() = 0;
    // The automatic-tracking button's state, set without a click.
    virtual void setTrackingButton(bool down) = 0;
    virtual bool trackingButtonDown() const = 0;
    // The tracker server's button, set without a click.
    virtual void setServerButton(bool down) = 0;
    virtual bool serverButtonDown() const = 0;
    // The controls of the selection period usable or not (tracking runs):
    // the objects directory, the download, the selection, the pickers and
    // the application menu.
    virtual void enablePeriodControls(bool enabled) = 0;
    // The object picker usable or not (a reload runs).
    virtual void enableObjectPicker(bool enabled) = 0;
    // The busy globe over the map.
    virtual void showGlobe(bool show) = 0;
    virtual bool globeVisible() const = 0;
    // Whether the alarm button can be used (alarms are switched on).
    virtual bool alarmButtonEnabled() const = 0;
    // The ribbon page shown: 0 tools, 1 satellites, 2 maps.
    virtual int ribbonPage() const = 0;
};

}  // namespace corvane
