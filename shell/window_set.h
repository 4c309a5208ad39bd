#pragma once
// The windows the rest of the program talks to, as typed pointers. The
// creation table fills each one as it makes the window; a window that was
// not made (a test that builds only part of the program) stays null, and a
// window deleted elsewhere reads null.
#include <QPointer>

namespace corvane {

class TForm1;
class TfmAbout;
class TfmAddGrp;
class TfmAddGrpObj;
class TfmAddSchedule;
class TfmAddObject;
class TfmAdmin;
class TfmAutorize;
class TfmComment;
class TfmInet;
class TfmMagnify;
class TfmMessGps;
class TfmObjects;
class TfmAllObj;
class TfmOptions;
class TfmPoints;
class TfmReady;
class TfmSelect;
class TfmScheduleGroup;
class TfmSchedulePoints;
class TfmSchedulePoints2;
class TfmService;
class TfmSetGPS;
class TfmSpeedDiag;
class TfmSetMySQL;
class TfmSprGroups;
class TfmSprObj;
class TfmStatObjects;
class Tisigns;

class TfmAddPoint;
class TfmAddGroupP;
class TfmAddP;
class TfmImportKml;
class TfmDirSett;
class TfmAddDirSett;
class TfmSearchDS;
class TfmDriver;
class TfmEdDesc;
class TfmPointsFuel;
class TfmProbeg;
class TfmSMS;
class TfmUniprog;
class TfmUserGraph;
class TfmHatch;
class TfmPolyline;
class TfmPolygon;
class TfmNameProfile;
class TfmGroupPrimitives;
class TfmAddGroupPr;
class TfmImport;

class TfmFuelDiagram;
class TfmIn4;
class TfmPreview;
class TfmProbeg2;
class TfmSliv;
class TfmTravel;

class TfmAddPlan;
class TfmAddToSchedule;
class TfmExpImp;
class TfmGraph;
class TfmPlan;
class TfmPlanComplete;
class TfmSPeriod;
class TfmStopSchedule;
class TfmTimePoint;

class TfmAddGroupR;
class TfmAddR;
class TfmImportCards;
class TfmLROptions;
class TfmPano;
class TfmSearch;
class TfmWebCam;

class TfmConnect_halvorn;
class TfmSetHalvorn;

class TfmLink;

class TfmCalendar;
class TfmViewText;

class TfmSelectPath;

class TfmPassword;
class TfmCalcRaces;
class TfmChangePassword;
class Tmodul;

struct WindowSet {
    QPointer<TForm1> Form1;
    QPointer<TfmAbout> fmAbout;
    QPointer<TfmAddGrp> fmAddGrp;
    QPointer<TfmAddGrpObj> fmAddGrpObj;
    QPointer<TfmAddSchedule> fmAddSchedule;
    QPointer<TfmAddObject> fmAddObject;
    QPointer<TfmAdmin> fmAdmin;
    QPointer<TfmAutorize> fmAutorize;
    QPointer<TfmComment> fmComment;
    QPointer<TfmInet> fmInet;
    QPointer<TfmMagnify> fmMagnify;
    QPointer<TfmMessGps> fmMessGps;
    QPointer<TfmObjects> fmObjects;
    QPointer<TfmAllObj> fmAllObj;
    QPointer<TfmOptions> fmOptions;
    QPointer<TfmPoints> fmPoints;
    QPointer<TfmReady> fmReady;
    QPointer<TfmSelect> fmSelect;
    QPointer<TfmScheduleGroup> fmScheduleGroup;
    QPointer<TfmSchedulePoints> fmSchedulePoints;
    QPointer<TfmSchedulePoints2> fmSchedulePoints2;
    QPointer<TfmService> fmService;
    QPointer<TfmSetGPS> fmSetGPS;
    QPointer<TfmSpeedDiag> fmSpeedDiag;
    QPointer<TfmSetMySQL> fmSetMySQL;
    QPointer<TfmSprGroups> fmSprGroups;
    QPointer<TfmSprObj> fmSprObj;
    QPointer<TfmStatObjects> fmStatObjects;
    QPointer<Tisigns> isigns;
    // Dialogs of the objects directory and the properties dialog.
    QPointer<TfmAddPoint> fmAddPoint;
    QPointer<TfmDriver> fmDriver;
    QPointer<TfmEdDesc> fmEdDesc;
    QPointer<TfmPointsFuel> fmPointsFuel;
    QPointer<TfmProbeg> fmProbeg;
    QPointer<TfmSMS> fmSMS;
    QPointer<TfmUniprog> fmUniprog;
    // Dialogs of the bookmarks.
    QPointer<TfmAddGroupP> fmAddGroupP;
    QPointer<TfmAddP> fmAddP;
    QPointer<TfmImportKml> fmImportKml;
    QPointer<TfmDirSett> fmDirSett;
    QPointer<TfmAddDirSett> fmAddDirSett;
    QPointer<TfmSearchDS> fmSearchDS;
    // Dialogs of the map editor's figures, their groups and the map import.
    QPointer<TfmUserGraph> fmUserGraph;
    QPointer<TfmHatch> fmHatch;
    QPointer<TfmPolyline> fmPolyline;
    QPointer<TfmPolygon> fmPolygon;
    QPointer<TfmNameProfile> fmNameProfile;
    QPointer<TfmGroupPrimitives> fmGroupPrimitives;
    QPointer<TfmAddGroupPr> fmAddGroupPr;
    QPointer<TfmImport> fmImport;
    // Windows of reports.
    QPointer<TfmFuelDiagram> fmFuelDiagram;
    QPointer<TfmIn4> fmIn4;
    QPointer<TfmPreview> fmPreview;
    QPointer<TfmProbeg2> fmProbeg2;
    QPointer<TfmSliv> fmSliv;
    QPointer<TfmTravel> fmTravel;
    // Windows of monitoring, schedules and plans.
    QPointer<TfmAddPlan> fmAddPlan;
    QPointer<TfmAddToSchedule> fmAddToSchedule;
    QPointer<TfmExpImp> fmExpImp;
    QPointer<TfmGraph> fmGraph;
    QPointer<TfmPlan> fmPlan;
    QPointer<TfmPlanComplete> fmPlanComplete;
    QPointer<TfmSPeriod> fmSPeriod;
    QPointer<TfmStopSchedule> fmStopSchedule;
    QPointer<TfmTimePoint> fmTimePoint;
    // Windows of routes.
    QPointer<TfmAddGroupR> fmAddGroupR;
    QPointer<TfmAddR> fmAddR;
    QPointer<TfmImportCards> fmImportCards;
    QPointer<TfmLROptions> fmLROptions;
    QPointer<TfmPano> fmPano;
    QPointer<TfmSearch> fmSearch;
    QPointer<TfmWebCam> fmWebCam;
    // Windows of data sources.
    QPointer<TfmConnect_halvorn> fmConnect_halvorn;
    QPointer<TfmSetHalvorn> fmSetHalvorn;
    // Windows of the map.
    QPointer<TfmLink> fmLink;
    // Windows of data.
    QPointer<TfmCalendar> fmCalendar;
    QPointer<TfmViewText> fmViewText;
    // Windows of the shell.
    QPointer<TfmSelectPath> fmSelectPath;
    // The login, the trips calculation, the password change and the data module.
    QPointer<TfmPassword> fmPassword;
    QPointer<TfmCalcRaces> fmCalcRaces;
    QPointer<TfmChangePassword> fmChangePassword;
    QPointer<Tmodul> modul;
};

}  // namespace corvane
