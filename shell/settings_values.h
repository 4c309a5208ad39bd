#pragma once
// The text form of one setting in the store, both ways, through the
// catalogue: "True"/"False" for booleans, decimal for integers, the general
// number text with "." for reals, texts unchanged.
#include "shell/settings_catalogue.h"

#include <QString>

namespace corvane {

// The text the store writes for the value of `entry` in `settings`.
QString settingText(const Settings& settings, const SettingEntry& entry);

// Sets the value of `entry` from its stored text. A text that does not fit
// the kind (see parseSettingBool; integers must be decimal and inside the
// field's range; reals a number text with ".") leaves the value unchanged,
// returns false and says why in *error.
bool setSettingText(Settings& settings, const SettingEntry& entry, const QString& text,
                    QString* error = nullptr);

// The boolean reading of the store: "true" or "false" in any letter case, or
// a decimal integer (non-zero is true). Anything else is not a boolean.
bool parseSettingBool(const QString& text, bool* ok);

}  // namespace corvane
