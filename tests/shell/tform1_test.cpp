// The main window frame: creation, ribbon, dock panels, status bar, control
// lock, break button, wheel and the exception handler's ribbon case.
#include "shell/app.h"
#include "shell/windows/error_panel.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"
#include "tests/shell/qt_print.h"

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
namespace {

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

bool sendWheel(QWidget* target)
{
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    return QCoreApplication::sendEvent(target, &e);
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.seams.shell.save_params.set([this] { ++saves; });
        form = new TForm1(app);
        app.addWindow(form);
    }
    QTemporaryDir dir;
    App app;
    TForm1* form = nullptr;
    int saves = 0;
};

TEST_F(FrameTest, CreationGivesCaptionSizeAndTheRunTimeFlags)
{
    EXPECT_EQ(form->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tarvisk"));
    EXPECT_EQ(form->minimumSize(), QSize(1016, 500));
    EXPECT_TRUE(app.session.busy);
    EXPECT_TRUE(app.session.startupPending);
    EXPECT_FALSE(app.session.closing);
    EXPECT_EQ(form->status->panelWidth(StatusPanel::Progress), 0);
    EXPECT_EQ(form->status->panelWidth(StatusPanel::Break), 0);
    EXPECT_EQ(form->status->panelWidth(StatusPanel::TimeZone), 250);
    EXPECT_EQ(form->MainPager->count(), 3);
    EXPECT_EQ(form->MainPager->tabText(1), QStringLiteral("Спутники"));
    EXPECT_FALSE(form->paErrors->isVisibleTo(form));
    // Every control of the window is found by its name.
    for (const char* name : {"btMenu", "btLevel", "btCollaps", "btExpand", "btInfo",
                             "AdvGlowButton43", "AdvGlowButton56", "cbObjects", "dtpB_date",
                             "dtpE_date", "memo", "panels", "paAlarm", "status", "paShut",
                             "paGlobus", "paPlan", "paShed", "paErrors", "lbErrors", "PrMenu"})
        EXPECT_NE(form->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(FrameTest, AWheelEventSentToAnyWidgetIsSwallowed)
{
    auto* target = new WheelCounter(form);
    QSpinBox spin;
    spin.setValue(5);
    EXPECT_TRUE(sendWheel(target));
    EXPECT_TRUE(sendWheel(&spin));
    EXPECT_TRUE(sendWheel(form->memo));
    EXPECT_EQ(target->wheels, 0);
    EXPECT_EQ(spin.value(), 5);

    // The frame is what swallows it: without a main window the wheel works.
    WheelCounter free;
    delete form;
    form = nullptr;
    sendWheel(&free);
    EXPECT_EQ(free.wheels, 1);
}

TEST_F(FrameTest, CollapsingTwiceSavesOnceAndExpandingSavesAgain)
{
    int redraws = 0;
    app.seams.map.refresh_screen.set([&] { ++redraws; });
    form->btCollaps->click();
    form->btCollaps->click();
    EXPECT_TRUE(form->MainPager->isCollapsed());
    EXPECT_LT(form->MainPager->height(), Ribbon::kExpandedHeight);
    EXPECT_FALSE(app.settings.toolbarExpanded);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(form->btCollaps->isChecked());
    EXPECT_FALSE(form->btExpand->isChecked());

    form->btExpand->click();
    EXPECT_FALSE(form->MainPager->isCollapsed());
    EXPECT_EQ(form->MainPager->height(), Ribbon::kExpandedHeight);
    EXPECT_TRUE(app.settings.toolbarExpanded);
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(form->btExpand->isChecked());
    EXPECT_FALSE(form->btCollaps->isChecked());
}

TEST_F(FrameTest, ClickingAPageTabOfTheCollapsedRibbonExpandsIt)
{
    form->btCollaps->click();
    ASSERT_TRUE(form->MainPager->isCollapsed());
    ASSERT_EQ(saves, 1);
    emit form->MainPager->tabBar()->tabBarClicked(1);
    EXPECT_FALSE(form->MainPager->isCollapsed());
    EXPECT_TRUE(app.settings.toolbarExpanded);
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(form->btExpand->isChecked());
    EXPECT_FALSE(form->btCollaps->isChecked());

    // On the expanded ribbon a tab click only changes the page.
    emit form->MainPager->tabBar()->tabBarClicked(0);
    EXPECT_EQ(saves, 2);
}

TEST_F(FrameTest, AFailureOfTheRibbonExpandsItAgainWithoutTheErrorPanel)
{
    form->btCollaps->click();
    ASSERT_TRUE(form->btCollaps->isChecked());
    app.MyExcept(form->MainPager, QStringLiteral("Ошибка отрисовки"));
    EXPECT_FALSE(form->MainPager->isCollapsed());
    EXPECT_TRUE(app.settings.toolbarExpanded);
    EXPECT_TRUE(form->btExpand->isChecked());
    EXPECT_FALSE(form->btCollaps->isChecked());
    EXPECT_EQ(app.statusLog.line(0), QStringLiteral("Ошибка отрисовки: Ribbon"));
    EXPECT_EQ(app.errorLog.entryCount(), 0);
    EXPECT_FALSE(form->paErrors->isVisibleTo(form));
}

// At the window's smallest width the ribbon's groups do not squeeze their
// controls (a date picker without its date, elided button texts): a page that
// does not fit scrolls sideways.
TEST_F(FrameTest, AtTheMinimumWidthNoRibbonGroupIsSqueezed)
{
    // The map fills the provider groups later; its controls must not be cut.
    auto* google = form->MainPager->findChild<QGroupBox*>(QStringLiteral("AdvToolBar15"));
    ASSERT_NE(google, nullptr);
    auto* wide = new QLabel(QStringLiteral("Спутник Гибрид Карта"), google);
    google->layout()->addWidget(wide);
    form->resize(TForm1::kMinWidth, TForm1::kClientHeight);
    form->show();
    bool someScrolls = false;
    for (int i = 0; i < form->MainPager->count(); ++i) {
        form->MainPager->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QWidget* page = form->MainPager->page(i);
        ASSERT_NE(page, nullptr) << i;
        for (QGroupBox* g : page->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_GE(g->width(), g->sizeHint().width()) << qPrintable(g->title());
        someScrolls = someScrolls || page->width() > form->MainPager->width();
    }
    EXPECT_GE(wide->width(), wide->sizeHint().width());
    EXPECT_GE(form->dtpB_date->width(), form->dtpB_date->sizeHint().width());
    EXPECT_GE(form->dtpE_time->width(), form->dtpE_time->sizeHint().width());
    EXPECT_TRUE(someScrolls);
    // Collapsing still leaves only the tab row.
    form->btCollaps->click();
    EXPECT_LT(form->MainPager->height(), Ribbon::kExpandedHeight);
}

// The round menu button opens the application menu with its four entries
// and the six options pages.
TEST_F(FrameTest, TheMenuButtonOpensTheApplicationMenu)
{
    form->show();
    QWidget* popup = nullptr;
    QTimer::singleShot(0, [&popup] {
        popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
    });
    form->btMenu->showMenu();
    EXPECT_EQ(popup, form->PrMenu);
    QStringList entries;
    for (QAction* a : form->PrMenu->actions())
        if (!a->isSeparator())
            entries.append(a->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Настройки"), QStringLiteral("Администрирование"),
                                    QStringLiteral("Информация о программе"),
                                    QStringLiteral("Выход из программы")}));
    QMenu* options = form->PrMenu->actions().first()->menu();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->actions().size(), 8);  // the dialog, a separator, six pages
}

TEST_F(FrameTest, DisableControlsRespectsTheFilterLockAndAutomaticTracking)
{
    app.settings.lockFilters = true;
    form->disable_controls(true);
    for (QWidget* w : {static_cast<QWidget*>(form->btObjects),
                       static_cast<QWidget*>(form->cbObjects),
                       static_cast<QWidget*>(form->btFilterGps),
                       static_cast<QWidget*>(form->AdvGlowButton7)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    form->disable_controls(false);
    EXPECT_FALSE(form->btFilterGps->isEnabled());
    EXPECT_TRUE(form->btObjects->isEnabled());
    EXPECT_TRUE(form->cbObjects->isEnabled());

    app.settings.lockFilters = false;
    form->disable_controls(false);
    EXPECT_TRUE(form->btFilterGps->isEnabled());

    // While tracking runs, the tracking side keeps its own lock.
    app.session.autoTracking = true;
    form->btSelect->setEnabled(false);
    form->disable_controls(false);
    EXPECT_FALSE(form->btSelect->isEnabled());
    EXPECT_TRUE(form->btReports->isEnabled());
}

TEST_F(FrameTest, TheBreakButtonSetsTheFourFlagsAndHidesBothPanels)
{
    {
        LongOperation op(app);
        EXPECT_EQ(form->status->panelWidth(StatusPanel::Progress), StatusPanels::kProgressWidth);
        EXPECT_EQ(form->status->panelWidth(StatusPanel::Break), StatusPanels::kBreakWidth);
        EXPECT_FALSE(form->btReports->isEnabled());
        form->status->breakButton()->click();
        EXPECT_TRUE(app.session.breakRequested);
        EXPECT_TRUE(app.session.downloadBreak);
        EXPECT_TRUE(app.session.manualDownloadBreak);
        EXPECT_TRUE(app.session.ctrlCalcBreak);
        EXPECT_EQ(form->status->panelWidth(StatusPanel::Progress), 0);
        EXPECT_EQ(form->status->panelWidth(StatusPanel::Break), 0);
    }
    EXPECT_TRUE(form->btReports->isEnabled());
    // Other panels do not break anything.
    app.session.clearBreakFlags();
    form->statusPanelClick(StatusPanel::Coordinates);
    EXPECT_FALSE(app.session.breakRequested);
}

TEST_F(FrameTest, ChangingTheRibbonPageHidesTheFourProviderLayerPanels)
{
    form->show();
    const QList<QFrame*> layerPanels{form->paGoogle, form->paOther, form->paYandex, form->paWiki};
    for (QFrame* p : layerPanels) {
        ASSERT_NE(p, nullptr);
        p->show();
    }
    form->paErrors->show();
    form->MainPager->setCurrentIndex((form->MainPager->currentIndex() + 1) % form->MainPager->count());
    for (QFrame* p : layerPanels)
        EXPECT_FALSE(p->isVisible()) << p->objectName().toStdString();
    // Other floating panels are not the page change's business.
    EXPECT_TRUE(form->paErrors->isVisible());
}

TEST_F(FrameTest, ClosingTheAlarmsPanelByItsTabReleasesAllThreeButtons)
{
    int relays = 0;
    app.seams.map.refresh_main_screen.set([&] { ++relays; });
    form->btAlarm_2->click();
    EXPECT_TRUE(app.settings.alarmsPanelOpen);
    for (QToolButton* b : {form->btAlarm, form->btAlarm_2, form->btAlarm_3})
        EXPECT_TRUE(b->isChecked());
    form->btBookMarks->click();
    // Tabs keep the panels' fixed order.
    ASSERT_EQ(form->panels->count(), 2);
    EXPECT_EQ(form->panels->widget(0), form->paBookMarks);
    EXPECT_EQ(form->panels->widget(1), form->paAlarm);

    emit form->panels->tabCloseRequested(1);
    EXPECT_FALSE(app.settings.alarmsPanelOpen);
    for (QToolButton* b : {form->btAlarm, form->btAlarm_2, form->btAlarm_3})
        EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(form->isPanelOpen(form->paAlarm));
    EXPECT_TRUE(app.settings.bookmarksPanelOpen);
    EXPECT_EQ(relays, 1);
}

TEST_F(FrameTest, AMenuPageChoiceWithoutTheSettingsRightSwitchesThePageButOpensNothing)
{
    auto* options = new TfmOptions(form);
    app.addWindow(options);
    int refusals = 0;
    int refreshes = 0;
    app.seams.shell.rightDenied.set([&](Right right) {
        refusals += right == RightOptions;
        return true;
    });
    app.seams.shell.FormShow.set([&](bool) { ++refreshes; });
    form->PrMenuMenuItems0SubItems0Click(3);
    EXPECT_EQ(options->pgr->currentIndex(), 3);
    EXPECT_EQ(options->pgr->tabText(3), QStringLiteral("Фильтры"));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(options->isVisible());
}

TEST_F(FrameTest, TheErrorPanelShowsAtItsPlaceAndCopiesAndClears)
{
    app.errors_Lines_Add(QStringLiteral("Сбой"));
    EXPECT_TRUE(form->paErrors->isVisibleTo(form));
    EXPECT_EQ(form->paErrors->geometry(), QRect(24, 138, 320, 320));
    EXPECT_EQ(form->paErrors->lbErrors->currentIndex().row(), 0);

    form->paErrors->btCopyErrors->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), app.errorLog.copyText());
    form->paErrors->btClearEr->click();
    EXPECT_EQ(app.errorLog.entryCount(), 0);
    EXPECT_TRUE(form->paErrors->isVisibleTo(form));

    form->paErrors->hide();
    form->AdvGlowButton56->click();
    EXPECT_TRUE(form->paErrors->isVisibleTo(form));
}

TEST_F(FrameTest, TheStatusLogListShowsAndSelectsTheLastLine)
{
    app.Memo_Lines_Add(QStringLiteral("один"));
    app.Memo_Lines_Add(QStringLiteral("два"));
    EXPECT_EQ(form->memo->model()->rowCount(), 2);
    EXPECT_EQ(form->memo->currentIndex().row(), 1);
}

// The frame owns no timer: each lives with the class whose work it does,
// and a timer whose work is not built does not exist.
TEST_F(FrameTest, TheFrameOwnsNoTimer)
{
    for (const char* name : {"tmTracking", "tmLamps", "tmCalendar", "tmPlan", "Timer7", "tmPlayer",
                             "tmTestCom", "tmSessions", "tmReadyTCP", "tmCom", "Timer1", "tmShut",
                             "tmGlobus", "tmSelect"})
        EXPECT_EQ(form->findChild<QTimer*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(ReposPanelTest, CentresWithHalvesToEven)
{
    struct Case {
        QSize outer, panel;
        QPoint expected;
    };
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
