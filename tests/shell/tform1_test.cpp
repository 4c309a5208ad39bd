// The main window frame: creation, ribbon, dock panels, status bar, control
// lock, break button, wheel and the exception handler's ribbon case.
#include "tests/support/counting_map_screen.h"
#include "shell/app.h"
#include "shell/windows/error_panel.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"
#include "tests/shell/qt_print.h"
#include "tests/support/main_window_controls.h"

#include <QApplication>
#include <QMenu>
#include <QAction>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QTabBar>

#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

// Counts the wheel events that reach its handler. It accepts them, so a count of zero means the
// event was stopped before the widget saw it.
class WheelCounter : public QWidget {
public:
    using QWidget::QWidget;
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        ++wheels;
        e->accept();
    }
};

// Delivers one wheel step to target at once, without the event queue. The result is true also when
// an event filter consumed the event, so callers need a second check, such as a counter or a
// value, to tell swallowed from handled.
bool sendWheel(QWidget* target)
{
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    return QCoreApplication::sendEvent(target, &e);
}

// Gives each test its own App with a main window, a log in a temporary folder and a count of
// settings saves. Members are destroyed in reverse order, so app goes before dir and the log's
// folder is still there while the app shuts down.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window is created, so that lines logged during its creation already go to
        // the temporary folder.
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        // Saving is replaced by a counter; the tests read from it how often an action stored the
        // settings.
        app.seams.shell.save_params.set([this] { ++saves; });
        form = new TForm1(app);
        app.addWindow(form);
    }
    QTemporaryDir dir;
    App app;
    TForm1* form = nullptr;
    int saves = 0;
};

// The window is checked as its constructor leaves it: the session is still busy and startup is
// pending, because no test step has run the startup work.
TEST_F(FrameTest, CreationGivesCaptionSizeAndTheRunTimeFlags)
{
    EXPECT_EQ(form->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tarvisk"));
    EXPECT_EQ(form->minimumSize(), QSize(1016, 500));
    EXPECT_TRUE(app.session.busy);
    EXPECT_TRUE(app.session.startupPending);
    EXPECT_FALSE(app.session.closing);
    // A width of 0 is how the progress and break panels are hidden; a LongOperation gives them
    // their width.
    EXPECT_EQ(ui(form).status->panelWidth(StatusPanel::Progress), 0);
    EXPECT_EQ(ui(form).status->panelWidth(StatusPanel::Break), 0);
    EXPECT_EQ(ui(form).status->panelWidth(StatusPanel::TimeZone), 250);
    EXPECT_EQ(ui(form).MainPager->count(), 3);
    EXPECT_EQ(ui(form).MainPager->tabText(1), QStringLiteral("Спутники"));
    EXPECT_FALSE(ui(form).paErrors->isVisibleTo(form));
    // Every control of the window is found by its name.
    for (const char* name : {"btMenu", "btLevel", "btCollaps", "btExpand", "btInfo",
                             "AdvGlowButton43", "AdvGlowButton56", "cbObjects", "dtpB_date",
                             "dtpE_date", "memo", "panels", "paAlarm", "status", "paShut",
                             "paGlobus", "paPlan", "paShed", "paErrors", "lbErrors", "PrMenu"})
        EXPECT_NE(form->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

// Covers a child of the window, a spin box with no parent and the log list, so the swallowing is
// not limited to widgets inside the frame. An unswallowed step would have moved the spin box away
// from 5.
TEST_F(FrameTest, AWheelEventSentToAnyWidgetIsSwallowed)
{
    auto* target = new WheelCounter(form);
    QSpinBox spin;
    spin.setValue(5);
    EXPECT_TRUE(sendWheel(target));
    EXPECT_TRUE(sendWheel(&spin));
    EXPECT_TRUE(sendWheel(ui(form).memo));
    EXPECT_EQ(target->wheels, 0);
    EXPECT_EQ(spin.value(), 5);

    // The frame is what swallows it: without a main window the wheel works.
    WheelCounter free;
    // The frame must be gone before the free widget gets its event. The pointer is cleared so that
    // nothing uses the deleted window.
    delete form;
    form = nullptr;
    sendWheel(&free);
    EXPECT_EQ(free.wheels, 1);
}

// The second click on btCollaps finds the ribbon collapsed already and must do nothing: saves and
// redraws both stay at 1. Expanding is a real change again and brings saves to 2. The two buttons
// always show opposite states here.
TEST_F(FrameTest, CollapsingTwiceSavesOnceAndExpandingSavesAgain)
{
    test::CountingMapScreen screen;
    // A reference, so the checks below read the live counter and not its value at this point.
    const int& redraws = screen.redraws;
    app.seams.map.screen = &screen;
    ui(form).btCollaps->click();
    ui(form).btCollaps->click();
    EXPECT_TRUE(ui(form).MainPager->isCollapsed());
    EXPECT_LT(ui(form).MainPager->height(), Ribbon::kExpandedHeight);
    EXPECT_FALSE(app.settings.toolbarExpanded);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(ui(form).btCollaps->isChecked());
    EXPECT_FALSE(ui(form).btExpand->isChecked());

    ui(form).btExpand->click();
    EXPECT_FALSE(ui(form).MainPager->isCollapsed());
    EXPECT_EQ(ui(form).MainPager->height(), Ribbon::kExpandedHeight);
    EXPECT_TRUE(app.settings.toolbarExpanded);
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(ui(form).btExpand->isChecked());
    EXPECT_FALSE(ui(form).btCollaps->isChecked());
    // screen is a local that dies before app, so the seam must not keep its address.
    app.seams.map.screen = nullptr;
}

TEST_F(FrameTest, ClickingAPageTabOfTheCollapsedRibbonExpandsIt)
{
    ui(form).btCollaps->click();
    ASSERT_TRUE(ui(form).MainPager->isCollapsed());
    ASSERT_EQ(saves, 1);
    // The signal is emitted directly in place of a mouse click. It reports a click even on the
    // page that is already current, where a page change signal would stay silent.
    emit ui(form).MainPager->tabBar()->tabBarClicked(1);
    EXPECT_FALSE(ui(form).MainPager->isCollapsed());
    EXPECT_TRUE(app.settings.toolbarExpanded);
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(ui(form).btExpand->isChecked());
    EXPECT_FALSE(ui(form).btCollaps->isChecked());

    // On the expanded ribbon a tab click only changes the page.
    emit ui(form).MainPager->tabBar()->tabBarClicked(0);
    // Still 2: with the ribbon expanded there is no state to change, so nothing is saved.
    EXPECT_EQ(saves, 2);
}

// An error whose source is the ribbon takes its own path in MyExcept. It is written to the status
// log with the source's name added, the ribbon is expanded, and neither the error list nor its
// panel is touched.
TEST_F(FrameTest, AFailureOfTheRibbonExpandsItAgainWithoutTheErrorPanel)
{
    // Collapsed first, so that the expansion checked below is a real change.
    ui(form).btCollaps->click();
    ASSERT_TRUE(ui(form).btCollaps->isChecked());
    app.MyExcept(ui(form).MainPager, QStringLiteral("Ошибка отрисовки"));
    EXPECT_FALSE(ui(form).MainPager->isCollapsed());
    EXPECT_TRUE(app.settings.toolbarExpanded);
    EXPECT_TRUE(ui(form).btExpand->isChecked());
    EXPECT_FALSE(ui(form).btCollaps->isChecked());
    EXPECT_EQ(app.statusLog.line(0), QStringLiteral("Ошибка отрисовки: Ribbon"));
    EXPECT_EQ(app.errorLog.entryCount(), 0);
    EXPECT_FALSE(ui(form).paErrors->isVisibleTo(form));
}

// At the window's smallest width the ribbon's groups do not squeeze their
// controls (a date picker without its date, elided button texts): a page that
// does not fit scrolls sideways.
TEST_F(FrameTest, AtTheMinimumWidthNoRibbonGroupIsSqueezed)
{
    // The map fills the provider groups later; its controls must not be cut.
    auto* google = ui(form).MainPager->findChild<QGroupBox*>(QStringLiteral("AdvToolBar15"));
    ASSERT_NE(google, nullptr);
    // Stands in for controls that arrive after the ribbon was built; the group has to grow with
    // its layout instead of keeping its first width.
    auto* wide = new QLabel(QStringLiteral("Спутник Гибрид Карта"), google);
    google->layout()->addWidget(wide);
    form->resize(TForm1::kMinWidth, TForm1::kClientHeight);
    // Widths are only meaningful once the window is shown and laid out.
    form->show();
    // Guards the test itself: at least one page must be wider than the ribbon, or the width checks
    // would only show that everything happened to fit.
    bool someScrolls = false;
    for (int i = 0; i < ui(form).MainPager->count(); ++i) {
        ui(form).MainPager->setCurrentIndex(i);
        // Lets pending layout work for the newly chosen page finish before its groups are
        // measured.
        QCoreApplication::processEvents();
        QWidget* page = ui(form).MainPager->page(i);
        ASSERT_NE(page, nullptr) << i;
        // Only the page's own groups are compared; a box nested in a group is that group's
        // concern.
        for (QGroupBox* g : page->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_GE(g->width(), g->sizeHint().width()) << qPrintable(g->title());
        someScrolls = someScrolls || page->width() > ui(form).MainPager->width();
    }
    EXPECT_GE(wide->width(), wide->sizeHint().width());
    EXPECT_GE(ui(form).dtpB_date->width(), ui(form).dtpB_date->sizeHint().width());
    EXPECT_GE(ui(form).dtpE_time->width(), ui(form).dtpE_time->sizeHint().width());
    EXPECT_TRUE(someScrolls);
    // Collapsing still leaves only the tab row.
    ui(form).btCollaps->click();
    EXPECT_LT(ui(form).MainPager->height(), Ribbon::kExpandedHeight);
}

// The round menu button opens the application menu with its four entries
// and the six options pages.
TEST_F(FrameTest, TheMenuButtonOpensTheApplicationMenu)
{
    form->show();
    QWidget* popup = nullptr;
    // showMenu does not return until the popup closes. The zero timer is queued first, fires
    // inside the menu's event loop, notes which popup is open and closes it; without it the test
    // would hang.
    QTimer::singleShot(0, [&popup] {
        popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
    });
    ui(form).btMenu->showMenu();
    EXPECT_EQ(popup, ui(form).PrMenu);
    QStringList entries;
    // Separators are actions too, so they are skipped to compare just the captions.
    for (QAction* a : ui(form).PrMenu->actions())
        if (!a->isSeparator())
            entries.append(a->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Настройки"), QStringLiteral("Администрирование"),
                                    QStringLiteral("Информация о программе"),
                                    QStringLiteral("Выход из программы")}));
    QMenu* options = ui(form).PrMenu->actions().first()->menu();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->actions().size(), 8);  // the dialog, a separator, six pages
}

// Unlocking is not simply the reverse of locking. With lockFilters set, disable_controls(false)
// gives back the object controls but leaves btFilterGps disabled; clearing the setting and calling
// it again releases that button as well.
TEST_F(FrameTest, DisableControlsRespectsTheFilterLockAndAutomaticTracking)
{
    app.settings.lockFilters = true;
    form->disable_controls(true);
    // The casts give the list one element type, since the buttons and the combo box have different
    // classes.
    for (QWidget* w : {static_cast<QWidget*>(ui(form).btObjects),
                       static_cast<QWidget*>(ui(form).cbObjects),
                       static_cast<QWidget*>(ui(form).btFilterGps),
                       static_cast<QWidget*>(ui(form).AdvGlowButton7)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    form->disable_controls(false);
    EXPECT_FALSE(ui(form).btFilterGps->isEnabled());
    EXPECT_TRUE(ui(form).btObjects->isEnabled());
    EXPECT_TRUE(ui(form).cbObjects->isEnabled());

    app.settings.lockFilters = false;
    form->disable_controls(false);
    EXPECT_TRUE(ui(form).btFilterGps->isEnabled());

    // While tracking runs, the tracking side keeps its own lock.
    app.session.autoTracking = true;
    // Disabled by hand, as tracking would do it. The call below must leave this button alone and
    // still enable btReports.
    ui(form).btSelect->setEnabled(false);
    form->disable_controls(false);
    EXPECT_FALSE(ui(form).btSelect->isEnabled());
    EXPECT_TRUE(ui(form).btReports->isEnabled());
}

// The time zone's panel shows the whole name and its offset, however long
// the name; a short one keeps the panel's own width.
TEST_F(FrameTest, TheTimeZonePanelShowsItsWholeText)
{
    StatusPanels* status = ui(form).status;
    // Read before any text is set, as the width below which no name may shrink the label.
    const int own = status->panelWidth(StatusPanel::TimeZone);
    for (const QString text : {QStringLiteral("UTC (GMT+00:00) "),
                               QStringLiteral("Всемирное координированное время (GMT+00:00) ")}) {
        status->setPanelText(StatusPanel::TimeZone, text);
        auto* label = status->findChild<QLabel*>(QStringLiteral("statusText%1").arg(int(StatusPanel::TimeZone)));
        ASSERT_TRUE(label);
        // The room inside the label, without its margins, must hold the full text as measured in
        // the label's own font.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        EXPECT_GE(label->width(), own);
    }
}

TEST_F(FrameTest, TheBreakButtonSetsTheFourFlagsAndHidesBothPanels)
{
    {
        // The operation lives as long as this block: its constructor shows both panels and
        // disables btReports, and leaving the block enables the button again. The break click
        // hides the panels earlier, while the operation still exists.
        LongOperation op(app);
        EXPECT_EQ(ui(form).status->panelWidth(StatusPanel::Progress), StatusPanels::kProgressWidth);
        EXPECT_EQ(ui(form).status->panelWidth(StatusPanel::Break), StatusPanels::kBreakWidth);
        // Locked by the operation, not by the break button; the check after the block shows it
        // released.
        EXPECT_FALSE(ui(form).btReports->isEnabled());
        ui(form).status->breakButton()->click();
        EXPECT_TRUE(app.session.breakRequested);
        EXPECT_TRUE(app.session.downloadBreak);
        EXPECT_TRUE(app.session.manualDownloadBreak);
        EXPECT_TRUE(app.session.ctrlCalcBreak);
        EXPECT_EQ(ui(form).status->panelWidth(StatusPanel::Progress), 0);
        EXPECT_EQ(ui(form).status->panelWidth(StatusPanel::Break), 0);
    }
    EXPECT_TRUE(ui(form).btReports->isEnabled());
    // Other panels do not break anything.
    app.session.clearBreakFlags();
    // The flags are cleared just before, so the false below can only mean that a click on this
    // panel set nothing.
    form->statusPanelClick(StatusPanel::Coordinates);
    EXPECT_FALSE(app.session.breakRequested);
}

TEST_F(FrameTest, ChangingTheRibbonPageHidesTheFourProviderLayerPanels)
{
    // isVisible is false for every child of a hidden window, so without this the checks at the end
    // would prove nothing for the layer panels and fail for paErrors.
    form->show();
    const QList<QFrame*> layerPanels{ui(form).paGoogle, ui(form).paOther, ui(form).paYandex, ui(form).paWiki};
    for (QFrame* p : layerPanels) {
        ASSERT_NE(p, nullptr);
        p->show();
    }
    ui(form).paErrors->show();
    // Steps to the next page and wraps at the end, so the index really changes whichever page is
    // current; setting the same index would signal no change.
    ui(form).MainPager->setCurrentIndex((ui(form).MainPager->currentIndex() + 1) % ui(form).MainPager->count());
    for (QFrame* p : layerPanels)
        EXPECT_FALSE(p->isVisible()) << p->objectName().toStdString();
    // Other floating panels are not the page change's business.
    EXPECT_TRUE(ui(form).paErrors->isVisible());
}

// Three buttons share one alarms panel, so opening it by one checks all three, and closing it by
// the tab must release all three and clear the setting while the bookmarks panel stays open.
TEST_F(FrameTest, ClosingTheAlarmsPanelByItsTabReleasesAllThreeButtons)
{
    test::CountingMapScreen screen;
    const int& relays = screen.fullRedraws;
    app.seams.map.screen = &screen;
    ui(form).btAlarm_2->click();
    EXPECT_TRUE(app.settings.alarmsPanelOpen);
    for (QToolButton* b : {ui(form).btAlarm, ui(form).btAlarm_2, ui(form).btAlarm_3})
        EXPECT_TRUE(b->isChecked());
    ui(form).btBookMarks->click();
    // Tabs keep the panels' fixed order.
    ASSERT_EQ(ui(form).panels->count(), 2);
    // Bookmarks was opened second but takes index 0, so tab order does not follow opening order.
    EXPECT_EQ(ui(form).panels->widget(0), ui(form).paBookMarks);
    EXPECT_EQ(ui(form).panels->widget(1), ui(form).paAlarm);

    // Index 1 is the alarms panel, as checked above.
    emit ui(form).panels->tabCloseRequested(1);
    EXPECT_FALSE(app.settings.alarmsPanelOpen);
    for (QToolButton* b : {ui(form).btAlarm, ui(form).btAlarm_2, ui(form).btAlarm_3})
        EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(form->isPanelOpen(ui(form).paAlarm));
    EXPECT_TRUE(app.settings.bookmarksPanelOpen);
    // Opening two panels and closing one adds up to a single full redraw.
    EXPECT_EQ(relays, 1);
    app.seams.map.screen = nullptr;
}

TEST_F(FrameTest, AMenuPageChoiceWithoutTheSettingsRightSwitchesThePageButOpensNothing)
{
    // The window has to be registered in app.forms, as that is where this test makes it known for
    // the menu handler to find.
    auto* options = new TfmOptions(form);
    app.addWindow(options);
    app.forms.fmOptions = options;
    int refusals = 0;
    int refreshes = 0;
    // Returning true means the right is refused. The comparison adds 1 only for RightOptions, so a
    // question about another right would not be counted.
    app.seams.shell.rightDenied.set([&](Right right) {
        refusals += right == RightOptions;
        return true;
    });
    app.seams.shell.FormShow.set([&](bool) { ++refreshes; });
    // The argument is the page index itself: 3 selects the tab "Фильтры". The page changes
    // although the refusal keeps the window hidden and FormShow uncalled.
    form->PrMenuMenuItems0SubItems0Click(3);
    EXPECT_EQ(options->pgr->currentIndex(), 3);
    EXPECT_EQ(options->pgr->tabText(3), QStringLiteral("Фильтры"));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(options->isVisible());
}

// Follows the panel through its whole use: an error opens it with the first row selected, copying
// fills the clipboard, clearing empties the list but leaves the panel open, and AdvGlowButton56
// brings it back after it was hidden.
TEST_F(FrameTest, TheErrorPanelShowsAtItsPlaceAndCopiesAndClears)
{
    app.errors_Lines_Add(QStringLiteral("Сбой"));
    EXPECT_TRUE(ui(form).paErrors->isVisibleTo(form));
    EXPECT_EQ(ui(form).paErrors->geometry(), QRect(24, 138, 320, 320));
    EXPECT_EQ(ui(form).paErrors->lbErrors->currentIndex().row(), 0);

    ui(form).paErrors->btCopyErrors->click();
    // Compared before the clear button is pressed, while copyText still has the entry.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), app.errorLog.copyText());
    ui(form).paErrors->btClearEr->click();
    EXPECT_EQ(app.errorLog.entryCount(), 0);
    EXPECT_TRUE(ui(form).paErrors->isVisibleTo(form));

    ui(form).paErrors->hide();
    ui(form).AdvGlowButton56->click();
    EXPECT_TRUE(ui(form).paErrors->isVisibleTo(form));
}

// With the Rasters panel docked left of the map, the error panel opens in
// the map area, beside the dock and not over its controls.
TEST_F(FrameTest, TheErrorPanelOpensBesideAnOpenDock)
{
    // Wide enough for the dock and the 320 by 320 panel to stand side by side.
    form->resize(1366, 740);
    form->show();
    ui(form).btRastr->click();
    ASSERT_TRUE(form->isPanelOpen(ui(form).paGlue));
    // The dock gets its real width here. The panel's place depends on it, so this must come before
    // the error is added.
    QCoreApplication::processEvents();
    auto* dock = form->findChild<QWidget*>(QStringLiteral("dkPanels"));
    ASSERT_NE(dock, nullptr);
    // A dock without width would make the overlap check below pass for nothing.
    ASSERT_GT(dock->width(), 100);
    app.errors_Lines_Add(QStringLiteral("Сбой"));
    const QRect panel = ui(form).paErrors->geometry();
    const QRect docked = dock->geometry();
    const QRect map = form->centralWidget()->geometry();
    // Formats a rectangle for the failure messages, as "x,y WxH".
    const auto where = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    EXPECT_FALSE(panel.intersects(docked)) << where(panel) << " over the dock at " << where(docked);
    EXPECT_TRUE(map.contains(panel)) << where(panel) << ", map area " << where(map);
    EXPECT_EQ(panel.size(), QSize(320, 320));
}

// Both lines are appended, and the view's current row follows the newest: 1 after two lines.
TEST_F(FrameTest, TheStatusLogListShowsAndSelectsTheLastLine)
{
    app.Memo_Lines_Add(QStringLiteral("один"));
    app.Memo_Lines_Add(QStringLiteral("два"));
    EXPECT_EQ(ui(form).memo->model()->rowCount(), 2);
    EXPECT_EQ(ui(form).memo->currentIndex().row(), 1);
}

// The frame owns no timer: each lives with the class whose work it does,
// and a timer whose work is not built does not exist.
TEST_F(FrameTest, TheFrameOwnsNoTimer)
{
    // The search covers all descendants of the window, so a timer with one of these names inside a
    // child widget would fail the test too.
    for (const char* name : {"tmTracking", "tmLamps", "tmCalendar", "tmPlan", "Timer7", "tmPlayer",
                             "tmTestCom", "tmSessions", "tmReadyTCP", "tmCom", "Timer1", "tmShut",
                             "tmGlobus", "tmSelect"})
        EXPECT_EQ(form->findChild<QTimer*>(QString::fromLatin1(name)), nullptr) << name;
}

// The position is half the difference of the sizes on each axis, and a half goes to the even
// neighbour. Thus (1000 - 241) / 2 = 379.5 goes up to 380, while (1000 - 239) / 2 = 380.5 goes
// down to 380, where ordinary rounding would give 381.
TEST(ReposPanelTest, CentresWithHalvesToEven)
{
    struct Case {
        QSize outer, panel;
        QPoint expected;
    };
    // The last case has a panel larger than its outer area: (200 - 300) / 2 = -50 and (100 - 120)
    // / 2 = -10. The negative position is kept, not cut to 0, so the panel stays centred.
    const Case cases[] = {
        {{1000, 700}, {241, 100}, {380, 300}},  // 379.5 -> 380
        {{1000, 700}, {239, 101}, {380, 300}},  // 380.5 -> 380, 299.5 -> 300
        {{1016, 686}, {300, 120}, {358, 283}},
        {{200, 100}, {300, 120}, {-50, -10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TForm1::repos_position(c.outer, c.panel), c.expected);
}

}  // namespace
}  // namespace corvane
