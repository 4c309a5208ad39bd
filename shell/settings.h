#pragma once
// The program's positional settings: one field per catalogue entry, named as
// in the catalogue, with its default. The settings store loads and saves the
// whole struct; every module reads the fields it needs through a reference.
//
// Fields are added here by each module as it needs them, under its own
// heading, with the catalogue's name and default; the catalogue itself
// (row numbers, kinds) lives beside the settings store.
#include <QString>
#include <cstdint>

namespace corvane {

struct Settings {
    // -- connection (kept in params.cip) --
    QString dbHost = QStringLiteral("localhost");
    QString dbUser = QStringLiteral("root");
    QString dbPassword;
    int dbPort = 3306;
    QString dbName = QStringLiteral("corvane");
    QString lastUser;
    bool useEmbeddedServer = true;

    // -- database: remote database, data source, schema marker --
    QString remoteDbHost;           // 19
    QString remoteDbUser;           // 20
    QString remoteDbPassword;       // 21
    QString remoteDbPort;           // 22, port as text
    QString remoteDbName;           // 23
    qint32 schemaVersion = 0;       // 131, schema upgrades done
    quint8 dataSource = 0;          // 161, 0..6; 6 keeps one message table per object
    bool pingBeforeConnect = true;  // 192
    bool autoDeleteBadTime = true;  // 211, delete messages stamped in the future

    // -- main window frame: ribbon, dock panels, filter lock --
    bool toolbarExpanded = true;       // 321, ribbon expanded
    bool lockFilters = false;          // 363, filter controls locked
    qint32 bookmarksPanelWidth = 195;  // 62
    bool bookmarksPanelOpen = false;   // 64
    qint32 routesPanelWidth = 195;     // 67
    bool routesPanelOpen = false;      // 69
    qint32 gpsPanelWidth = 614;        // 72
    bool gpsPanelOpen = false;         // 74
    qint32 rastersPanelWidth = 195;    // 77
    bool rastersPanelOpen = false;     // 79
    qint32 shiftsPanelWidth = 304;     // 109
    bool shiftsPanelOpen = false;      // 110
    qint32 editorPanelWidth = 210;     // 140
    bool editorPanelOpen = false;      // 141
    qint32 alarmsPanelWidth = 0;       // 171
    bool alarmsPanelOpen = false;      // 172
    qint32 reportsPanelWidth = 605;    // 198
    bool reportsPanelOpen = false;     // 199
    qint32 schedulePanelWidth = 617;   // 216
    bool schedulePanelOpen = false;    // 217
};

}  // namespace corvane
