#pragma once
// Which control of the options dialog holds which setting: one table, read
// by the dialog when it fills its controls from the settings and when Apply
// copies them back. The logic here works on the controls' values by
// objectName (OptionValues), so it runs and is tested without a window.
//
// Value types in OptionValues, by kind:
//   Check              bool     (check box, checkable group box)
//   Text, NumberEdit,
//   StrictNumberEdit   QString  (line edit)
//   Spin               int      (spin edit)
//   ComboIndex         int      (item index; -1 nothing chosen)
//   ComboNumber        QString  (the chosen item's text, a number)
#include "shell/settings_catalogue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <span>

namespace corvane {

enum class OptionKind : quint8 {
    Check,
    Text,
    Spin,
    ComboIndex,
    ComboNumber,
    NumberEdit,        // a decimal number in a line edit; `fallback` when it is not one
    StrictNumberEdit,  // a decimal number in a line edit; anything else is refused
};

struct OptionControl {
    QString name;          // the control's objectName
    OptionKind kind;
    int row;               // catalogue row 1..364; 0 for a connection value
    const char* field;     // the Settings field's name
    SettingMember member;  // the Settings field
    int minimum = 0;       // Spin, NumberEdit and StrictNumberEdit: accepted range
    int maximum = 0;
    int fallback = 0;      // NumberEdit
};

// Every stored control of the dialog, page by page.
std::span<const OptionControl> optionControls();
const OptionControl* optionControl(const QString& name);

// The items of the list controls, in item order.
QStringList sourceDataItems();   // cbSourceData: the seven data sources
QStringList comSpeedItems();     // cbComSpeed: "110" .. "256000"
QStringList languageItems();     // cbLanguage
QStringList socksTypeItems();    // cbSocksType
QStringList centerAlphaItems();  // cbCenterAlpha: "Нет", "10%" .. "100%"
inline constexpr int kCenterStyleCount = 5;   // cbCenterStyle: solid, dash, dot, dash-dot, dash-dot-dot
inline constexpr int kCenterWidthCount = 10;  // cbCenterWidth: 1 .. 10 pixels
// The item count of a ComboIndex control (0 for any other name); for
// cbLanguage, every language the language manager found.
int comboItemCount(const QString& name);

using OptionValues = QHash<QString, QVariant>;

// The value every control shows for the settings.
OptionValues optionValuesFromSettings(const Settings& settings);

struct OptionFieldError {
    QString control;  // objectName of the refused control
    QString text;     // what is wrong, for the user
};

// Checks every control's value before anything is copied: a StrictNumberEdit
// that is not a decimal number in its range, a missing or mistyped value.
QList<OptionFieldError> validateOptionValues(const OptionValues& values);

// Copies every control into its setting. Call only after
// validateOptionValues found nothing. A combo with no item chosen and a
// control missing from `values` keep the setting as it was.
void copyOptionValues(const OptionValues& values, Settings& settings);

// The NumberEdits whose text is not a decimal number in their range: each
// says which value was typed and which default is taken in its place.
QList<OptionFieldError> numberEditFallbacks(const OptionValues& values);

// The number a NumberEdit gives (its fallback when the text is not a
// decimal number in range).
int numberEditValue(const OptionControl& control, const QString& text);

}  // namespace corvane
