/*
 * Holds the fixed list of the program's windows, one row per window, each with its class name, its
 * variable name, an optional Russian description and a function that builds it. Reading the table
 * creates no window; a window comes into being only when the caller invokes its row's function
 * with the App and the main window. The function constructs the object, passes it through kept,
 * which stores it in its own slot of app.forms, and returns it as a QObject. From then on the rest
 * of the program can reach the window through that typed slot, while the caller can treat all rows
 * alike.
 */
#include "app/creation_table.h"

#include "shell/app.h"

#include "analysis/windows/tfmaddpoint.h"
#include "analysis/windows/tfmcalcraces.h"
#include "analysis/windows/tfmfueldiagram.h"
#include "analysis/windows/tfmin4.h"
#include "analysis/windows/tfmpointsfuel.h"
#include "analysis/windows/tfmpreview.h"
#include "analysis/windows/tfmprobeg.h"
#include "analysis/windows/tfmprobeg2.h"
#include "analysis/windows/tfmsliv.h"
#include "analysis/windows/tfmtravel.h"
#include "data/windows/tfmaddgrpobj.h"
#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmcalendar.h"
#include "data/windows/tfmdriver.h"
#include "data/windows/tfmeddesc.h"
#include "data/windows/tfmready.h"
#include "data/windows/tfmsetmysql.h"
#include "data/windows/tfmsprgroups.h"
#include "data/windows/tfmsprobj.h"
#include "data/windows/tfmviewtext.h"
#include "data/windows/tmodul.h"
#include "geo/windows/tfmadddirsett.h"
#include "geo/windows/tfmaddgroupp.h"
#include "geo/windows/tfmaddgrouppr.h"
#include "geo/windows/tfmaddgroupr.h"
#include "geo/windows/tfmaddp.h"
#include "geo/windows/tfmaddr.h"
#include "geo/windows/tfmcomment.h"
#include "geo/windows/tfmdirsett.h"
#include "geo/windows/tfmgroupprimitives.h"
#include "geo/windows/tfmhatch.h"
#include "geo/windows/tfmimport.h"
#include "geo/windows/tfmimportcards.h"
#include "geo/windows/tfmimportkml.h"
#include "geo/windows/tfmlroptions.h"
#include "geo/windows/tfmmagnify.h"
#include "geo/windows/tfmnameprofile.h"
#include "geo/windows/tfmpano.h"
#include "geo/windows/tfmpoints.h"
#include "geo/windows/tfmpolygon.h"
#include "geo/windows/tfmpolyline.h"
#include "geo/windows/tfmsearch.h"
#include "geo/windows/tfmsearchds.h"
#include "geo/windows/tfmusergraph.h"
#include "geo/windows/tfmwebcam.h"
#include "geo/windows/tisigns.h"
#include "intake/windows/tfm_mess_gps.h"
#include "intake/windows/tfmconnect_halvorn.h"
#include "intake/windows/tfmselect.h"
#include "intake/windows/tfmservice.h"
#include "intake/windows/tfmsethalvorn.h"
#include "intake/windows/tfmsms.h"
#include "intake/windows/tfmuniprog.h"
#include "map/windows/tfminet.h"
#include "map/windows/tfmlink.h"
#include "monitor/windows/tfmaddgrp.h"
#include "monitor/windows/tfmaddplan.h"
#include "monitor/windows/tfmaddschedule.h"
#include "monitor/windows/tfmaddtoschedule.h"
#include "monitor/windows/tfmallobj.h"
#include "monitor/windows/tfmexpimp.h"
#include "monitor/windows/tfmgraph.h"
#include "monitor/windows/tfmobjects.h"
#include "monitor/windows/tfmplan.h"
#include "monitor/windows/tfmplancomplete.h"
#include "monitor/windows/tfmschedulegroup.h"
#include "monitor/windows/tfmschedulepoints.h"
#include "monitor/windows/tfmschedulepoints2.h"
#include "monitor/windows/tfmsetgps.h"
#include "monitor/windows/tfmspeeddiag.h"
#include "monitor/windows/tfmsperiod.h"
#include "monitor/windows/tfmstatobjects.h"
#include "monitor/windows/tfmstopschedule.h"
#include "monitor/windows/tfmtimepoint.h"
#include "shell/windows/tfmabout.h"
#include "shell/windows/tfmadmin.h"
#include "shell/windows/tfmautorize.h"
#include "shell/windows/tfmchangepassword.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tfmpassword.h"
#include "shell/windows/tfmselectpath.h"
#include "shell/windows/tform1.h"


namespace corvane {
namespace {

// Keeps a window in the App's typed set, through which the rest of the
// program reaches it (marked, so a test sees a row that forgot it).
template <class T>
T* kept(QPointer<T>& slot, T* window)
{
    // The slot is a QPointer: it does not own the window and turns null by itself when the window
    // is deleted. Running the same row twice would therefore point the slot at the new window and
    // leave the earlier one alive but out of reach through the set, so a row is meant to run once
    // per window.
    slot = window;
    // A dynamic property on the window itself, so the mark can be read through the plain QObject
    // pointer that a row returns, without knowing the window's class. It is set after the slot is
    // filled, so a marked window has been stored.
    window->setProperty(kInWindowSet, true);
    // Returned with its own type, so a row can store and return in one expression; the conversion
    // to QObject* happens in the row's function. That conversion, like the new expression, needs
    // the complete class, which is why a new row also needs its window's header among the includes
    // above.
    return window;
}

}  // namespace

// Gives every caller the same constant table by reference. Adding or removing a window means
// changing its row, kWindowCount, its slot in app.forms and its include together. With more rows
// than kWindowCount the table does not compile; with fewer it does, and the places left over at
// the end are value-initialised rows, with nothing useful to call.
const std::array<WindowRow, kWindowCount>& creationTable()
{
    // Built on the first call and kept until the program ends, so references to it and to its rows
    // stay valid; C++ makes this first initialisation run once even if threads meet here. The
    // functions capture nothing and get the App at each call, so the table holds no state of a
    // particular App. Form1 comes first, so a caller walking the rows in order has the main window
    // ready to pass to the rest. Form1, isigns and modul ignore that argument: the last two are
    // built without a parent, so no parent window deletes them. fmEdDesc has a null description,
    // which readers of that text must allow for.
    static const std::array<WindowRow, kWindowCount> table{{
        {"TForm1", "Form1", "главная",
         [](App& app, QWidget*) -> QObject* { return kept(app.forms.Form1, new TForm1(app)); }},
        {"TfmEdDesc", "fmEdDesc", nullptr,
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmEdDesc, new TfmEdDesc(main)); }},
        {"TfmReady", "fmReady", "ожидание ответа",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmReady, new TfmReady(main)); }},
        {"TfmPassword", "fmPassword", "пароль",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmPassword, new TfmPassword(main)); }},
        {"TfmSchedulePoints2", "fmSchedulePoints2", "промежуточная точка расписания",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSchedulePoints2, new TfmSchedulePoints2(main)); }},
        {"TfmGraph", "fmGraph", "движение объектов по расписанию в графическом виде",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmGraph, new TfmGraph(main)); }},
        {"TfmSMS", "fmSMS", "шаблон sms-сообщений",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSMS, new TfmSMS(main)); }},
        {"TfmIn4", "fmIn4", "диаграмма сообщений от входа №4",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmIn4, new TfmIn4(main)); }},
        {"TfmImportKml", "fmImportKml", "импорт kml-файла",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmImportKml, new TfmImportKml(main)); }},
        {"TfmPlanComplete", "fmPlanComplete", "завершение события",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmPlanComplete, new TfmPlanComplete(main)); }},
        {"TfmAddPlan", "fmAddPlan", "добавление события",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddPlan, new TfmAddPlan(main)); }},
        {"TfmPlan", "fmPlan", "планировщик событий по объектам",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmPlan, new TfmPlan(main)); }},
        {"TfmProbeg2", "fmProbeg2", "перерасчет пробега по объектам",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmProbeg2, new TfmProbeg2(main)); }},
        {"TfmProbeg", "fmProbeg", "расчет пробега объекта",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmProbeg, new TfmProbeg(main)); }},
        {"TfmUniprog", "fmUniprog", "программатор прибора Tarvisk",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmUniprog, new TfmUniprog(main)); }},
        {"TfmAddGrpObj", "fmAddGrpObj", "группа объектов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddGrpObj, new TfmAddGrpObj(main)); }},
        {"TfmSprGroups", "fmSprGroups", "справочник групп объектов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSprGroups, new TfmSprGroups(main)); }},
        {"TfmTravel", "fmTravel", "путевой лист",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmTravel, new TfmTravel(main)); }},
        {"TfmWebCam", "fmWebCam", "web-камера",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmWebCam, new TfmWebCam(main)); }},
        {"TfmService", "fmService", "настройка авторизации на сервисе \"Tarvisk\"",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmService, new TfmService(main)); }},
        {"TfmSPeriod", "fmSPeriod", "автоматическая постановка/снятие объекта на расписание за период",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSPeriod, new TfmSPeriod(main)); }},
        {"TfmCalendar", "fmCalendar", "календарь событий",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmCalendar, new TfmCalendar(main)); }},
        {"TfmSetMySQL", "fmSetMySQL", "настройки подключения к MySQL-серверу",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSetMySQL, new TfmSetMySQL(main)); }},
        {"TfmSearch", "fmSearch", "поиск в интернет",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSearch, new TfmSearch(main)); }},
        {"TfmAddGrp", "fmAddGrp", "имя группы расписаний",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddGrp, new TfmAddGrp(main)); }},
        {"TfmScheduleGroup", "fmScheduleGroup", "группы расписаний",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmScheduleGroup, new TfmScheduleGroup(main)); }},
        {"TfmTimePoint", "fmTimePoint", "ввод времени прохождения точки",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmTimePoint, new TfmTimePoint(main)); }},
        {"TfmCalcRaces", "fmCalcRaces", "расчет рейсов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmCalcRaces, new TfmCalcRaces(main)); }},
        {"TfmExpImp", "fmExpImp", "экспорт/импорт трека",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmExpImp, new TfmExpImp(main)); }},
        {"TfmPano", "fmPano", "фотографии Panoramio",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmPano, new TfmPano(main)); }},
        {"TfmAddSchedule", "fmAddSchedule", "расписание",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddSchedule, new TfmAddSchedule(main)); }},
        {"TfmSchedulePoints", "fmSchedulePoints", "точка расписания",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSchedulePoints, new TfmSchedulePoints(main)); }},
        {"TfmAddToSchedule", "fmAddToSchedule", "постановка объекта на расписание",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddToSchedule, new TfmAddToSchedule(main)); }},
        {"TfmStopSchedule", "fmStopSchedule", "снятие объекта с расписания",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmStopSchedule, new TfmStopSchedule(main)); }},
        {"TfmNameProfile", "fmNameProfile", "пользовательский профиль",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmNameProfile, new TfmNameProfile(main)); }},
        {"TfmStatObjects", "fmStatObjects", "статусы объектов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmStatObjects, new TfmStatObjects(main)); }},
        {"TfmSliv", "fmSliv", "отчет по заправкам и сливам топлива",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSliv, new TfmSliv(main)); }},
        {"Tisigns", "isigns", "дорожные знаки",
         [](App& app, QWidget*) -> QObject* { return kept(app.forms.isigns, new Tisigns()); }},
        {"TfmImportCards", "fmImportCards", "импорт векторных карт",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmImportCards, new TfmImportCards(main)); }},
        {"TfmAddDirSett", "fmAddDirSett", "добавление населенного пункта в справочник",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddDirSett, new TfmAddDirSett(main)); }},
        {"TfmSearchDS", "fmSearchDS", "поиск в справочнике населенных пунктов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSearchDS, new TfmSearchDS(main)); }},
        {"TfmDirSett", "fmDirSett", "справочник населенных пунктов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmDirSett, new TfmDirSett(main)); }},
        {"TfmViewText", "fmViewText", "просмотр файла резервной копии в виде текста",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmViewText, new TfmViewText(main)); }},
        {"TfmUserGraph", "fmUserGraph", "пользовательский профиль графического примитива",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmUserGraph, new TfmUserGraph(main)); }},
        {"TfmSetHalvorn", "fmSetHalvorn", "настройки Halvorn",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSetHalvorn, new TfmSetHalvorn(main)); }},
        {"TfmSelectPath", "fmSelectPath", "выбор папки",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSelectPath, new TfmSelectPath(main)); }},
        {"TfmPointsFuel", "fmPointsFuel", "сообщения с датчика уровня топлива",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmPointsFuel, new TfmPointsFuel(main)); }},
        {"TfmAddPoint", "fmAddPoint", "калибровочные точки с датчика уровня топлива",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddPoint, new TfmAddPoint(main)); }},
        {"TfmSetGPS", "fmSetGPS", "настройки GPS",
         [](App& app, QWidget* main) -> QObject* {
             // Most rows pass only the main window, but this constructor also takes the App. Three
             // other rows hand over parts of it: fmChangePassword gets the settings, fmAutorize
             // the users and the balloon, fmAdmin the users. These are references or addresses,
             // not copies, so the App must stay alive for as long as such a window uses them. A
             // new window that needs program state from its first moment can be given it in the
             // same way, since each row writes its own constructor call.
             return kept(app.forms.fmSetGPS, new TfmSetGPS(app, main));
         }},
        {"TfmFuelDiagram", "fmFuelDiagram", "диаграмма по уровню топлива в баке",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmFuelDiagram, new TfmFuelDiagram(main)); }},
        {"TfmImport", "fmImport", "режим импорта карт",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmImport, new TfmImport(main)); }},
        {"TfmGroupPrimitives", "fmGroupPrimitives", "справочник групп примитивов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmGroupPrimitives, new TfmGroupPrimitives(main)); }},
        {"TfmAddGroupPr", "fmAddGroupPr", "имя группы примитивов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddGroupPr, new TfmAddGroupPr(main)); }},
        {"TfmPoints", "fmPoints", "объект \"точка\"",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmPoints, new TfmPoints(main)); }},
        {"TfmComment", "fmComment", "описание объекта",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmComment, new TfmComment(main)); }},
        {"TfmHatch", "fmHatch", "методы заливки объекта",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmHatch, new TfmHatch(main)); }},
        {"TfmPolygon", "fmPolygon", "объект \"полигон\"",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmPolygon, new TfmPolygon(main)); }},
        {"TfmPolyline", "fmPolyline", "объект \"полилиния\"",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmPolyline, new TfmPolyline(main)); }},
        {"TfmDriver", "fmDriver", "данные водителя",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmDriver, new TfmDriver(main)); }},
        {"TfmLink", "fmLink", "ссылка",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmLink, new TfmLink(main)); }},
        {"TfmInet", "fmInet", "обозреватель интернет страницы",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmInet, new TfmInet(main)); }},
        {"TfmSpeedDiag", "fmSpeedDiag", "диаграмма скорости",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSpeedDiag, new TfmSpeedDiag(main)); }},
        {"TfmPreview", "fmPreview", "предпросмотр и печать документа",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmPreview, new TfmPreview(main)); }},
        {"TfmObjects", "fmObjects", "выбор объекта для перехода",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmObjects, new TfmObjects(main)); }},
        {"TfmAllObj", "fmAllObj", "выбор объектов для одновременного наблюдения",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAllObj, new TfmAllObj(main)); }},
        {"TfmChangePassword", "fmChangePassword", "смена логина и пароля авторизации",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmChangePassword, new TfmChangePassword(&app.settings, main)); }},
        {"TfmMagnify", "fmMagnify", "панель просмотра фото",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmMagnify, new TfmMagnify(main)); }},
        {"TfmSelect", "fmSelect", "выбор пределов скачивания данных",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSelect, new TfmSelect(main)); }},
        {"TfmAutorize", "fmAutorize", "панель авторизации",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAutorize, new TfmAutorize(&app.users, &app.balloon, main)); }},
        {"TfmAdmin", "fmAdmin", "панель администрирования",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAdmin, new TfmAdmin(&app.users, main)); }},
        {"TfmOptions", "fmOptions", "настройки программы",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmOptions, new TfmOptions(main)); }},
        {"Tmodul", "modul", "модуль подключения к MySQL-серверу",
         [](App& app, QWidget*) -> QObject* { return kept(app.forms.modul, new Tmodul()); }},
        {"TfmAddGroupP", "fmAddGroupP", "свойства групп закладок",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddGroupP, new TfmAddGroupP(main)); }},
        {"TfmAddP", "fmAddP", "добавление закладок",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddP, new TfmAddP(main)); }},
        {"TfmAddGroupR", "fmAddGroupR", "свойства групп маршрутов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddGroupR, new TfmAddGroupR(main)); }},
        {"TfmAddR", "fmAddR", "добавление маршрутов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddR, new TfmAddR(main)); }},
        {"TfmLROptions", "fmLROptions", "свойства маршрутов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmLROptions, new TfmLROptions(main)); }},
        {"TfmAbout", "fmAbout", "информация о программе",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAbout, new TfmAbout(main)); }},
        {"TfmSprObj", "fmSprObj", "справочник объектов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmSprObj, new TfmSprObj(main)); }},
        {"TfmMessGps", "fmMessGps", "окно GPS-сообщений",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmMessGps, new TfmMessGps(main)); }},
        {"TfmAddObject", "fmAddObject", "добавление объектов",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmAddObject, new TfmAddObject(main)); }},
        {"TfmConnect_halvorn", "fmConnect_halvorn", "подключение к Halvorn",
         [](App& app, QWidget* main) -> QObject* { return kept(app.forms.fmConnect_halvorn, new TfmConnect_halvorn(main)); }},
    }};
    // The table is static, so the reference outlives this call; being const, it lets callers read
    // rows and run their functions but not change them.
    return table;
}

}  // namespace corvane
