// A lost link to the database server in the whole program as its entry
// wires it: the status bar's activity panel says so until the link is back,
// whatever else writes to that panel meanwhile.
#include "app/control_points_wiring.h"
#include "app/wired_program.h"
#include "data/data_module.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/test_caps.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class LinkOutageProgram : public test::WiredProgramTest {
protected:
    LinkOutageProgram() : WiredProgramTest(QStringLiteral("outage")) {}

    void beforeStart() override
    {
        app().settings.ctrlByBookmarks = true;
    }

    QString activityShown() { return test::ui(form1()).status->panelText(StatusPanel::Activity); }
    LinkWatch& watch() { return wired()->program().data().linkWatch(); }

    // One control-point pass, as the tracking reload starts it, run to its
    // end (it writes its progress into the activity panel and clears it at
    // its end).
    void controlPointPass()
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, radius) "
                                          "VALUES ('g', 'Склад', 37.6, 55.75, 2, 100)")));
        auto* wiring = dynamic_cast<ControlPointsWiring*>(app().seams.analysis.controlPoints);
        ASSERT_NE(wiring, nullptr);
        const int before = wiring->worker.started();
        app().seams.analysis.refresh_control_points(true);
        // The run clears the panel at its end; its end is handed back after
        // that.
        QElapsedTimer t;
        t.start();
        bool ended = false;
        while (t.elapsed() < testCapMs(kHangCapMs) && !ended) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ended = wiring->worker.started() > before && !wiring->worker.running();
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(ended) << "the control-point pass did not end";
    }
};

TEST_F(LinkOutageProgram, TheOutageStaysShownUntilTheLinkIsBackWhateverElseWritesThePanel)
{
    const QDateTime lostAt = QDateTime::currentDateTimeUtc();
    const QString since = lostAt.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    const QString notice = QStringLiteral("Нет связи с базой данных с %1").arg(since);
    emit watch().lost(lostAt, QStringLiteral("server hung"));
    EXPECT_EQ(activityShown(), notice);

    // The tracking reload's control-point pass writes its progress and then
    // clears the panel: the outage is still what the panel says.
    controlPointPass();
    EXPECT_EQ(activityShown(), notice);
    // Another writer's text goes under the notice too.
    form1()->setStatusText(StatusPanel::Activity, QStringLiteral("Запись данных возобновлена"));
    EXPECT_EQ(activityShown(), notice);

    // The link is back: the notice goes and what was written under it shows.
    emit watch().restored(QDateTime::currentDateTimeUtc(), lostAt);
    EXPECT_EQ(activityShown(), QStringLiteral("Запись данных возобновлена"));
    form1()->setStatusText(StatusPanel::Activity, QString());
    EXPECT_TRUE(activityShown().isEmpty()) << activityShown().toStdString();
}

}  // namespace
}  // namespace corvane
