#pragma once
// The track display settings ("Настройки SAT") as the dialog applies them:
// every control of the dialog's rows in the window-state table copied into
// its setting, and the radio groups and the settlement radius that the
// table does not hold.
#include "shell/settings.h"
#include "shell/window_state.h"

#include <QString>
#include <QVariant>


namespace corvane {

inline constexpr char kTrackSettingsWindow[] = "fmSetGPS";

// The track settings window's controls as the copy reads them.
class TrackSettingsControls {
public:
    virtual ~TrackSettingsControls() = default;
    // A control's value by object name; invalid when the control is missing.
    virtual QVariant value(const QString& control, ControlKind kind) const = 0;
};

// TeButton4Click's copy: the controls into the settings (nothing is saved).
void copyTrackSettings(const TrackSettingsControls& controls, Settings& settings);

// cbTimeChange: spTime is enabled for the last period item ("По выбору
// пользователя", index 6) and when no item is chosen.
bool selectSecondsEnabled(int periodIndex);

}  // namespace corvane
