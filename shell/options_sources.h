#pragma once
// Which controls of the options dialog suit which data source (refresh_src)
// and what the choice of source does to the object properties dialog and
// the objects directory. Data only: the dialog applies it to its widgets.
// Each source says which groups of controls it shows (SourceKind); this
// file names the controls of each group.
//
// The item index of cbSourceData is the DataSource number.
#include "shell/data_source.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace corvane {

struct SourceControlsRow {
    QStringList controls;                  // objectNames; a control's label follows it
    std::array<bool, kDataSourceCount> shown;
};

// The rows of refresh_src: one group of controls each, with whether each
// mode shows it.
std::span<const SourceControlsRow> sourceControlsTable();

// One control's state for a source.
struct SourceControlState {
    QString control;
    bool shown = true;
    bool enabled = true;
};

// Every control the table names, with its state for `source` (an unknown
// one hides every source-bound control but the period). The service login
// fields of a personal-account login are enabled only while
// `personalAccount` (chCab) is checked; the COM speed combo is disabled
// where the source fixes the speed.
QList<SourceControlState> sourceControlStates(DataSource source, bool personalAccount);

// What the source does in the object properties dialog and the objects
// directory (see ObjectDialogsSource).
struct ObjectDialogsState {
    bool service5 = false;   // password, IMEI list, counter, programming and SMS buttons
    bool idField = false;    // edimei with its caption Label8
    QString idCaption;       // Label8
    QString imeiCaption;     // Label4
};
ObjectDialogsState objectDialogsState(DataSource source);

}  // namespace corvane

namespace corvane {

// "Вставить параметры авторизации демо-группы": the demo group's account.
inline constexpr char kDemoLogin[] = "demo-tarvisk";
inline constexpr char kDemoPassword[] = "kdm_7";

}  // namespace corvane
