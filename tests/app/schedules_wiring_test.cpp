// The schedules in the whole program as its entry wires it, on a real
// database: btSchedule opens the panel at its stored width, an edit pins it
// open, the list shows what was added, and the open state and width come
// back after a restart. Run once more under Xvfb.
#include "app/schedules_wiring.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/params_file.h"
#include "shell/windows/tform1.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/app/wired_run.h"
#include "tests/support/virtual_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {


struct WiredRun : test::WiredRun {
    explicit WiredRun(PrivateDbServer* server)
        : test::WiredRun(server, {}, [](test::WiredRun& r) { r.app.mainWindow()->resize(1400, 900); })
    {
    }
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    SchedulePanel& panel() { return *wired->schedules().panel(); }
};

// Gives a name and keeps everything else as shown.
struct NamedAsk : ScheduleAsk {
    bool askSchedule(ScheduleRow& row, const QVector<ScheduleGroup>&) override
    {
        row.name = QStringLiteral("Маршрут 1");
        return true;
    }
    bool askPoint(SchedulePoint&, bool, double, double) override { return false; }
    bool askStop(ScheduleStop&, double, double) override { return false; }
    void showGroups() override {}
};

class SchedulesWholeProgram : public test::ProgramDatabaseTest {
protected:
    SchedulesWholeProgram() : ProgramDatabaseTest(QStringLiteral("sch")) {}
};

bool closeButtonShown(TForm1* form, QWidget* panel)
{
    auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("panels"));
    const int index = tabs->indexOf(panel);
    QWidget* close = index >= 0 ? tabs->tabBar()->tabButton(index, QTabBar::RightSide) : nullptr;
    return close && !close->isHidden();
}

// Whether the window opens the dock at `width` beside the map's three
// fifths of its width; the offscreen platform's small default screen has no
// such room (the run under X checks the width).
bool roomFor(const QWidget* form, int width)
{
    return form->width() * 2 / 5 >= width + 12;
}

TEST_F(SchedulesWholeProgram, ThePanelOpensAtItsWidthPinsForAnEditAndStaysOpenAfterARestart)
{
    if (const QByteArray want = qgetenv(test::kExpectPlatform); !want.isEmpty()) {
        ASSERT_EQ(QGuiApplication::platformName(), QString::fromLatin1(want));
    }
    constexpr int kWidth = 450;
    {
        WiredRun run(server);
        ASSERT_FALSE(run.app.session.startupPending);
        ASSERT_FALSE(run.app.session.closing);
        run.app.settings.schedulePanelWidth = kWidth;
        ui(run.form1).btSchedule->click();
        run.settle();
        QWidget* pa = ui(run.form1).paSchedule;
        ASSERT_TRUE(run.form1->isPanelOpen(pa));
        EXPECT_TRUE(run.app.settings.schedulePanelOpen);
        EXPECT_TRUE(pa->isAncestorOf(&run.panel()));
        if (roomFor(run.form1, kWidth))
            EXPECT_NEAR(run.form1->shownDockWidth(pa), kWidth, 12);
        EXPECT_FALSE(run.form1->isSchedulePinned());
        EXPECT_TRUE(closeButtonShown(run.form1, pa));

        NamedAsk ask;
        run.panel().setAsk(&ask);
        run.panel().btNewScheduleClick();
        EXPECT_TRUE(run.form1->isSchedulePinned());
        EXPECT_FALSE(closeButtonShown(run.form1, pa));
        EXPECT_TRUE(run.panel().btPin->isChecked());
        ASSERT_TRUE(test::runEventsUntil([&] { return !run.panel().isWriting() && !run.panel().isReading(); }));
        ASSERT_EQ(run.panel().lvSched->topLevelItemCount(), 1);
        EXPECT_EQ(run.panel().lvSched->topLevelItem(0)->text(0), QStringLiteral("Маршрут 1"));
        EXPECT_EQ(run.panel().lvSched->topLevelItem(0)->text(1), QStringLiteral("Группа 1"));

        // The pin clicked again: resizable, closable.
        run.panel().btPin->click();
        EXPECT_FALSE(run.form1->isSchedulePinned());
        EXPECT_TRUE(closeButtonShown(run.form1, pa));
        run.panel().setAsk(&run.panel().dialogs());
    }
    {
        WiredRun run(server);
        ASSERT_FALSE(run.app.session.startupPending);
        run.settle();
        QWidget* pa = ui(run.form1).paSchedule;
        EXPECT_TRUE(run.form1->isPanelOpen(pa));
        EXPECT_TRUE(ui(run.form1).btSchedule->isChecked());
        if (roomFor(run.form1, kWidth))
            EXPECT_NEAR(run.form1->shownDockWidth(pa), kWidth, 12);
        // Start-up filled the list.
        ASSERT_TRUE(test::runEventsUntil([&] { return !run.panel().isReading(); }));
        ASSERT_EQ(run.panel().lvSched->topLevelItemCount(), 1);
        EXPECT_EQ(run.panel().cbSched->itemText(0), QStringLiteral("все"));

        // Closed with the button: unpinned, hidden, stored closed.
        NamedAsk ask;
        run.panel().setAsk(&ask);
        run.panel().btNewScheduleClick();
        ASSERT_TRUE(run.form1->isSchedulePinned());
        ui(run.form1).btSchedule->click();
        EXPECT_FALSE(run.form1->isPanelOpen(pa));
        EXPECT_FALSE(run.form1->isSchedulePinned());
        EXPECT_FALSE(run.app.settings.schedulePanelOpen);
        run.panel().setAsk(&run.panel().dialogs());
    }
    {
        WiredRun run(server);
        EXPECT_FALSE(run.form1->isPanelOpen(ui(run.form1).paSchedule));
    }
}

TEST(SchedulesOnX, UnderXvfb)
{
    test::runAgainUnderXvfb(QStringLiteral("SchedulesWholeProgram.ThePanelOpensAtItsWidthPinsForAnEditAndStaysOpenAfterARestart"), 1, 300000);
}

}  // namespace
}  // namespace corvane
