/*
 * Finds controls below a given QObject and keeps a typed pointer to each, so that a test can write
 * ui(form).btSelect. Either ui() overload builds a MainWindowControls: its constructor stores the
 * root, then the initialiser of each public pointer runs control() on it. The result is a snapshot
 * that owns nothing; a control created, renamed or deleted afterwards is not reflected until ui()
 * is called again. A control that is not found gives a null pointer, not an error, so a test has
 * to check the pointers it depends on.
 */
#pragma once
// The main window's controls as the tests reach them: by their object
// names, the way the window-state table names them. The window keeps its
// own pointers private.
#include "shell/windows/error_panel.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QFrame>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>

namespace corvane::test {

class MainWindowControls {
public:
    // The pointer members are filled as part of this constructor too, through their default
    // initialisers, so the form's controls must exist by now. A null form is accepted and leaves
    // all of them null.
    explicit MainWindowControls(const QObject* form) : form_(form) {}

private:
    template <class T>
    T* control(const char* name) const
    {
        // findChild() searches the whole tree below the form, not the form itself, and matches
        // both the exact object name and the type, subclasses of T included. A name should occur
        // once per type in that tree, or the choice between the matches is not certain.
        return form_ ? form_->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Must stay declared above the controls: members are initialised in declaration order, and
    // control() reads form_ for each of them.
    const QObject* form_;

public:
    // The string is what gets looked up; the member's own name plays no part. Renaming only the
    // member changes nothing at run time, while a wrong string still compiles and yields null.
    Ribbon* MainPager = control<Ribbon>("MainPager");
    QToolButton* btMenu = control<QToolButton>("btMenu");
    QMenu* PrMenu = control<QMenu>("PrMenu");
    // An action is no widget, but findChild() reaches any QObject that has a parent within the
    // form.
    QAction* Action1 = control<QAction>("Action1");
    QToolButton* btLevel = control<QToolButton>("btLevel");
    QToolButton* btCollaps = control<QToolButton>("btCollaps");
    QToolButton* btExpand = control<QToolButton>("btExpand");
    QToolButton* btInfo = control<QToolButton>("btInfo");
    QToolButton* AdvGlowButton43 = control<QToolButton>("AdvGlowButton43");
    QToolButton* AdvGlowButton56 = control<QToolButton>("AdvGlowButton56");
    QToolButton* AdvGlowButton7 = control<QToolButton>("AdvGlowButton7");
    QToolButton* btObjects = control<QToolButton>("btObjects");
    QToolButton* btBookMarks = control<QToolButton>("btBookMarks");
    QToolButton* btLaidRoutes = control<QToolButton>("btLaidRoutes");
    QToolButton* btRastr = control<QToolButton>("btRastr");
    QToolButton* btEditor = control<QToolButton>("btEditor");
    QToolButton* btGPS2 = control<QToolButton>("btGPS2");
    QToolButton* btRaces = control<QToolButton>("btRaces");
    QToolButton* btReports = control<QToolButton>("btReports");
    QToolButton* btSchedule = control<QToolButton>("btSchedule");
    QToolButton* btAlarm = control<QToolButton>("btAlarm");
    QToolButton* btAlarm_2 = control<QToolButton>("btAlarm_2");
    QToolButton* btAlarm_3 = control<QToolButton>("btAlarm_3");
    QToolButton* btStatObjects = control<QToolButton>("btStatObjects");
    QToolButton* btDownRemote = control<QToolButton>("btDownRemote");
    QToolButton* btSelect = control<QToolButton>("btSelect");
    QToolButton* btFilterGps = control<QToolButton>("btFilterGps");
    QToolButton* btAutoTracking = control<QToolButton>("btAutoTracking");
    QToolButton* btServer = control<QToolButton>("btServer");
    QToolButton* btCOM = control<QToolButton>("btCOM");
    QComboBox* cbObjects = control<QComboBox>("cbObjects");
    QDateEdit* dtpB_date = control<QDateEdit>("dtpB_date");
    QTimeEdit* dtpB_time = control<QTimeEdit>("dtpB_time");
    QDateEdit* dtpE_date = control<QDateEdit>("dtpE_date");
    QTimeEdit* dtpE_time = control<QTimeEdit>("dtpE_time");
    QListView* memo = control<QListView>("memo");
    QTableWidget* sgSessions = control<QTableWidget>("sgSessions");
    QFrame* paGPS_ext = control<QFrame>("paGPS_ext");
    QDockWidget* dkPanels = control<QDockWidget>("dkPanels");
    QTabWidget* panels = control<QTabWidget>("panels");
    // Asked for as plain QWidget, a page is found whatever its widget class. The QFrame members
    // are stricter: a plain QWidget of the right name would give null there.
    QWidget* paBookMarks = control<QWidget>("paBookMarks");
    QWidget* paLaidRoutes = control<QWidget>("paLaidRoutes");
    QWidget* paGlue = control<QWidget>("paGlue");
    QWidget* paGPS = control<QWidget>("paGPS");
    QWidget* paRaces = control<QWidget>("paRaces");
    QWidget* paGrObjects = control<QWidget>("paGrObjects");
    QWidget* paAlarm = control<QWidget>("paAlarm");
    QWidget* paReports = control<QWidget>("paReports");
    QWidget* paSchedule = control<QWidget>("paSchedule");
    QWidget* mapArea = control<QWidget>("mapArea");
    QWidget* mapView = control<QWidget>("mapView");
    QFrame* paShut = control<QFrame>("paShut");
    QFrame* paGlobus = control<QFrame>("paGlobus");
    QFrame* paPlan = control<QFrame>("paPlan");
    QFrame* paShed = control<QFrame>("paShed");
    ErrorPanel* paErrors = control<ErrorPanel>("paErrors");
    QFrame* paGoogle = control<QFrame>("paGoogle");
    QFrame* paOther = control<QFrame>("paOther");
    QFrame* paYandex = control<QFrame>("paYandex");
    QFrame* paWiki = control<QFrame>("paWiki");
    QFrame* pGPS = control<QFrame>("pGPS");
    QFrame* paPlayer = control<QFrame>("paPlayer");
    StatusPanels* status = control<StatusPanels>("status");
};

// ui(form).btSelect: the control of that name in the main window `form`.
inline MainWindowControls ui(const QObject* form)
{
    // Each call repeats all the lookups. Pointers copied out of the returned object stay usable
    // after it is gone, for as long as the controls themselves live.
    return MainWindowControls(form);
}
inline MainWindowControls ui(const QObject& form)
{
    return MainWindowControls(&form);
}

}  // namespace corvane::test
