#pragma once
// The program's settings: the connection values kept in params.cip and one
// field per catalogue row of table params, named as in the catalogue, with
// its default. The settings store loads and saves the whole struct; every
// module reads the fields it needs through a reference.
//
// The catalogue rows (their numbers, kinds and defaults) are listed again in
// settings_catalogue.cpp, which the store reads and writes them through; a
// field added here for a catalogue name belongs in the catalogue block.
// Values a module keeps beside the catalogue go under its own heading.
#include "shell/data_source.h"

#include <QString>
#include <QtGlobal>

namespace corvane {

// Defaults of our own choosing: the key of the devices' packet check and the
// address of the remote service.
inline constexpr char kDefaultDevicePassword[] = "470913";
inline constexpr char kDefaultServiceHost[] = "203.0.113.17";

struct Settings {
    // The data-source mode of setting `dataSource`.
    DataSource source() const { return toDataSource(dataSource); }

    // -- connection (kept in params.cip) --
    QString dbHost = QStringLiteral("localhost");
    QString dbUser = QStringLiteral("root");
    QString dbPassword = QStringLiteral("mk7tza2w");  // the built-in password of the MySQL user
    int dbPort = 3306;                                // written and read as decimal text
    QString dbName = QStringLiteral("corvane");
    QString lastUser = QStringLiteral("0");  // index of the last logged-in user
    bool useEmbeddedServer = true;           // false by default while a mysql* process runs

    // -- catalogue: rows 1..364 of table params, in row order (settings_catalogue.cpp) --
    QString googleSatUrl;                               // 1
    QString googleHybridUrl;                            // 2
    QString googleMapUrl;                               // 3
    bool googleMirrors = false;                         // 4, spread requests over the provider's numbered tile servers
    bool spareRow5 = false;                             // 5
    qint32 spareRow6 = 0;                               // 6
    qint32 spareRow7 = 0;                               // 7
    qint32 spareRow8 = 0;                               // 8
    qint32 spareRow9 = 0;                               // 9
    qint32 newRouteColor = 65280;                       // 10
    qint32 routeWidth = 2;                              // 11, laid routes
    qint32 newRouteWidth = 2;                           // 12
    qint32 editorFigureColor = 65280;                   // 13, figure being drawn in the primitives editor
    qint32 spareRow14 = 0;                              // 14
    qint32 spareRow15 = 255;                            // 15
    quint8 spareRow16 = 0;                              // 16
    quint8 spareRow17 = 0;                              // 17
    bool autoLoadTiles = false;                         // 18, fetch missing tiles after every redraw
    QString remoteDbHost;                               // 19
    QString remoteDbUser;                               // 20
    QString remoteDbPassword;                           // 21
    QString remoteDbPort;                               // 22, port as text
    QString remoteDbName;                               // 23
    QString serviceLogin;                               // 24
    QString servicePassword;                            // 25
    quint8 spareRow26 = 0;                              // 26
    quint8 spareRow27 = 0;                              // 27
    quint8 routeStyle = 0;                              // 28
    quint8 routeAlpha = 0;                              // 29
    quint8 newRouteStyle = 0;                           // 30
    quint8 newRouteAlpha = 0;                           // 31
    qint32 trackColorOnline = 65535;                    // 32
    qint32 noSatColor = 255;                            // 33
    quint8 trackWidth = 0;                              // 34
    quint8 trackStyleOnline = 0;                        // 35
    quint8 trackAlpha = 0;                              // 36
    quint8 noSatWidth = 0;                              // 37
    quint8 noSatStyle = 0;                              // 38
    quint8 noSatAlpha = 0;                              // 39
    double savedCenterLon = 255.0;                      // 40, map centre saved at exit; 255 = not saved
    double savedCenterLat = 255.0;                      // 41, map centre saved at exit; 255 = not saved
    qint32 savedZoom = 4;                               // 42, zoom level saved at exit
    qint32 minStopSeconds = 60;                         // 43, shortest stop in seconds
    QString halvornHost = QStringLiteral("127.0.0.1");  // 44
    QString halvornPort = QStringLiteral("4440");       // 45, port as text
    QString halvornCommand = QStringLiteral("C:\\Halvorn\\Halvorn.exe /mapservice");  // 46, command line that starts the security program
    bool seasonalTime = true;                           // 47, daylight-saving correction of times
    bool speedInKmh = false;                            // 48, speeds shown in km/h (stored speeds multiplied by 1.852)
    bool showGrid = false;                              // 49, coordinate grid
    quint8 spareRow50 = 0;                              // 50
    quint8 baseMapType = 1;                             // 51, number of the selected base map
    qint32 autoTrackPeriod = 30;                        // 52, seconds between automatic reloads
    bool spareRow53 = false;                            // 53
    bool spareRow54 = false;                            // 54
    quint8 coordFormat = 1;                             // 55, coordinate text: 1 degrees, 2 degrees and minutes, 3 degrees, minutes and seconds
    qint32 selectPeriodKind = 0;                        // 56
    qint32 selectLastSeconds = 86400;                   // 57
    QString googleReliefUrl;                            // 58
    bool mapAnimation = false;                          // 59, animated map moves
    qint32 bookmarksPanelTop = 0;                       // 60
    qint32 bookmarksPanelLeft = 0;                      // 61
    qint32 bookmarksPanelWidth = 195;                   // 62
    qint32 bookmarksPanelHeight = 345;                  // 63
    bool bookmarksPanelOpen = false;                    // 64
    qint32 routesPanelTop = 0;                          // 65
    qint32 routesPanelLeft = 0;                         // 66
    qint32 routesPanelWidth = 195;                      // 67
    qint32 routesPanelHeight = 345;                     // 68
    bool routesPanelOpen = false;                       // 69
    qint32 gpsPanelTop = 0;                             // 70
    qint32 gpsPanelLeft = 0;                            // 71
    qint32 gpsPanelWidth = 614;                         // 72
    qint32 gpsPanelHeight = 192;                        // 73
    bool gpsPanelOpen = false;                          // 74
    qint32 rastersPanelTop = 0;                         // 75
    qint32 rastersPanelLeft = 0;                        // 76
    qint32 rastersPanelWidth = 195;                     // 77
    qint32 rastersPanelHeight = 200;                    // 78
    bool rastersPanelOpen = false;                      // 79
    QString masterPassword;                             // 80, password of the built-in administrator
    bool activeFilterFalseJumps = false;                // 81
    bool activeFilterZeroSpeedRepeats = false;          // 82
    qint64 lastMessageId = 0;                           // 83, id of the last message taken from the remote source (64-bit)
    qint32 controlRadius = 100;                         // 84, capture radius of control points, metres
    bool showUncontrolledCoords = true;                 // 85
    bool autoGoToLastPoint = true;                      // 86
    bool autoSelectAfterDownload = true;                // 87
    bool mapRasterCache = false;                        // 88, keep a pre-rendered raster of the map
    qint32 noDataSeconds = 600;                         // 89, time without satellite data before it counts, seconds
    quint8 activeFilterJumpSatThreshold = 0;            // 90
    quint8 activeFilterMinSatellites = 0;               // 91
    bool infoSatellites = false;                        // 92
    bool instrumentsShown = true;                       // 93, instruments panel
    bool infoSpeed = true;                              // 94
    bool infoHeight = true;                             // 95
    bool infoTime = true;                               // 96
    bool infoCoords = true;                             // 97
    quint8 spareRow98 = 2;                              // 98
    QString devicePassword = QString::fromLatin1(kDefaultDevicePassword);  // 99, key of the devices' packet check
    bool infoIgnition = false;                          // 100
    qint32 trackArrowColor = 65280;                     // 101
    qint32 mainWindowTop = 0;                           // 102
    qint32 mainWindowLeft = 0;                          // 103
    qint32 mainWindowWidth = 980;                       // 104
    qint32 mainWindowHeight = 700;                      // 105
    bool showPlayer = false;                            // 106, track player panel
    bool activeFilterSatelliteFilters = false;          // 107
    bool activeFilterIgnitionOffRepeats = false;        // 108
    qint32 shiftsPanelWidth = 304;                      // 109
    bool shiftsPanelOpen = false;                       // 110
    bool trackArrows = true;                            // 111
    qint32 noSatArrowColor = 255;                       // 112
    bool shift1On = false;                              // 113
    bool shift2On = false;                              // 114
    bool shift3On = false;                              // 115
    double shift1Start = 0.3750041551;                  // 116, fraction of a day
    double shift1End = 0.749992581;                     // 117, fraction of a day
    double shift2Start = 0.7500041551;                  // 118, fraction of a day
    double shift2End = 0.0833259144;                    // 119, fraction of a day
    double shift3Start = 0.0833374884;                  // 120, fraction of a day
    double shift3End = 0.374992581;                     // 121, fraction of a day
    bool shiftCtrlPoint1On = false;                     // 122
    bool shiftCtrlPoint2On = false;                     // 123
    qint32 shiftCtrlPoint1 = -1;                        // 124, control point starting a trip, -1 none
    qint32 shiftCtrlPoint2 = -1;                        // 125, control point starting a trip, -1 none
    bool scrollButtons = true;                          // 126, map scroll bars shown
    quint8 shiftsConfigured = 1;                        // 127
    qint32 trackColorOffline = 32768;                   // 128
    quint8 trackStyleOffline = 1;                       // 129
    bool infoOnlineStatus = false;                      // 130
    qint32 schemaVersion = 0;                           // 131, marker of the schema upgrades done
    bool allObjectsMode = false;                        // 132, display of all vehicles at once
    bool showStopSigns = true;                          // 133
    bool carAnimation = true;                           // 134
    bool editorPanelRestore = false;                    // 135
    bool activeFilterDupStops = false;                  // 136
    bool scaleExtraInfo = true;                         // 137
    bool showVectorMaps = false;                        // 138, user vector maps layer
    bool pointHints = true;                             // 139, pop-up hints for points
    qint32 editorPanelWidth = 210;                      // 140
    bool editorPanelOpen = false;                       // 141
    bool wikipediaLayer = false;                        // 142
    bool photoLayer = false;                            // 143
    QString wikipediaLayerUrl = QStringLiteral("http://mt.google.com/mapslt?lyrs=lmc:wikipedia_ru&x=");  // 144
    QString photoLayerUrl = QStringLiteral("http://mt.google.com/mapslt?lyrs=lmc:panoramio&x=");  // 145
    bool shiftAnyPoint1On = false;                      // 146
    bool shiftAnyPoint2On = false;                      // 147
    bool useAnonymizer = false;                         // 148, prefix every tile address with `anonymizerUrl`
    QString anonymizerUrl = QStringLiteral("http://anonymouse.org/cgi-bin/anon-www_de.cgi/");  // 149
    bool translucentPresets = true;                     // 150, use the style tables with transparency
    bool checkUpdates = false;                          // 151, update check at start
    bool wholeRoute = false;                            // 152
    bool fixedInfo = false;                             // 153, fixed information box
    bool useDefaultObject = false;                      // 154
    qint32 defaultObject = -1;                          // 155, position in the objects list, -1 none
    bool gpsFilterOn = true;                            // 156, point filters applied to loaded data
    bool showAllBookmarks = true;                       // 157
    bool extendedPositions = true;                      // 158, messages with codes 253 to 255 count as positions (otherwise only 255)
    quint16 comPort = 1;                                // 159
    quint16 trackerTcpPort = 5051;                      // 160, port of the tracker TCP server
    quint8 dataSource = 0;                              // 161, the DataSource mode by its number
    QString serviceHost = QString::fromLatin1(kDefaultServiceHost);  // 162, address of the remote service
    qint32 servicePort = 5050;                          // 163
    qint32 comSpeed = 4800;                             // 164
    qint32 comPeriod = 3;                               // 165
    bool activeFilterZeroSpeedAnyIgnition = false;      // 166
    qint32 trackerGroupId = 1;                          // 167
    bool tilesFromInternet = true;                      // 168
    bool tilesFromFolder = false;                       // 169
    QString tileFolder;                                 // 170
    qint32 alarmsPanelWidth = 0;                        // 171
    bool alarmsPanelOpen = false;                       // 172
    bool soundOn = true;                                // 173, alarm sounds
    bool archiveOldData = true;                         // 174
    qint32 oldDataDays = 60;                            // 175
    bool useAlarms = false;                             // 176, alarm functions
    quint16 ackedAlarmHours = 24;                       // 177, acknowledged alarms of the last N hours are shown
    bool cutEdgeStops = false;                          // 178
    bool yandexHybridLayer = false;                     // 179
    bool yandexMapLayer = false;                        // 180
    QString yandexSatUrl = QStringLiteral("http://sat.maps.yandex.net/tiles?l=sat&v=1.6.0&x=");  // 181
    QString yandexHybridUrl = QStringLiteral("http://vec.maps.yandex.net/tiles?l=skl&v=2.2.2&x=");  // 182
    QString yandexMapUrl = QStringLiteral("http://vec.maps.yandex.net/tiles?l=map&v=2.2.2&x=");  // 183
    bool yandexMirrors = true;                          // 184
    bool avgSpeedWithStops = false;                     // 185
    qint32 speedingColor = 65535;                       // 186
    qint32 speedLimit = 90;                             // 187
    bool ctrlByBookmarks = true;                        // 188
    bool ctrlByUserMaps = true;                         // 189
    bool forceMessageLog = false;                       // 190
    quint8 ctrlPriority = 1;                            // 191, 1 bookmarks first, 2 user map points first
    bool pingBeforeConnect = true;                      // 192
    qint32 halvornActiveSeconds = 600;                  // 193
    bool halvornShowAll = false;                        // 194
    bool halvornLabels = false;                         // 195
    bool useHalvorn = false;                            // 196
    double settlementRadiusKm = 10.0;                   // 197, km, control points against the settlements directory
    qint32 reportsPanelWidth = 605;                     // 198
    bool reportsPanelOpen = false;                      // 199
    bool ignoreDevicePassword = false;                  // 200
    bool lowBandwidth = false;                          // 201
    qint32 packetsPerRequest = 20;                      // 202
    qint32 centerFillColor = 65280;                     // 203
    qint32 centerBorderColor = 32512;                   // 204
    qint32 centerStyle = 2;                             // 205
    qint32 centerWidth = 2;                             // 206
    qint32 centerAlpha = 5;                             // 207, transparency step 0..10
    bool ctrlAllBookmarks = true;                       // 208, all bookmarks, otherwise only selected ones
    bool showSelectedBookmarks = false;                 // 209
    bool statusBoardShown = true;                       // 210
    bool autoDeleteBadTime = true;                      // 211, delete messages stamped with a wrong time
    qint32 statusBoardTop = 0;                          // 212
    qint32 statusBoardLeft = 0;                         // 213
    qint32 statusBoardHeight = 540;                     // 214
    bool bookmarkLabels = true;                         // 215
    qint32 schedulePanelWidth = 617;                    // 216
    bool schedulePanelOpen = false;                     // 217
    bool useProxy = false;                              // 218
    QString proxyHost = QStringLiteral("192.168.0.1");  // 219, proxy of the local network
    qint32 proxyPort = 1080;                            // 220
    quint8 proxyType = 2;                               // 221, 0 SOCKS4, 1 SOCKS4A, 2 SOCKS5, 3 HTTP
    bool proxyAuth = false;                             // 222
    QString proxyUser = QStringLiteral("qezyt");        // 223
    QString proxyPassword = QStringLiteral("qezyt");    // 224
    QString panoramioKmlUrl = QStringLiteral("http://www.panoramio.com/panoramio.kml?LANG=ru_RU.utf8&BBOX=");  // 225
    bool engineHoursByIgnition = true;                  // 226
    QString yahooSatUrl = QStringLiteral("http://aerial.maps.yimg.com/ximg?v=1.8&t=a&s=256&r=1&x=");  // 227
    QString yahooHybridUrl = QStringLiteral("http://aerial.maps.yimg.com/ximg?v=2.5&t=p&s=256&r=1&x=");  // 228
    QString yahooMapUrl = QStringLiteral("http://maps.yimg.com/us.tile.maps.yimg.com/tl?v=4.1&md=2&r=1&x=");  // 229
    bool yahooHybridLayer = false;                      // 230
    bool yahooMapLayer = false;                         // 231
    bool bookmarkAnimation = false;                     // 232
    qint32 maxSelectMessages = 30000;                   // 233, most messages in one selection
    bool hintAutoScroll = false;                        // 234
    QString kosmosnimkiSatUrl = QStringLiteral(         // 235
        "http://maps.kosmosnimki.ru/TileSender.ashx?ModeKey=tile&"
        "MapName=Kosmosnimki&LayerName=C9458F2DCB754CEEACC54216C7D1EB0A&x=");
    QString kosmosnimkiMapUrl = QStringLiteral(         // 236
        "http://maps.kosmosnimki.ru/TileSender.ashx?ModeKey=tile&"
        "MapName=Kosmosnimki&LayerName=E50931C3B2DD4E0FA2C03366552EEAA1&x=");
    bool kosmosnimkiMapLayer = false;                   // 237
    QString virtualEarthSatUrl = QStringLiteral("http://a0.ortho.tiles.virtualearth.net/tiles/a");  // 238
    QString virtualEarthMapUrl = QStringLiteral("http://r0.ortho.tiles.virtualearth.net/tiles/r");  // 239
    bool virtualEarthMapLayer = false;                  // 240
    QString mailRuSatUrl = QStringLiteral("http://t0.maps.mail.ru/TileSender.aspx?ModeKey=tiles&t=Images&x=");  // 241
    QString mailRuMapUrl = QStringLiteral("http://t0.maps.mail.ru/TileSender.aspx?ModeKey=tiles&t=maps&x=");  // 242
    bool mailRuMapLayer = false;                        // 243
    QString gurtamUrl = QStringLiteral("http://maps.gurtam.by/map_gmaps?&x=");  // 244
    QString eAtlasUrl = QStringLiteral(                 // 245
        "http://www.eatlas.ru/getpict/map.aspx?ms=&sml=&ssl=&sst=&smx=0&smy=0&"
        "ssi=0&ssv=False&CP=ONL&cat=&he=288&wi=256&mn=");
    QString navitelUrl = QStringLiteral("http://maps.navitel.su/navitms.fcgi?t=");  // 246
    QString multimapUrl = QStringLiteral("http://mc0.tiles-cdn.multimap.com/ptiles/map/");  // 247
    QString reliefUrl = QStringLiteral("http://maps-for-free.com/layer/relief//z");  // 248
    QString wikimapiaMapUrl = QStringLiteral("http://i.wikimapia.org/?lng=1&");  // 249
    QString wikimapiaHybridUrl = QStringLiteral("http://i.wikimapia.org/?");  // 250
    bool wikimapiaHybridLayer = false;                  // 251
    bool googleHybridLayer = false;                     // 252
    bool googleMapLayer = false;                        // 253
    bool googleReliefLayer = false;                     // 254
    bool rasterLayer = false;                           // 255
    QString osmMapsurferUrl = QStringLiteral("http://tiles1.mapsurfer.net/Tiles/tile");  // 256
    bool ctrlRecentOnly = true;                         // 257
    qint32 ctrlRecentDays = 3;                          // 258
    QString osmCycleUrl = QStringLiteral("http://a.tile.cloudmade.com/tiles/cycle");  // 259
    QString osmMapnikUrl = QStringLiteral("http://tile.openstreetmap.org/");  // 260
    qint32 allObjectsDays = 3;                          // 261
    bool ctrlInsidePolygons = true;                     // 262
    bool showZeroMileageShifts = false;                 // 263
    qint32 instrumentsPanelTop = 147;                   // 264
    qint32 instrumentsPanelLeft = 33;                   // 265
    bool backupTaskOn = false;                          // 266, task "backup": enabled
    double backupTaskLastRun = 0.0;                     // 267, last run (day count, 0 never)
    quint8 backupTaskPeriod = 1;                        // 268, period: 0 hourly, 1 daily, 2 weekly, 3 monthly, 4 minutes
    qint32 backupTaskMinutes = 1440;                    // 269, period in minutes
    bool cleanupTaskOn = false;                         // 270, task "cleaning of old records": enabled
    double cleanupTaskLastRun = 0.0;                    // 271, last run (day count, 0 never)
    quint8 cleanupTaskPeriod = 1;                       // 272, period: 0 hourly, 1 daily, 2 weekly, 3 monthly, 4 minutes
    qint32 cleanupTaskMinutes = 1440;                   // 273, period in minutes
    bool optimizeTaskOn = false;                        // 274, task "optimisation": enabled
    double optimizeTaskLastRun = 0.0;                   // 275, last run (day count, 0 never)
    quint8 optimizeTaskPeriod = 1;                      // 276, period: 0 hourly, 1 daily, 2 weekly, 3 monthly, 4 minutes
    qint32 optimizeTaskMinutes = 1440;                  // 277, period in minutes
    QString wikimapiaVectorUrl = QStringLiteral("http://wikimapia.org/d?lng=1&BBOX=");  // 278
    bool wikimapiaVectorLayer = false;                  // 279
    quint8 filter1JumpSatThreshold = 7;                 // 280
    quint8 filter1MinSatellites = 5;                    // 281
    bool filter1DupStops = true;                        // 282
    bool filter1FalseJumps = true;                      // 283
    bool filter1ZeroSpeedRepeats = true;                // 284
    bool filter1IgnitionOffRepeats = true;              // 285
    bool filter1SatelliteFilters = true;                // 286
    bool filter1ZeroSpeedAnyIgnition = false;           // 287
    quint8 filter2JumpSatThreshold = 7;                 // 288
    quint8 filter2MinSatellites = 5;                    // 289
    bool filter2DupStops = true;                        // 290
    bool filter2FalseJumps = true;                      // 291
    bool filter2ZeroSpeedRepeats = true;                // 292
    bool filter2IgnitionOffRepeats = true;              // 293
    bool filter2SatelliteFilters = true;                // 294
    bool filter2ZeroSpeedAnyIgnition = false;           // 295
    quint8 filter3JumpSatThreshold = 7;                 // 296
    quint8 filter3MinSatellites = 5;                    // 297
    bool filter3DupStops = true;                        // 298
    bool filter3FalseJumps = true;                      // 299
    bool filter3ZeroSpeedRepeats = true;                // 300
    bool filter3IgnitionOffRepeats = true;              // 301
    bool filter3SatelliteFilters = true;                // 302
    bool filter3ZeroSpeedAnyIgnition = false;           // 303
    bool filter1JumpsAnyIgnition = true;                // 304
    bool filter2JumpsAnyIgnition = true;                // 305
    bool filter3JumpsAnyIgnition = true;                // 306
    bool filter1FuelGapFilter = true;                   // 307
    bool filter2FuelGapFilter = true;                   // 308
    bool filter3FuelGapFilter = true;                   // 309
    bool filter1RadiusFilter = false;                   // 310
    qint32 filter1RadiusMeters = 50;                    // 311
    bool filter2RadiusFilter = false;                   // 312
    qint32 filter2RadiusMeters = 50;                    // 313
    bool filter3RadiusFilter = false;                   // 314
    qint32 filter3RadiusMeters = 50;                    // 315
    bool ctrlPointsTaskOn = false;                      // 316, task "control points by settlements": enabled
    double ctrlPointsTaskLastRun = 0.0;                 // 317, last run (day count, 0 never)
    quint8 ctrlPointsTaskPeriod = 1;                    // 318, period: 0 hourly, 1 daily, 2 weekly, 3 monthly, 4 minutes
    qint32 ctrlPointsTaskMinutes = 1440;                // 319, period in minutes
    bool hideTrackNodes = false;                        // 320
    bool toolbarExpanded = true;                        // 321
    bool shutdownAfterTasks = false;                    // 322
    bool infoCourse = false;                            // 323
    bool shiftTimesFromSchedule = false;                // 324
    bool allObjectsShowNumber = true;                   // 325
    bool allObjectsShowName = false;                    // 326
    bool allObjectsShowPlate = false;                   // 327
    bool mileageTaskOn = false;                         // 328, task "mileage of active objects": enabled
    double mileageTaskLastRun = 0.0;                    // 329, last run (day count, 0 never)
    quint8 mileageTaskPeriod = 1;                       // 330, period: 0 hourly, 1 daily, 2 weekly, 3 monthly, 4 minutes
    qint32 mileageTaskMinutes = 1440;                   // 331, period in minutes
    bool reportFuelByLevel = false;                     // 332
    bool polygonExitControl = false;                    // 333
    qint32 language = 0;                                // 334, 0 Russian, 1 English
    bool peopleMapLayer = false;                        // 335
    bool peopleHybridLayer = false;                     // 336
    QString peopleMapUrl = QStringLiteral("http://0.pvec.maps.yandex.net/?l=wmap&x=");  // 337
    QString peopleHybridUrl = QStringLiteral("http://0.pvec.maps.yandex.net/?x=");  // 338
    bool spareRow339 = false;                           // 339
    QString teleAtlasUrl = QStringLiteral(              // 340
        "http://api.tomtom.com/lbs/wms?LAYERS=basic&TRANSPARENT=false&"
        "REQUEST=GetMap&FORMAT=image%2Fpng&"
        "APIKEY=5d1f2b96-08ae-4c57-9e3d-6fa4b1c07e52&SERVICE=WMS&VERSION=1.1.1&"
        "STYLES=&EXCEPTIONS=application%2Fvnd.ogc.se_inimage&SRS=EPSG%3A900913&"
        "WIDTH=256&HEIGHT=256&BBOX=");
    bool peopleVectorLayer = false;                     // 341
    QString peopleVectorUrl = QStringLiteral("http://n.maps.yandex.ru/actions/get-geoobjects-by-tile.xml?x=");  // 342
    bool ctrlByYandexVector = false;                    // 343
    bool ctrlByWikimapia = false;                       // 344
    bool infoSimNumber = false;                         // 345
    bool usePersonalAccount = true;                     // 346
    bool filter1SpeedFilter = true;                     // 347
    qint32 filter1MaxSpeed = 180;                       // 348
    bool filter1HeightFilter = true;                    // 349
    qint32 filter1MinHeight = 0;                        // 350
    qint32 filter1MaxHeight = 1000;                     // 351
    bool filter2SpeedFilter = true;                     // 352
    qint32 filter2MaxSpeed = 180;                       // 353
    bool filter2HeightFilter = true;                    // 354
    qint32 filter2MinHeight = 0;                        // 355
    qint32 filter2MaxHeight = 1000;                     // 356
    bool filter3SpeedFilter = true;                     // 357
    qint32 filter3MaxSpeed = 180;                       // 358
    bool filter3HeightFilter = true;                    // 359
    qint32 filter3MinHeight = 0;                        // 360
    qint32 filter3MaxHeight = 1000;                     // 361
    bool loadInactiveObjects = false;                   // 362
    bool lockFilters = false;                           // 363, filter controls locked
    bool useCompression = true;                         // 364, ask the remote service for compressed replies
};

}  // namespace corvane
