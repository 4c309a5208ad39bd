#pragma once
// The window state: the settings written into the controls that show them
// (restore, six steps the start-up sequence calls at its places) and the
// layout the user changed by hand copied back into the settings
// (get_pos_windows, before every save at shutdown and when the options
// dialog opens).
//
// The controls are reached by window and object name through
// WindowControls, which the program implements over the real windows and
// tests implement over a table; a control that does not exist is skipped
// (its setting stays as it is). The map's own switches (base map, overlays,
// zoom, centre) are written through the map engine (WindowStateHost).
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <span>
#include <variant>
#include <vector>

#include "shell/rights_blob.h"
#include "shell/settings.h"

namespace corvane {

// How a control shows its value.
enum class ControlKind : quint8 {
    Check,      // check box, check button, checkable group box: bool
    Down,       // a tool button's down state: bool
    Radio,      // radio button selected: bool
    Text,       // edit or editable combo: QString (integers as decimal text)
    Number,     // spin edit: int
    Index,      // combo, pen-style or pen-width selector: item index
    Colour,     // colour swatch drawn with draw_pic: 0x00BBGGRR value
    Time,       // time picker: fraction of a day
    ImageIndex, // a button's image number
    MenuCheck,  // a menu item's check image (85 ticked, -1 none): bool
};

// Window names: the main window "Form1" and the dialogs by their variable
// names ("fmSetGPS", "fmOptions", ...).
class WindowControls {
public:
    virtual ~WindowControls() = default;

    // Writes a control's value; nothing happens for a missing control.
    virtual void write(const QString& window, const QString& control, ControlKind kind,
                       const QVariant& value) = 0;
    // A control's value; invalid for a missing control.
    virtual QVariant read(const QString& window, const QString& control,
                          ControlKind kind) const = 0;
    virtual void setEnabled(const QString& window, const QString& control, bool enabled) = 0;
    virtual void setVisible(const QString& window, const QString& control, bool visible) = 0;
    // Runs the control's click or change handler (with no sender when the
    // control is named only to find the handler).
    virtual void runHandler(const QString& window, const QString& control) = 0;

    // The dock panels by panel name ("paBookMarks", ...): open with the
    // width, or closed.
    virtual void setDockPanel(const QString& panel, bool open, int width) = 0;
    // Open state and width; invalid when the panel does not exist.
    virtual QVariant dockPanelOpen(const QString& panel) const = 0;
    virtual QVariant dockPanelWidth(const QString& panel) const = 0;

    // A window's outer position and size; invalid (null) when it does not exist.
    virtual QRect windowGeometry(const QString& window) const = 0;
    virtual void setWindowGeometry(const QString& window, const QRect& geometry) = 0;
    // Maximises a window on its screen (at its showing when it is hidden).
    virtual void setWindowMaximized(const QString& window) = 0;
    // Whether a window is maximised now.
    virtual bool windowMaximized(const QString& window) const = 0;
    virtual void setWindowVisible(const QString& window, bool visible) = 0;
    // The available areas of the screens that exist now, the primary first.
    virtual std::vector<QRect> screens() const = 0;

    // The ribbon: expanded (btExpand down) or collapsed (grown by 2 pixels,
    // btCollaps down); its date pickers at top 21 in both cases.
    virtual void setRibbonExpanded(bool expanded) = 0;
};

// The map and the rights as the window state needs them (the map wiring).
class WindowStateHost {
public:
    virtual ~WindowStateHost() = default;
    // The map centre and zoom (curLon, curLat, curZoom).
    virtual void setMapCentre(double lon, double lat, int zoom) = 0;
    virtual void mapCentre(double* lon, double* lat, int* zoom) = 0;
    // The map switches: chGrad, chVector, the base-map radio button with its
    // family rule, the overlay boxes (the layers panel's restore).
    virtual void restoreMapSwitches() = 0;
    // The zoom button's caption and the level menu's check mark.
    virtual void restoreZoom(int zoom) = 0;
    // Whether the logged-in user has a right.
    virtual bool allowed(Right right) = 0;
    // Empties the map picture.
    virtual void clearMapImage() = 0;
};

// The bookmark boxes' owner (the bookmark wiring).
class WindowStateBookmarks {
public:
    virtual ~WindowStateBookmarks() = default;
    // Holds (true) or releases the bookmark boxes' click handling.
    virtual void holdBookmarkBoxes(bool hold) = 0;
};

// Without the host every right is granted and the map is left as it is.
struct WindowStateParts {
    WindowStateHost* host = nullptr;
    WindowStateBookmarks* bookmarks = nullptr;

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

// The value of a setting as a member pointer of its type.
using SettingField = std::variant<bool Settings::*, quint8 Settings::*, quint16 Settings::*,
                                  qint32 Settings::*, qint64 Settings::*, double Settings::*,
                                  QString Settings::*>;

// One control and the setting it shows.
struct ControlBinding {
    const char* window;
    QString control;
    ControlKind kind;
    SettingField setting;
};

// The controls written back from the settings at every restore, in order.
const std::vector<ControlBinding>& controlBindings();

// A control's value copied into its setting: check boxes as booleans,
// numbers (spin edits, indexes, colours) rounded to a whole number, texts
// as they are. An invalid value leaves the setting unchanged.
void storeBinding(Settings& settings, const SettingField& field, const QVariant& value);

// The dock panels in their restore order.
struct DockPanelBinding {
    const char* panel;
    bool Settings::*open;
    qint32 Settings::*width;
};
const std::vector<DockPanelBinding>& dockPanelBindings();
// The order in which get_pos_windows captures them.
const std::vector<DockPanelBinding>& dockPanelCaptureOrder();

// The narrowest the rasters panel opens.
inline constexpr int kRastersPanelMinWidth = 220;

// A saved window rectangle moved and shrunk onto the screens that exist
// now: onto the screen it overlaps most (the first screen when it overlaps
// none), no larger than that screen and wholly inside it. Unchanged when it
// lies inside a screen already; unchanged without screens.
QRect clampToScreens(const QRect& saved, std::span<const QRect> screens);

// Whether a window rectangle as saved (its frame's top left, its inner size)
// fills the available area of one of `screens`: its frame at the area's top
// left corner and its inner size short of the area by no more than a frame
// (title bar and borders) takes. A maximised window is saved so.
bool fillsAScreen(const QRect& saved, std::span<const QRect> screens);

// A maximised window is saved as the original environment reports one: the
// available area it fills grown by this many pixels on every side. Read
// back on any screen whose area starts at the same corner, it says
// "maximised" whatever that screen's size; an older reader clamps it onto
// the screen, where it fills the area and is maximised too.
inline constexpr int kMaximisedMargin = 8;
QRect maximisedMark(const QRect& area);
// The screen a saved rectangle carries the maximised mark for (its area's
// corner kMaximisedMargin inside the rectangle's); null when none.
const QRect* maximisedOn(const QRect& saved, std::span<const QRect> screens);
// The screen `r` overlaps most (the first when it overlaps none); `screens`
// must not be empty.
const QRect& screenOf(const QRect& r, std::span<const QRect> screens);

class WindowState {
public:
    WindowState(Settings& settings, WindowControls& controls, WindowStateParts parts = {});

    WindowStateParts& parts() { return parts_; }

    // Step 15: the saved centre and zoom, when a centre was saved.
    void restoreMapCentre();
    // Step 16: every control from its setting, the dependent states, the
    // dock panels and the ribbon.
    void restoreControls();
    // Step 19: the main window's geometry (kept on the screens; maximised
    // when it was saved filling a screen) and the instruments panel.
    void restoreWindow();
    // Step 21: the shifts panel.
    void restoreShifts();
    // Step 22: the all-vehicles buttons, the scroll bars, the map image.
    void restoreViewSwitches();
    // Step 23: the two bookmark visibility boxes.
    void restoreBookmarkBoxes();

    // Copies the layout into the settings. A failure skips the remaining
    // items; the items already copied stay copied.
    void get_pos_windows();

private:
    // The saved map centre and zoom as the host's map answers for them
    // (needs the host).
    void takeMapCentre();
    void writeBinding(const ControlBinding& b);
    void restoreDependents();
    void restoreDockPanels();
    void write(const char* window, const QString& control, ControlKind kind, const QVariant& v);
    QVariant read(const char* window, const QString& control, ControlKind kind) const;
    void enable(const char* window, const char* control, bool enabled);
    void show(const char* window, const char* control, bool visible);
    void handler(const char* window, const char* control);
    bool allowed(Right right) const;

    Settings& settings_;
    WindowControls& controls_;
    WindowStateParts parts_;
};

}  // namespace corvane
