/*
 * Carries the program's settings into the controls and windows at start and takes the state of the
 * main window back into them. Most settings travel through one table that pairs a window and
 * control name with a Settings member; WindowState writes the whole table in restoreControls and
 * then sets what depends on those values. Dock panels have two tables of their own, one for
 * restoring and one for capturing. The free functions on rectangles fit a saved window to the
 * present screens and encode "maximised" in its saved place. The host and the bookmarks part may
 * be missing, so calls to them are guarded.
 */
#include "shell/window_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shell/numtext.h"
#include "shell/rights_blob.h"

namespace corvane {
namespace {

using St = Settings;
using K = ControlKind;

// These strings go unchanged to WindowControls as lookup keys, so they have to match the names
// under which it knows the windows.
constexpr char kMain[] = "Form1";
constexpr char kSetGps[] = "fmSetGPS";
constexpr char kOptions[] = "fmOptions";
constexpr char kRouteOptions[] = "fmLROptions";
constexpr char kStatusBoard[] = "fmStatObjects";

// The sound button's images.
constexpr int kSoundOnImage = 8;
constexpr int kSoundOffImage = 9;
// The satellite-filter groups whose handlers run before the presets are filled.
const char* const kSatelliteFilterGroups[] = {"chFltSat1", "chFltSat2", "chFltSat3"};


QString name(const char* s) { return QString::fromLatin1(s); }

// The window name is kept as a bare pointer, so it must outlive the table; string literals do. The
// control name becomes a QString because addPreset has to compose some of them.
ControlBinding bind(const char* window, const char* control, K kind, SettingField field)
{
    return {window, name(control), kind, field};
}

void add(std::vector<ControlBinding>& t, const char* window, const char* control, K kind, SettingField field)
{
    t.push_back(bind(window, control, kind, field));
}

// Appends the controls of filter preset n. Many parameters share a type, so the compiler does not
// notice two swapped arguments; keep the order of declaration, pushes and calls in step. Follow
// the pushes, not likeness of names: minSat belongs to spBadSatellite and jumpSat to
// spMinSatellite.
void addPreset(std::vector<ControlBinding>& t, int n, quint8 St::*minSat, quint8 St::*jumpSat,
               bool St::*dupStops, bool St::*falseJumps, bool St::*zeroRepeats,
               bool St::*ignitionRepeats, bool St::*satFilters, bool St::*zeroAny,
               bool St::*jumpsAny, bool St::*fuelGap, bool St::*radius, qint32 St::*radiusM,
               bool St::*speed, qint32 St::*maxSpeed, bool St::*height, qint32 St::*minH,
               qint32 St::*maxH)
{
    // Composes the control's name from its base and the preset number: for n = 2, "chFltSpeed"
    // becomes "chFltSpeed2".
    const auto c = [n](const char* base) { return QString::fromLatin1(base) + QString::number(n); };
    t.push_back({kOptions, c("spBadSatellite"), K::Number, minSat});
    t.push_back({kOptions, c("spMinSatellite"), K::Number, jumpSat});
    t.push_back({kOptions, c("chFltParking"), K::Check, dupStops});
    t.push_back({kOptions, c("chFalseCrd"), K::Check, falseJumps});
    t.push_back({kOptions, c("chFilterRepet"), K::Check, zeroRepeats});
    t.push_back({kOptions, c("chFltStarter"), K::Check, ignitionRepeats});
    t.push_back({kOptions, c("chFltSat"), K::Check, satFilters});
    t.push_back({kOptions, c("chFilterZeroSpeed"), K::Check, zeroAny});
    t.push_back({kOptions, c("chFltNotStarter"), K::Check, jumpsAny});
    t.push_back({kOptions, c("chFltFuelTime"), K::Check, fuelGap});
    t.push_back({kOptions, c("chFltRadius"), K::Check, radius});
    t.push_back({kOptions, c("spFltLenRadius"), K::Number, radiusM});
    t.push_back({kOptions, c("chFltSpeed"), K::Check, speed});
    t.push_back({kOptions, c("spFltSpeed"), K::Number, maxSpeed});
    t.push_back({kOptions, c("chFltHeight"), K::Check, height});
    t.push_back({kOptions, c("spFltHeightMin"), K::Number, minH});
    t.push_back({kOptions, c("spFltHeightMax"), K::Number, maxH});
}

// Satellite-data settings.
void addSatelliteDataSettings(std::vector<ControlBinding>& t)
{
    // Control names are unique only together with their window: chContr1, chContr2 and chWiki
    // exist in the main window too, bound to other settings.
    add(t, kSetGps, "chFixInfo", K::Check, &St::fixedInfo);
    add(t, kSetGps, "chCalcMoto", K::Check, &St::engineHoursByIgnition);
    add(t, kSetGps, "chDut_rep", K::Check, &St::reportFuelByLevel);
    add(t, kSetGps, "chAngle", K::Check, &St::infoCourse);
    add(t, kSetGps, "chTrackPoints", K::Check, &St::hideTrackNodes);
    add(t, kSetGps, "chSrFact", K::Check, &St::avgSpeedWithStops);
    add(t, kSetGps, "chContr1", K::Check, &St::ctrlByBookmarks);
    add(t, kSetGps, "chContr2", K::Check, &St::ctrlByUserMaps);
    add(t, kSetGps, "chSimn", K::Check, &St::infoSimNumber);
    add(t, kSetGps, "chCutTimeParking", K::Check, &St::cutEdgeStops);
    add(t, kSetGps, "chOnlineData", K::Check, &St::infoOnlineStatus);
    add(t, kSetGps, "chStarter", K::Check, &St::infoIgnition);
    add(t, kSetGps, "chSat", K::Check, &St::infoSatellites);
    add(t, kSetGps, "chVCoords", K::Check, &St::showUncontrolledCoords);
    add(t, kSetGps, "chAutoLook", K::Check, &St::autoGoToLastPoint);
    add(t, kSetGps, "chAutoTime", K::Check, &St::autoSelectAfterDownload);
    add(t, kSetGps, "chNum", K::Check, &St::allObjectsShowNumber);
    add(t, kSetGps, "chNam", K::Check, &St::allObjectsShowName);
    add(t, kSetGps, "chGos", K::Check, &St::allObjectsShowPlate);
    add(t, kSetGps, "chHints", K::Check, &St::pointHints);
    add(t, kSetGps, "chYandex", K::Check, &St::ctrlByYandexVector);
    add(t, kSetGps, "chWiki", K::Check, &St::ctrlByWikimapia);
    add(t, kSetGps, "chStops", K::Check, &St::showStopSigns);
    add(t, kSetGps, "chSezon_Time", K::Check, &St::seasonalTime);
    add(t, kSetGps, "chKmHour", K::Check, &St::speedInKmh);
    add(t, kSetGps, "spLimitSpeed", K::Number, &St::speedLimit);
    add(t, kSetGps, "Image1", K::Colour, &St::speedingColor);
    add(t, kSetGps, "Image2", K::Colour, &St::trackColorOnline);
    add(t, kSetGps, "Image3", K::Colour, &St::noSatColor);
    add(t, kSetGps, "im_gst_line3", K::Colour, &St::trackColorOffline);
    add(t, kSetGps, "imStr", K::Colour, &St::trackArrowColor);
    add(t, kSetGps, "imNoStr", K::Colour, &St::noSatArrowColor);
    add(t, kSetGps, "cb_gl_line1", K::Index, &St::trackWidth);
    add(t, kSetGps, "cb_gst_line1", K::Index, &St::trackStyleOnline);
    add(t, kSetGps, "cb_gt_line1", K::Index, &St::trackAlpha);
    add(t, kSetGps, "cb_gl_line2", K::Index, &St::noSatWidth);
    add(t, kSetGps, "cb_gst_line2", K::Index, &St::noSatStyle);
    add(t, kSetGps, "cb_gst_line3", K::Index, &St::trackStyleOffline);
    add(t, kSetGps, "cb_gt_line2", K::Index, &St::noSatAlpha);
    add(t, kSetGps, "spDTime", K::Number, &St::minStopSeconds);
    // restoreControls runs the handler of this entry as soon as it is written. Entries below it,
    // such as spTime, still hold their former values at that moment, so moving entries across this
    // one changes what the handler sees.
    add(t, kSetGps, "cbTime", K::Index, &St::selectPeriodKind);
    add(t, kSetGps, "spTime", K::Number, &St::selectLastSeconds);
    add(t, kSetGps, "spContr", K::Number, &St::controlRadius);
    add(t, kSetGps, "spTimeNoData", K::Number, &St::noDataSeconds);
    add(t, kSetGps, "chSpeed", K::Check, &St::infoSpeed);
    add(t, kSetGps, "chHeight", K::Check, &St::infoHeight);
    add(t, kSetGps, "chTime", K::Check, &St::infoTime);
    add(t, kSetGps, "chCrd", K::Check, &St::infoCoords);
    add(t, kSetGps, "chDirection", K::Check, &St::trackArrows);
    add(t, kSetGps, "chControl_polygon", K::Check, &St::polygonExitControl);
    add(t, kSetGps, "chPolygons", K::Check, &St::ctrlInsidePolygons);
    add(t, kSetGps, "spPoints", K::Number, &St::ctrlRecentDays);
}

// Boxes of the main window.
void addMainWindowBoxes(std::vector<ControlBinding>& t)
{
    add(t, kMain, "chAllRoute", K::Check, &St::wholeRoute);
    // get_pos_windows reads this box back into the same setting when the state is captured.
    add(t, kMain, "chTitleBookMarks", K::Check, &St::bookmarkLabels);
    add(t, kMain, "chPathZero", K::Check, &St::showZeroMileageShifts);
}

// Program settings, general.
void addGeneralSettings(std::vector<ControlBinding>& t)
{
    add(t, kOptions, "spCntMes", K::Number, &St::maxSelectMessages);
    add(t, kOptions, "edTCPIDGR", K::Text, &St::trackerGroupId);
    add(t, kOptions, "chAutoDel", K::Check, &St::autoDeleteBadTime);
    add(t, kOptions, "chLoadDataA5", K::Check, &St::loadInactiveObjects);
    add(t, kOptions, "chAnimBookm", K::Check, &St::bookmarkAnimation);
    add(t, kOptions, "chScrollHint", K::Check, &St::hintAutoScroll);
    // Restoring this box does not by itself act on the filter; restoreDependents applies
    // lockFilters to the GPS filter button and its setting.
    add(t, kOptions, "chBlockFilters", K::Check, &St::lockFilters);
    add(t, kOptions, "spSutki", K::Number, &St::allObjectsDays);
    add(t, kOptions, "chCompress", K::Check, &St::useCompression);
    add(t, kOptions, "chIgnore", K::Check, &St::ignoreDevicePassword);
    add(t, kOptions, "chPingHost", K::Check, &St::pingBeforeConnect);
    add(t, kOptions, "chLog", K::Check, &St::forceMessageLog);
    add(t, kOptions, "chUseAlert", K::Check, &St::useAlarms);
    add(t, kOptions, "chUseHalvorn", K::Check, &St::useHalvorn);
    add(t, kOptions, "spLastHours", K::Number, &St::ackedAlarmHours);
    add(t, kOptions, "chUpdates", K::Check, &St::checkUpdates);
    add(t, kOptions, "chCacheCard", K::Check, &St::mapRasterCache);
    add(t, kOptions, "chAutoLoad", K::Check, &St::autoLoadTiles);
    add(t, kOptions, "chPlayer", K::Check, &St::showPlayer);
    add(t, kOptions, "chAnimation", K::Check, &St::mapAnimation);
    // The setting has a second control, the menu item itDopInfo in addMenus. Both are written from
    // it, so they agree after a restore.
    add(t, kOptions, "chDopInfo", K::Check, &St::scaleExtraInfo);
    add(t, kOptions, "spTimeOut", K::Number, &St::autoTrackPeriod);
    add(t, kOptions, "chAnimCar", K::Check, &St::carAnimation);
    add(t, kOptions, "chScroll", K::Check, &St::scrollButtons);
    add(t, kOptions, "grOld", K::Check, &St::archiveOldData);
    add(t, kOptions, "spOld", K::Number, &St::oldDataDays);
}

// Centre marker.
void addCentreMarker(std::vector<ControlBinding>& t)
{
    add(t, kOptions, "imCenterPaint", K::Colour, &St::centerFillColor);
    add(t, kOptions, "imCenterBorder", K::Colour, &St::centerBorderColor);
    add(t, kOptions, "cbCenterStyle", K::Index, &St::centerStyle);
    add(t, kOptions, "cbCenterWidth", K::Index, &St::centerWidth);
    add(t, kOptions, "cbCenterAlpha", K::Index, &St::centerAlpha);
}

// Tile sources.
void addTileSources(std::vector<ControlBinding>& t)
{
    add(t, kOptions, "edSatellite", K::Text, &St::googleSatUrl);
    add(t, kOptions, "edHybrid", K::Text, &St::googleHybridUrl);
    add(t, kOptions, "edMap", K::Text, &St::googleMapUrl);
    add(t, kOptions, "edRelief", K::Text, &St::googleReliefUrl);
    add(t, kOptions, "edWiki", K::Text, &St::wikipediaLayerUrl);
    add(t, kOptions, "edPhoto", K::Text, &St::photoLayerUrl);
    add(t, kOptions, "edPano", K::Text, &St::panoramioKmlUrl);
    add(t, kOptions, "edOSM", K::Text, &St::osmMapsurferUrl);
    add(t, kOptions, "edOSM2", K::Text, &St::osmCycleUrl);
    add(t, kOptions, "edOSM3", K::Text, &St::osmMapnikUrl);
    add(t, kOptions, "edIngit", K::Text, &St::navitelUrl);
    add(t, kOptions, "edMM", K::Text, &St::multimapUrl);
    add(t, kOptions, "edRelFree", K::Text, &St::reliefUrl);
    add(t, kOptions, "edVE1", K::Text, &St::virtualEarthSatUrl);
    add(t, kOptions, "edVE2", K::Text, &St::virtualEarthMapUrl);
    add(t, kOptions, "edMa1", K::Text, &St::mailRuSatUrl);
    add(t, kOptions, "edMa2", K::Text, &St::mailRuMapUrl);
    add(t, kOptions, "edGurtam", K::Text, &St::gurtamUrl);
    add(t, kOptions, "edeAtlas", K::Text, &St::eAtlasUrl);
    add(t, kOptions, "edWiki1", K::Text, &St::wikimapiaMapUrl);
    add(t, kOptions, "edWiki2", K::Text, &St::wikimapiaHybridUrl);
    add(t, kOptions, "edWiki3", K::Text, &St::wikimapiaVectorUrl);
    add(t, kOptions, "edKs1", K::Text, &St::kosmosnimkiSatUrl);
    add(t, kOptions, "edKs2", K::Text, &St::kosmosnimkiMapUrl);
    add(t, kOptions, "edYandex1", K::Text, &St::yandexSatUrl);
    add(t, kOptions, "edYandex2", K::Text, &St::yandexHybridUrl);
    add(t, kOptions, "edYandex3", K::Text, &St::yandexMapUrl);
    add(t, kOptions, "edYandex4", K::Text, &St::peopleMapUrl);
    add(t, kOptions, "edYandex5", K::Text, &St::peopleHybridUrl);
    add(t, kOptions, "edYandex6", K::Text, &St::peopleVectorUrl);
    add(t, kOptions, "edTele", K::Text, &St::teleAtlasUrl);
    add(t, kOptions, "edYahoo1", K::Text, &St::yahooSatUrl);
    add(t, kOptions, "edYahoo2", K::Text, &St::yahooHybridUrl);
    add(t, kOptions, "edYahoo3", K::Text, &St::yahooMapUrl);
    add(t, kOptions, "chMirror", K::Check, &St::googleMirrors);
    add(t, kOptions, "chMirrorYandex", K::Check, &St::yandexMirrors);
    add(t, kOptions, "chAnonim", K::Check, &St::useAnonymizer);
    add(t, kOptions, "edAnonim", K::Text, &St::anonymizerUrl);
    add(t, kOptions, "chFolderGoogle", K::Check, &St::tilesFromInternet);
    add(t, kOptions, "chFolderNET", K::Check, &St::tilesFromFolder);
    // restoreDependents enables this field, and btBrowse beside it, only while tilesFromFolder is
    // set, the setting of the box above.
    add(t, kOptions, "edCache", K::Text, &St::tileFolder);
}

// Proxy.
void addProxy(std::vector<ControlBinding>& t)
{
    add(t, kOptions, "grProxy", K::Check, &St::useProxy);
    add(t, kOptions, "edProxyHost", K::Text, &St::proxyHost);
    // The port is bound as text; should its setting be an integer, valueOf turns it into a string
    // for a Text control.
    add(t, kOptions, "edProxyPort", K::Text, &St::proxyPort);
    add(t, kOptions, "cbSocksType", K::Index, &St::proxyType);
    add(t, kOptions, "chProxyAut", K::Check, &St::proxyAuth);
    add(t, kOptions, "edProxyUser", K::Text, &St::proxyUser);
    add(t, kOptions, "edProxyPassword", K::Text, &St::proxyPassword);
}

// Databases and sources.
void addDatabasesAndSources(std::vector<ControlBinding>& t)
{
    add(t, kOptions, "chEmbedMysql", K::Check, &St::useEmbeddedServer);
    add(t, kOptions, "edHost_Name", K::Text, &St::dbHost);
    add(t, kOptions, "edHost_User", K::Text, &St::dbUser);
    add(t, kOptions, "edHost_Password", K::Text, &St::dbPassword);
    add(t, kOptions, "edHost_Port", K::Text, &St::dbPort);
    // This control and cbComSpeed below are bound by their text, unlike the other "cb" entries of
    // the table, which go by list index.
    add(t, kOptions, "cbBase_name", K::Text, &St::dbName);
    add(t, kOptions, "edRHost", K::Text, &St::remoteDbHost);
    add(t, kOptions, "edRUser", K::Text, &St::remoteDbUser);
    add(t, kOptions, "edRPassword", K::Text, &St::remoteDbPassword);
    add(t, kOptions, "edRPort", K::Text, &St::remoteDbPort);
    add(t, kOptions, "edRdatabase", K::Text, &St::remoteDbName);
    add(t, kOptions, "edALogin", K::Text, &St::serviceLogin);
    add(t, kOptions, "edAPassword", K::Text, &St::servicePassword);
    add(t, kOptions, "chCab", K::Check, &St::usePersonalAccount);
    add(t, kOptions, "edRemoteHost", K::Text, &St::serviceHost);
    add(t, kOptions, "edRemotePort", K::Text, &St::servicePort);
    add(t, kOptions, "edPortTCP", K::Text, &St::trackerTcpPort);
    add(t, kOptions, "spCOM", K::Number, &St::comPort);
    add(t, kOptions, "cbComSpeed", K::Text, &St::comSpeed);
    add(t, kOptions, "spPeriod", K::Number, &St::comPeriod);
    add(t, kOptions, "edPassword_hard", K::Text, &St::devicePassword);
    add(t, kOptions, "edCount", K::Text, &St::lastMessageId);
    add(t, kOptions, "chBad", K::Check, &St::lowBandwidth);
    add(t, kOptions, "spBad", K::Number, &St::packetsPerRequest);
}

// Point-filter presets.
void addFilterPresets(std::vector<ControlBinding>& t)
{
    // Each call must name members of one preset only: its number also picks the controls, so
    // spFltHeightMin1 gets filter1MinHeight. A member of another preset slipped in here would
    // still compile.
    addPreset(t, 1, &St::filter1MinSatellites, &St::filter1JumpSatThreshold, &St::filter1DupStops,
              &St::filter1FalseJumps, &St::filter1ZeroSpeedRepeats, &St::filter1IgnitionOffRepeats,
              &St::filter1SatelliteFilters, &St::filter1ZeroSpeedAnyIgnition,
              &St::filter1JumpsAnyIgnition, &St::filter1FuelGapFilter, &St::filter1RadiusFilter,
              &St::filter1RadiusMeters, &St::filter1SpeedFilter, &St::filter1MaxSpeed,
              &St::filter1HeightFilter, &St::filter1MinHeight, &St::filter1MaxHeight);
    addPreset(t, 2, &St::filter2MinSatellites, &St::filter2JumpSatThreshold, &St::filter2DupStops,
              &St::filter2FalseJumps, &St::filter2ZeroSpeedRepeats, &St::filter2IgnitionOffRepeats,
              &St::filter2SatelliteFilters, &St::filter2ZeroSpeedAnyIgnition,
              &St::filter2JumpsAnyIgnition, &St::filter2FuelGapFilter, &St::filter2RadiusFilter,
              &St::filter2RadiusMeters, &St::filter2SpeedFilter, &St::filter2MaxSpeed,
              &St::filter2HeightFilter, &St::filter2MinHeight, &St::filter2MaxHeight);
    addPreset(t, 3, &St::filter3MinSatellites, &St::filter3JumpSatThreshold, &St::filter3DupStops,
              &St::filter3FalseJumps, &St::filter3ZeroSpeedRepeats, &St::filter3IgnitionOffRepeats,
              &St::filter3SatelliteFilters, &St::filter3ZeroSpeedAnyIgnition,
              &St::filter3JumpsAnyIgnition, &St::filter3FuelGapFilter, &St::filter3RadiusFilter,
              &St::filter3RadiusMeters, &St::filter3SpeedFilter, &St::filter3MaxSpeed,
              &St::filter3HeightFilter, &St::filter3MinHeight, &St::filter3MaxHeight);
}

// Route styles.
void addRouteStyles(std::vector<ControlBinding>& t)
{
    add(t, kRouteOptions, "pic", K::Colour, &St::newRouteColor);
    // The "sp" controls of this window are bound by index, while elsewhere in the table that
    // prefix goes with Number.
    add(t, kRouteOptions, "spM1", K::Index, &St::routeWidth);
    add(t, kRouteOptions, "spM2", K::Index, &St::newRouteWidth);
    add(t, kRouteOptions, "sps1", K::Index, &St::routeStyle);
    add(t, kRouteOptions, "spt1", K::Index, &St::routeAlpha);
    add(t, kRouteOptions, "sps2", K::Index, &St::newRouteStyle);
    add(t, kRouteOptions, "spt2", K::Index, &St::newRouteAlpha);
}

// Other dialogs.
void addOtherDialogs(std::vector<ControlBinding>& t)
{
    add(t, "fmGroupPrimitives", "chTrans", K::Check, &St::translucentPresets);
    add(t, "fmSetHalvorn", "edHost_Halvorn", K::Text, &St::halvornHost);
    add(t, "fmSetHalvorn", "edPort_Halvorn", K::Text, &St::halvornPort);
    add(t, "fmSetHalvorn", "edPath_Halvorn", K::Text, &St::halvornCommand);
    add(t, "fmSetHalvorn", "spTimeHalvorn", K::Number, &St::halvornActiveSeconds);
}

// Menus.
void addMenus(std::vector<ControlBinding>& t)
{
    // Shares scaleExtraInfo with the box chDopInfo. A caller that stores both controls back ends
    // with the value of whichever it stores last.
    add(t, kMain, "itDopInfo", K::MenuCheck, &St::scaleExtraInfo);
    add(t, kMain, "itViewAllHalvorn", K::MenuCheck, &St::halvornShowAll);
    add(t, kMain, "itMemAllHalvorn", K::MenuCheck, &St::halvornLabels);
}

// The order of the sections is the order in which restoreControls writes the controls, so when the
// handler of cbTime runs, the sections after the first are not written yet.
std::vector<ControlBinding> makeBindings()
{
    std::vector<ControlBinding> t;
    addSatelliteDataSettings(t);
    addMainWindowBoxes(t);
    addGeneralSettings(t);
    addCentreMarker(t);
    addTileSources(t);
    addProxy(t);
    addDatabasesAndSources(t);
    addFilterPresets(t);
    addRouteStyles(t);
    addOtherDialogs(t);
    addMenus(t);
    return t;
}

// The setting as the value its control takes.
QVariant valueOf(const Settings& s, const SettingField& f, ControlKind kind)
{
    // The member's type picks the branch at compile time; `kind` matters for integers alone. An
    // integer 3306 becomes the string "3306" for a Text control and a qint64 for the other kinds.
    return std::visit(
        [&](auto field) -> QVariant {
            // `v` is a const reference, so decltype yields "const X&"; decay_t strips both parts,
            // without which none of the is_same_v tests would match.
            const auto& v = s.*field;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v;
            } else if constexpr (std::is_same_v<T, double>) {
                return v;
            } else {
                if (kind == ControlKind::Text)
                    return QString::number(v);
                // Integers of any width leave as qint64, so the receiver meets a single integer
                // type, whether the member is a quint8 or a qint32.
                return QVariant::fromValue(qint64(v));
            }
        },
        f);
}

}  // namespace

// The reverse of valueOf: puts a control's value into the setting, converting to the member's own
// type. An invalid value, as for a control that does not exist, leaves the setting as it was.
void storeBinding(Settings& settings, const SettingField& field, const QVariant& value)
{
    if (!value.isValid())
        return;
    std::visit(
        [&](auto f) {
            // The member's type decides the conversion, so the control kind is not needed. For
            // integers the text "3306" and the number 3306 both end as 3306, and text that is no
            // number gives 0. The cast checks no range, so the value must fit the member: 0 to 255
            // for a quint8 such as filter1MinSatellites.
            auto& v = settings.*f;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                v = value.toString();
            else if constexpr (std::is_same_v<T, bool>)
                v = value.toBool();
            else if constexpr (std::is_same_v<T, double>)
                v = value.toDouble();
            else
                v = T(Round(value.toDouble()));
        },
        field);
}

const std::vector<ControlBinding>& controlBindings()
{
    // Built on the first call and kept until the program ends, so references to the table and its
    // entries stay valid.
    static const std::vector<ControlBinding> table = makeBindings();
    return table;
}

// The rows restoreDockPanels applies, in this order. The editor's row names editorPanelRestore,
// not editorPanelOpen as in the capture table; restoreDockPanels recognises the editor by exactly
// that member.
const std::vector<DockPanelBinding>& dockPanelBindings()
{
    static const std::vector<DockPanelBinding> table = {
        {"paBookMarks", &St::bookmarksPanelOpen, &St::bookmarksPanelWidth},
        {"paLaidRoutes", &St::routesPanelOpen, &St::routesPanelWidth},
        {"paGPS", &St::gpsPanelOpen, &St::gpsPanelWidth},
        {"paGrObjects", &St::editorPanelRestore, &St::editorPanelWidth},
        {"paGlue", &St::rastersPanelOpen, &St::rastersPanelWidth},
        {"paRaces", &St::shiftsPanelOpen, &St::shiftsPanelWidth},
        {"paAlarm", &St::alarmsPanelOpen, &St::alarmsPanelWidth},
        {"paSchedule", &St::schedulePanelOpen, &St::schedulePanelWidth},
        {"paReports", &St::reportsPanelOpen, &St::reportsPanelWidth},
    };
    return table;
}

// The same nine panels as in dockPanelBindings, in the order get_pos_windows reads them. A new
// panel needs a row in both tables, or it would be restored but not captured, or the reverse.
const std::vector<DockPanelBinding>& dockPanelCaptureOrder()
{
    static const std::vector<DockPanelBinding> table = {
        {"paBookMarks", &St::bookmarksPanelOpen, &St::bookmarksPanelWidth},
        {"paLaidRoutes", &St::routesPanelOpen, &St::routesPanelWidth},
        {"paGPS", &St::gpsPanelOpen, &St::gpsPanelWidth},
        {"paGlue", &St::rastersPanelOpen, &St::rastersPanelWidth},
        {"paGrObjects", &St::editorPanelOpen, &St::editorPanelWidth},
        {"paAlarm", &St::alarmsPanelOpen, &St::alarmsPanelWidth},
        {"paReports", &St::reportsPanelOpen, &St::reportsPanelWidth},
        {"paSchedule", &St::schedulePanelOpen, &St::schedulePanelWidth},
        {"paRaces", &St::shiftsPanelOpen, &St::shiftsPanelWidth},
    };
    return table;
}

// The screen that shows most of `r`. At least one screen is required, since the first is the
// fallback when nothing overlaps. The result refers into `screens`, so the caller's list must
// outlive it.
const QRect& screenOf(const QRect& r, std::span<const QRect> screens)
{
    const QRect* best = &screens[0];
    qint64 bestArea = 0;
    for (const QRect& s : screens) {
        const QRect i = s.intersected(r);
        // The product is taken in qint64 so that large areas do not overflow int. Take a window
        // 1000 wide at x = 1500 across two screens 1920 wide: 420 columns lie on the first and 580
        // on the second, so the second wins.
        const qint64 area = i.isEmpty() ? 0 : qint64(i.width()) * i.height();
        // Strictly greater: on equal overlap the earlier screen keeps its place.
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    return *best;
}

// Codes "maximised" as a rectangle that sticks out of the screen on every side. With a margin m,
// an area at (0, 0) of 1920 x 1040 becomes (-m, -m) with 1920 + 2m by 1040 + 2m. maximisedOn
// undoes the shift, so both must use the same margin.
QRect maximisedMark(const QRect& area)
{
    return area.adjusted(-kMaximisedMargin, -kMaximisedMargin, kMaximisedMargin, kMaximisedMargin);
}

const QRect* maximisedOn(const QRect& saved, std::span<const QRect> screens)
{
    // Only the top left corner is compared, so the mark is still recognised after the screen's
    // resolution has changed. The corner must match exactly, and the pointer returned refers into
    // the caller's list; null means no screen fits.
    for (const QRect& s : screens)
        if (saved.topLeft() + QPoint(kMaximisedMargin, kMaximisedMargin) == s.topLeft())
            return &s;
    return nullptr;
}

// Brings a saved window wholly onto one screen. A rectangle already inside a screen comes back
// unchanged; one that straddles two screens is moved to the one holding most of it. Without
// screens, or with an empty rectangle, there is nothing to fit and `saved` is returned.
QRect clampToScreens(const QRect& saved, std::span<const QRect> screens)
{
    if (screens.empty() || saved.isEmpty())
        return saved;
    for (const QRect& s : screens)
        if (s.contains(saved))
            return saved;
    const QRect& s = screenOf(saved, screens);
    QRect r = saved;
    // Shrink first, move second: only when the size fits is the upper bound of the clamps below
    // not less than the lower one, which std::clamp requires.
    r.setWidth(std::min(r.width(), s.width()));
    r.setHeight(std::min(r.height(), s.height()));
    // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919 a window 800
    // wide may start at 1919 - 800 + 1 = 1120 at most, so a saved left of 1500 becomes 1120.
    r.moveLeft(std::clamp(r.left(), s.left(), s.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), s.top(), s.bottom() - r.height() + 1));
    return r;
}

bool fillsAScreen(const QRect& saved, std::span<const QRect> screens)
{
    // The most a window manager's frame takes: borders on either side, a
    // title bar and a border below it.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 48;
    // The corner must coincide and the size may fall short by no more than the frame. On a screen
    // of 1920 x 1040 a window of 1904 x 992 still counts, one 1900 wide does not, and one larger
    // than the screen does not either.
    for (const QRect& s : screens)
        if (saved.topLeft() == s.topLeft() && saved.width() <= s.width() && saved.height() <= s.height()
            && saved.width() >= s.width() - kFrameWidth && saved.height() >= s.height() - kFrameHeight)
            return true;
    return false;
}

// Names the optional parts that were not supplied; an empty list means the set is complete.
QStringList WindowStateParts::missing() const
{
    QStringList out;
    if (!host)
        out << QStringLiteral("WindowStateHost");
    if (!bookmarks)
        out << QStringLiteral("WindowStateBookmarks");
    return out;
}

WindowState::WindowState(Settings& settings, WindowControls& controls, WindowStateParts parts)
    : settings_(settings), controls_(controls), parts_(parts)
{
}

void WindowState::write(const char* window, const QString& control, ControlKind kind,
                        const QVariant& v)
{
    controls_.write(name(window), control, kind, v);
}

QVariant WindowState::read(const char* window, const QString& control, ControlKind kind) const
{
    return controls_.read(name(window), control, kind);
}

void WindowState::enable(const char* window, const char* control, bool enabled)
{
    controls_.setEnabled(name(window), name(control), enabled);
}

void WindowState::show(const char* window, const char* control, bool visible)
{
    controls_.setVisible(name(window), name(control), visible);
}

void WindowState::handler(const char* window, const char* control)
{
    controls_.runHandler(name(window), name(control));
}

bool WindowState::allowed(Right right) const
{
    // Without a host there is nobody to ask, and each right counts as held.
    return !parts_.host || parts_.host->allowed(right);
}

void WindowState::restoreMapCentre()
{
    // A value of 255 in either coordinate leaves the map where it is. It lies outside the range of
    // longitudes and latitudes in degrees, so no real place is skipped.
    if (settings_.savedCenterLon != 255 && settings_.savedCenterLat != 255)
        if (parts_.host)
            parts_.host->setMapCentre(settings_.savedCenterLon, settings_.savedCenterLat,
                                      int(settings_.savedZoom));
}

void WindowState::writeBinding(const ControlBinding& b)
{
    write(b.window, b.control, b.kind, valueOf(settings_, b.setting, b.kind));
}

// Needs a host: it is used here without a test, so callers check parts_.host first.
void WindowState::takeMapCentre()
{
    Settings& s = settings_;
    // The locals start from the saved values, so whatever mapCentre leaves untouched keeps its
    // setting. They also give it pointers of the types it expects, whatever the types of the
    // members.
    double lon = s.savedCenterLon, lat = s.savedCenterLat;
    int zoom = s.savedZoom;
    parts_.host->mapCentre(&lon, &lat, &zoom);
    s.savedCenterLon = lon;
    s.savedCenterLat = lat;
    s.savedZoom = zoom;
}

// Order matters throughout: map first, then the table, then the states that depend on it, then the
// dock panels, and the alarm panel after those.
void WindowState::restoreControls()
{
    Settings& s = settings_;
    // Map switches and zoom.
    if (parts_.host) {
        parts_.host->restoreMapSwitches();
        // This replaces the saved centre and zoom by what the host reports now. The zoom restored
        // next is therefore the host's, and a restoreMapCentre called later would work with these
        // values, not with those loaded.
        takeMapCentre();
        parts_.host->restoreZoom(int(s.savedZoom));
    }

    // The satellite-filter groups' handlers run before their presets are filled.
    for (const char* group : kSatelliteFilterGroups)
        handler(kOptions, group);
    for (const ControlBinding& b : controlBindings()) {
        writeBinding(b);
        // The handler of cbTime has to run right after its own entry, not after the loop: the
        // entries that follow then overwrite whatever it may have set in their controls.
        if (QLatin1String(b.window) == QLatin1String(kSetGps) && b.control == QLatin1String("cbTime"))
            handler(kSetGps, "cbTime");
    }
    // Not part of the table, which would pass the setting on unrounded; the control gets the
    // radius rounded. For the same reason no table entry leads from this control back to its
    // setting.
    write(kSetGps, name("spContr2"), K::Number, QVariant::fromValue(Round(s.settlementRadiusKm)));
    // All three buttons are written, not just the chosen one, so no earlier choice stays on.
    // coordFormat 2 gives false, true, false; a value outside 1 to 3 selects none.
    for (int f = 1; f <= 3; ++f)
        write(kSetGps, QStringLiteral("rbg%1").arg(f), K::Radio, s.coordFormat == f);
    write(kMain, name("btSound"), K::ImageIndex, s.soundOn ? kSoundOnImage : kSoundOffImage);

    // The status board window.
    const QRect board = controls_.windowGeometry(name(kStatusBoard));
    // A null rectangle means there is no such window to place. The width is taken from the window
    // itself because the settings hold only its place and height.
    if (!board.isNull())
        controls_.setWindowGeometry(name(kStatusBoard),
                                    QRect(s.statusBoardLeft, s.statusBoardTop, board.width(),
                                          s.statusBoardHeight));
    if (s.statusBoardShown) {
        write(kMain, name("btStatObjects"), K::Down, true);
        controls_.setWindowVisible(name(kStatusBoard), true);
    }

    // Has to follow the table: it sets enabled and visible states and runs handlers that go with
    // the values just written.
    restoreDependents();
    restoreDockPanels();
    // Must come after restoreDockPanels, which opens the alarm panel by alarmsPanelOpen alone,
    // without looking at useAlarms.
    if (!s.useAlarms) {
        // Without alarms the alarm panel stays closed whatever was saved.
        for (const char* b : {"btAlarm", "btAlarm_2", "btAlarm_3"})
            write(kMain, name(b), K::Down, false);
        // Run after the three buttons are up, so that the handler finds them in their final state.
        handler(kMain, "paAlarm");
    }
    controls_.setRibbonExpanded(s.toolbarExpanded);
}

// Sets what the binding table cannot express: pairs of radio buttons for one flag, enabled and
// visible states, and handlers. Apart from the GPS filter, which may be switched off here, the
// settings are only read.
void WindowState::restoreDependents()
{
    Settings& s = settings_;
    // Satellite-data settings.
    write(kSetGps, name("rbb1"), K::Radio, s.ctrlAllBookmarks);
    // One flag drives two buttons, so the second is written as its opposite; writing only one
    // could leave both on or both off.
    write(kSetGps, name("rbb2"), K::Radio, !s.ctrlAllBookmarks);
    enable(kSetGps, "rbb1", s.ctrlByBookmarks);
    enable(kSetGps, "rbb2", s.ctrlByBookmarks);
    enable(kSetGps, "chPolygons", s.ctrlByUserMaps);
    handler(kSetGps, "chContr1");
    // Two separate comparisons: a ctrlPriority other than 1 or 2 leaves both buttons off.
    write(kSetGps, name("rb1"), K::Radio, s.ctrlPriority == 1);
    write(kSetGps, name("rb2"), K::Radio, s.ctrlPriority == 2);
    enable(kSetGps, "spPoints", s.ctrlRecentOnly);
    write(kSetGps, name("rbPoints2"), K::Radio, s.ctrlRecentOnly);
    write(kSetGps, name("rbPoints1"), K::Radio, !s.ctrlRecentOnly);

    // Program settings.
    for (const char* c : {"edHost_User", "edHost_Password", "edHost_Port", "edHost_Name"})
        show(kOptions, c, !s.useEmbeddedServer);
    enable(kOptions, "edProxyUser", s.proxyAuth);
    enable(kOptions, "edProxyPassword", s.proxyAuth);
    // Runs after the two login fields have been enabled or disabled by proxyAuth, so whatever the
    // handler does to them stands.
    handler(kOptions, "grProxy");
    enable(kOptions, "spBad", s.lowBandwidth);
    handler(kOptions, "chBad");
    handler(kOptions, "grOld");
    handler(kOptions, "chUseAlert");
    enable(kOptions, "edCache", s.tilesFromFolder);
    enable(kOptions, "btBrowse", s.tilesFromFolder);

    // Filters.
    if (s.lockFilters)
        s.gpsFilterOn = false;
    // By now a lock has cleared gpsFilterOn in the settings themselves, not just on the button.
    // Removing the lock later therefore does not bring the filter back on; it has to be switched
    // on again.
    enable(kMain, "btFilterGps", !s.lockFilters);
    write(kMain, name("btFilterGps"), K::Down, s.gpsFilterOn);

    // Alarms.
    for (const char* b : {"btAlarm", "btAlarm_2", "btAlarm_3"})
        enable(kMain, b, s.useAlarms);

    // Security program.
    for (const char* c : {"btHalvorn", "btHalvornOptions", "paNET", "imgNet"})
        show(kMain, c, s.useHalvorn);

    // Track player.
    write(kOptions, name("chPlayer"), K::Check, s.showPlayer);
    // Box and panel are set from the same setting side by side. The table has already written the
    // box once, so this repeats it with the same value.
    show(kMain, "paPlayer", s.showPlayer);
}

void WindowState::restoreDockPanels()
{
    Settings& s = settings_;
    // The special cases are told apart by comparing the row's member pointer, not the panel's
    // name. Changing which member a row uses in dockPanelBindings silently switches its special
    // case off.
    for (const DockPanelBinding& d : dockPanelBindings()) {
        // A local copy, so a refused editor does not alter editorPanelRestore here; the panel just
        // stays closed.
        bool open = s.*(d.open);
        if (d.open == &Settings::editorPanelRestore && !allowed(RightGraphicEditor))
            open = false;  // the editor opens only for users with its right
        if (d.open == &Settings::rastersPanelOpen && open
            && s.rastersPanelWidth < kRastersPanelMinWidth)
            s.rastersPanelWidth = kRastersPanelMinWidth;
        // Called for closed panels too, so that their width is set for the time they are opened.
        // The width is read after the correction above, which raises the setting itself but only
        // for a rasters panel that opens.
        controls_.setDockPanel(name(d.panel), open, s.*(d.width));
    }
}

// Tries three cases in turn: never saved, saved as maximised, and an ordinary place. The mark must
// be tested before clampToScreens, which would pull the rectangle back onto the screen and so
// destroy the mark.
void WindowState::restoreWindow()
{
    Settings& s = settings_;
    // Kept in a local list because `area` below points into it.
    const std::vector<QRect> screens = controls_.screens();
    const QRect saved(s.mainWindowLeft, s.mainWindowTop, s.mainWindowWidth, s.mainWindowHeight);
    // The start data's place (never saved from a window): the whole
    // available area of the primary screen.
    const Settings start;
    // The defaults are taken from a fresh Settings object, not repeated as numbers, so this test
    // follows any change of the start values.
    const QRect never(start.mainWindowLeft, start.mainWindowTop, start.mainWindowWidth, start.mainWindowHeight);
    // Without any screen this branch and the next both fail, clampToScreens returns the rectangle
    // unchanged, and the window is placed as saved.
    if (saved == never && !screens.empty()) {
        controls_.setWindowGeometry(name(kMain), screens.front());
    } else if (const QRect* area = maximisedOn(saved, screens)) {
        // Saved maximised: maximised on this screen, whatever its size; its
        // area is the place it has when the user restores it.
        controls_.setWindowGeometry(name(kMain), *area);
        // The geometry is set before maximising; the other way round, the call for the geometry
        // would act on a window already maximised.
        controls_.setWindowMaximized(name(kMain));
    } else {
        // Also catches a mark whose screen is gone. If the screen left over has the same size, the
        // oversized rectangle shrinks to exactly that screen, fillsAScreen accepts it, and the
        // window opens maximised there.
        const QRect placed = clampToScreens(saved, screens);
        controls_.setWindowGeometry(name(kMain), placed);
        // A window saved maximised opens maximised: the window manager then
        // keeps its frame on the screen whatever its docks hold. (Saved so
        // before the mark: recognised on the screen it filled.)
        if (fillsAScreen(placed, screens))
            controls_.setWindowMaximized(name(kMain));
    }
    write(kMain, name("btGPS"), K::Down, s.instrumentsShown);
    show(kMain, "pGPS", s.instrumentsShown);
    // Only the panel's place is saved, so its present size is read and handed back. pGPS is
    // addressed as a window of its own here, but as a control of the main window when it is shown
    // or hidden.
    const QRect panel = controls_.windowGeometry(QStringLiteral("pGPS"));
    controls_.setWindowGeometry(QStringLiteral("pGPS"),
                                QRect(s.instrumentsPanelLeft, s.instrumentsPanelTop,
                                      panel.isNull() ? 0 : panel.width(),
                                      panel.isNull() ? 0 : panel.height()));
}

// Shift settings go straight to the main window, outside the binding table. chContr1 and chContr2
// here are the main window's, not the boxes of the same names in the satellite-data dialog.
void WindowState::restoreShifts()
{
    Settings& s = settings_;
    write(kMain, name("cbContr1"), K::Index, s.shiftCtrlPoint1);
    write(kMain, name("cbContr2"), K::Index, s.shiftCtrlPoint2);
    write(kMain, name("chContr1"), K::Check, s.shiftCtrlPoint1On);
    write(kMain, name("chContr2"), K::Check, s.shiftCtrlPoint2On);
    write(kMain, name("chSmen"), K::Check, s.shiftTimesFromSchedule);
    // The numbered settings are gathered into arrays so that one loop serves all three shifts.
    // Controls count from 1 and the arrays from 0, hence n - 1: chSmena2, dtB2 and dtE2 take
    // element 1.
    const bool on[3] = {s.shift1On, s.shift2On, s.shift3On};
    const double start[3] = {s.shift1Start, s.shift2Start, s.shift3Start};
    const double end[3] = {s.shift1End, s.shift2End, s.shift3End};
    for (int n = 1; n <= 3; ++n) {
        write(kMain, QStringLiteral("chSmena%1").arg(n), K::Check, on[n - 1]);
        write(kMain, QStringLiteral("dtB%1").arg(n), K::Time, start[n - 1]);
        write(kMain, QStringLiteral("dtE%1").arg(n), K::Time, end[n - 1]);
    }
    write(kMain, name("chAContr1"), K::Check, s.shiftAnyPoint1On);
    write(kMain, name("chAContr2"), K::Check, s.shiftAnyPoint2On);
    enable(kMain, "cbContr1", s.shiftCtrlPoint1On);
    enable(kMain, "cbContr2", s.shiftCtrlPoint2On);
    // The time fields of a shift can be edited only while that shift is on. This goes by the same
    // flags as the boxes written above, so both show one state.
    for (int n = 1; n <= 3; ++n) {
        const QString b = QStringLiteral("dtB%1").arg(n);
        const QString e = QStringLiteral("dtE%1").arg(n);
        controls_.setEnabled(name(kMain), b, on[n - 1]);
        controls_.setEnabled(name(kMain), e, on[n - 1]);
    }
}

void WindowState::restoreViewSwitches()
{
    Settings& s = settings_;
    // All three buttons stand for one setting and must be kept alike: get_pos_windows reads back
    // btAll alone.
    for (const char* b : {"btAll", "btAll_2", "btAll_3"})
        write(kMain, name(b), K::Down, s.allObjectsMode);
    // Box, menu item and both scroll bars come from the same setting; writing them together keeps
    // them from disagreeing.
    write(kOptions, name("chScroll"), K::Check, s.scrollButtons);
    write(kMain, name("itScroll"), K::MenuCheck, s.scrollButtons);
    show(kMain, "sbVer", s.scrollButtons);
    show(kMain, "sbHor", s.scrollButtons);
    if (parts_.host)
        parts_.host->clearMapImage();
}

// Both boxes are written between holdBookmarkBoxes(true) and (false). Keep the calls paired: a
// return added in between would leave the boxes held.
void WindowState::restoreBookmarkBoxes()
{
    if (parts_.bookmarks)
        parts_.bookmarks->holdBookmarkBoxes(true);
    write(kMain, name("chPoint"), K::Check, settings_.showAllBookmarks);
    write(kMain, name("chPoint2"), K::Check, settings_.showSelectedBookmarks);
    if (parts_.bookmarks)
        parts_.bookmarks->holdBookmarkBoxes(false);
}

// The counterpart of the restore methods for the main window, its panels and the status board.
// What cannot be read, shown by an invalid value or a null rectangle, keeps its former setting, so
// a partly built program does not wipe saved state.
void WindowState::get_pos_windows()
{
    Settings& s = settings_;
    // Writes through the reference only for a valid value; converting an invalid QVariant would
    // give false and overwrite the setting.
    const auto readBool = [this](const char* window, const char* control, ControlKind kind,
                                 bool& into) {
        const QVariant v = read(window, name(control), kind);
        if (v.isValid())
            into = v.toBool();
    };
    readBool(kMain, "btAll", K::Down, s.allObjectsMode);
    // From here on an exception ends the capture early: settings already taken keep their new
    // values and the rest their old ones. The order below therefore decides what is still saved in
    // that case.
    try {
        readBool(kMain, "chTitleBookMarks", K::Check, s.bookmarkLabels);
        // The editor panel as it is now, both for the next start's restore
        // and for its open flag.
        const QVariant editorOpen = controls_.dockPanelOpen(QStringLiteral("paGrObjects"));
        // The capture table has no row for editorPanelRestore, so it is filled here; the loop
        // below then puts the same panel's state into editorPanelOpen.
        if (editorOpen.isValid())
            s.editorPanelRestore = editorOpen.toBool();
        readBool(kMain, "btGPS", K::Down, s.instrumentsShown);
        const QRect instruments = controls_.windowGeometry(QStringLiteral("pGPS"));
        if (!instruments.isNull()) {
            // The size is left out, since restoreWindow takes it from the panel itself.
            s.instrumentsPanelTop = instruments.top();
            s.instrumentsPanelLeft = instruments.left();
        }
        // Width and open state are checked separately, so a panel that reports just one of them
        // still has that one saved.
        for (const DockPanelBinding& d : dockPanelCaptureOrder()) {
            const QVariant width = controls_.dockPanelWidth(name(d.panel));
            if (width.isValid())
                s.*(d.width) = width.toInt();
            const QVariant open = controls_.dockPanelOpen(name(d.panel));
            if (open.isValid())
                s.*(d.open) = open.toBool();
        }
        QRect main = controls_.windowGeometry(name(kMain));
        // A maximised window is saved as the mark of the screen it mostly covers, not by its own
        // geometry. On a screen at (1920, 0) with margin m that is (1920 - m, -m), and
        // restoreWindow adds m back to find the screen again. Without a list of screens the real
        // geometry is saved.
        if (!main.isNull() && controls_.windowMaximized(name(kMain)))
            if (const std::vector<QRect> screens = controls_.screens(); !screens.empty())
                main = maximisedMark(screenOf(main, screens));
        if (!main.isNull()) {
            s.mainWindowTop = main.top();
            s.mainWindowLeft = main.left();
            s.mainWindowWidth = main.width();
            s.mainWindowHeight = main.height();
        }
        const QRect board = controls_.windowGeometry(name(kStatusBoard));
        if (!board.isNull()) {
            s.statusBoardTop = board.top();
            s.statusBoardLeft = board.left();
            // The board's width is not kept; restoreControls takes it from the window.
            s.statusBoardHeight = board.height();
        }
        // takeMapCentre uses the host untested, so the check has to be made here.
        if (parts_.host)
            takeMapCentre();
        // This chWiki is the main window's box for the map layer; the one in the satellite-data
        // dialog is bound to ctrlByWikimapia.
        readBool(kMain, "chWiki", K::Check, s.wikipediaLayer);
        readBool(kMain, "chPhoto", K::Check, s.photoLayer);
        readBool(kMain, "btFilterGps", K::Down, s.gpsFilterOn);
        readBool(kMain, "btStatObjects", K::Down, s.statusBoardShown);
    } catch (...) {
        // The remaining items keep their settings.
    }
}

}  // namespace corvane
