#pragma once
// The catalogue of the 364 positional settings: for every row of table
// params its number, the name of its field in Settings, its kind, its default
// in the store's text form and the field itself. Row k is stored as the row
// with id k; the settings store reads and writes the fields through this
// table only.
#include "shell/settings.h"

#include <QStringView>
#include <QtGlobal>

#include <span>
#include <variant>

namespace corvane {

enum class SettingKind : quint8 {
    Text,   // QString
    Bool,   // bool, stored as "True" / "False"
    Byte,   // quint8
    Int16,  // quint16
    Int32,  // qint32
    Int64,  // qint64 (row 83 only)
    Real,   // double, stored as a general number text with "."
};

// The field of one row; the alternatives follow the order of SettingKind.
using SettingMember =
    std::variant<QString Settings::*, bool Settings::*, quint8 Settings::*, quint16 Settings::*,
                 qint32 Settings::*, qint64 Settings::*, double Settings::*>;

struct SettingEntry {
    int row;                  // 1..364, the id in table params
    const char* name;         // the field's name
    SettingKind kind;
    const char* defaultText;  // the default as the store writes it
    SettingMember member;
};

inline constexpr int kSettingsRowCount = 364;

// All rows in row order: entry i is row i + 1.
std::span<const SettingEntry> settingsCatalogue();

// The entry of row 1..kSettingsRowCount; nullptr for any other number.
const SettingEntry* settingByRow(int row);

// The entry whose name is `name` (exact spelling); nullptr when none is.
const SettingEntry* settingByName(QStringView name);

const char* settingKindName(SettingKind kind);

}  // namespace corvane
