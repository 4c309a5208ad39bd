#pragma once
// Which controls of the options dialog suit which data source (refresh_src)
// and what the choice of source does to the object properties dialog and
// the objects directory. Data only: the dialog applies it to its widgets.
//
// Sources (item index of cbSourceData): 0 remote MySQL database, 1 remote
// service, 2 NMEA receiver on a COM port, 3 devices of the tracker server,
// 4 database of another computer, 5 device on a COM port, 6 remote service
// of the fifth generation.
#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace corvane {

inline constexpr int kDataSourceCount = 7;

struct SourceControlsRow {
    QStringList controls;                  // objectNames; a control's label follows it
    std::array<bool, kDataSourceCount> shown;
};

// The rows of refresh_src, in the order of the table.
std::span<const SourceControlsRow> sourceControlsTable();

// One control's state for a source.
struct SourceControlState {
    QString control;
    bool shown = true;
    bool enabled = true;
};

// Every control the table names, with its state for `source` (0..6; any
// other value hides every source-bound control but the period). The service
// login fields are enabled only while `personalAccount` (chCab) is checked
// with source 6; the COM speed combo is disabled with source 5.
QList<SourceControlState> sourceControlStates(int source, bool personalAccount);

// With source 5 the COM speed is fixed to this item ("38400").
inline constexpr int kTarviskComSpeedItem = 9;

// What the source does in the other dialogs: a control of a window, enabled
// or not, and a new text when `setText` is set.
struct OtherDialogEffect {
    QString window;   // objectName of the dialog
    QString control;
    bool enabled = true;
    bool setText = false;
    QString text;
};
QList<OtherDialogEffect> otherDialogEffects(int source);

}  // namespace corvane

namespace corvane {

// "Вставить параметры авторизации демо-группы": the demo group's account.
inline constexpr char kDemoLogin[] = "demo-tarvisk";
inline constexpr char kDemoPassword[] = "kdm_7";

}  // namespace corvane
