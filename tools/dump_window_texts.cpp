// Creates every window of the program (offscreen), places the controls that
// the wiring adds to them (map, track and objects), and prints the captions
// the language manager captures from each: window, key and Russian text,
// tab-separated, one per line, UTF-8. Built and run by tools/lng-windows.
#include "geo/windows/routes_panel.h"
#include "analysis/windows/reports_panel.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/startup.h"
#include "data/objects.h"
#include "data/sql_runner.h"
#include "monitor/alarm_list.h"
#include "monitor/schedule_runs_control.h"
#include "monitor/windows/alarm_panel.h"
#include "monitor/windows/schedule_runs_page.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/language_windows.h"
#include "shell/lng_file.h"
#include "shell/windows/tform1.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir home;
    corvane::setAppDir(home.path());
    corvane::App app;
    app.settings.autoLoadTiles = false;
    app.settings.mapRasterCache = false;
    corvane::createAllWindows(app, {});
    // The controls the running program places into the windows afterwards.
    // Nothing here is destroyed: the process leaves through _exit.
    if (auto* form1 = app.window<corvane::TForm1>(u"Form1")) {
        static corvane::Objects objects;
        auto* map = new corvane::MapWiring(app, *form1, home.path() + u'/');
        corvane::MonitorWiring::Sources sources;
        sources.objects = &objects;
        auto* monitor = new corvane::MonitorWiring(app, *form1, *map, sources);
        corvane::ObjectsWiring::Sources objectSources;
        objectSources.objects = &objects;
        new corvane::ObjectsWiring(app, *form1, *monitor, objectSources);
        form1->placeReports(new corvane::ReportsPanel);
        static corvane::LaidRouteDraft draft;
        static corvane::LaidRoutes routes(draft);
        form1->placeLaidRoutes(new corvane::RoutesPanel(routes));
        static corvane::SqlRunner runner;
        static corvane::AlarmList alarms(app, objects, runner);
        new corvane::AlarmPanel(alarms, &form1->alarmsPanel());
        // The runs page (its host is never asked here).
        struct NoHost : corvane::RunsPageHost {
            QString login() override { return {}; }
            bool timesAllowed() override { return false; }
            QStringList objectCaptions() override { return {}; }
            double now() override { return 0; }
            void completed(const QString&) override {}
            void failed(const QString&) override {}
            bool startCheck() override { return false; }
        };
        static NoHost runsHost;
        static corvane::ScheduleRuns runs;
        static corvane::NamedConnection noDatabase{QString()};
        static corvane::ScheduleRunsControl runsControl(runs, noDatabase);
        new corvane::ScheduleRunsPage(runsControl, runsHost, form1);
    }
    QString out;
    for (QObject* o : app.windows()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        const corvane::WindowTexts texts(w);
        for (const auto& [key, text] : texts.texts())
            out += texts.section() + u'\t' + key + u'\t' + corvane::LngFile::escape(text) + u'\n';
    }
    fputs(out.toUtf8().constData(), stdout);
    fflush(stdout);
    _exit(0);  // the windows are not torn down: only their texts were wanted
}
