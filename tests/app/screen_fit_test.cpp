// The program on the screens dispatchers have (a 1366 x 768 laptop, a
// 1600 x 900 and a 1600 x 1000 monitor): every window and dialog fits the available area with
// its buttons inside it, the main window fills the area at first start with
// its title bar on the screen, and no window that stays on top covers the
// main window's application menu.
//
// The screen size is the offscreen platform's, set when a process starts:
// the outer tests start this test program again with a screen of that size,
// and the inner tests (ScreenFitInside.*) run only there.
#include "tests/app/wired_program_fixture.h"

#include "shell/language.h"
#include "shell/windows/screen_keeper.h"
#include "app/routes_wiring.h"
#include "geo/route_store.h"
#include "geo/windows/routes_editor.h"
#include "geo/windows/routes_panel.h"
#include "intake/windows/tfmsms.h"
#include "map/measuring.h"
#include "tests/support/painted_texts.h"
#include "tests/support/russian_at_end.h"
#include "tests/support/run_events.h"
#include "tests/support/main_window_controls.h"
#include "shell/windows/ribbon_group.h"
#include "shell/windows/tfmoptions.h"
#include "tests/support/test_caps.h"
#include "tests/app/wired_run.h"
#include "tests/support/virtual_display.h"
#include "tests/support/window_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDialog>
#include <QDockWidget>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QLabel>
#include <QStyleOptionButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTreeView>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <limits>
#include <string>

namespace corvane {
using test::PaintedTexts;
using test::ui;
namespace CORVANE_TU {

constexpr char kChildScreen[] = "CORVANE_SCREEN_FIT_SIZE";

// The windows this test does not open by showing them, and why.
const QStringList kNotOpenedHere = {
    QStringLiteral("Form1"),  // the main window: checked on its own
};

QRect area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString where(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The part of `w` that can be seen: its rectangle in global coordinates cut
// by every scroll area's viewport and every parent above it.
QRect visibleGlobal(const QWidget* w)
{
    QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        r &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
        if (p->isWindow())
            break;
    }
    return r;
}

// The panels of the left dock, in their tab order.
const char* const kDockPanels[] = {"paBookMarks", "paLaidRoutes", "paGlue",    "paGPS",     "paRaces",
                                   "paGrObjects", "paAlarm",      "paReports", "paSchedule"};

// Every visible button of `window` that cannot be seen whole (outside the
// window, hidden under a scroll area's edge) or whose caption is cut.
QStringList buttonsNotReachable(QWidget* window)
{
    QStringList out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->window() != window || b->width() <= 0)
            continue;
        // A button under a scroll area is reachable by scrolling; the scroll
        // area itself must be visible then.
        const QWidget* at = b;
        for (const QWidget* p = b->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<const QScrollArea*>(p))
                at = p;
        const QRect whole(at->mapToGlobal(QPoint(0, 0)), at->size());
        if (at == b && visibleGlobal(b) != whole)
            out << QStringLiteral("%1 (%2) is cut: %3 of %4")
                       .arg(b->objectName(), b->text(), where(visibleGlobal(b)), where(whole));
        if (!area().contains(whole.intersected(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()))))
            out << QStringLiteral("%1 (%2) is off the screen: %3").arg(b->objectName(), b->text(), where(whole));
        if (auto* push = qobject_cast<QPushButton*>(b); push && !push->text().isEmpty()) {
            const int need = push->fontMetrics().horizontalAdvance(push->text().remove(u'&'))
                             + (push->icon().isNull() ? 0 : push->iconSize().width() + 4);
            if (need + 6 > push->width())
                out << QStringLiteral("%1 (%2): caption cut, %3 px for %4 px")
                           .arg(push->objectName(), push->text())
                           .arg(push->width())
                           .arg(need);
        }
    }
    return out;
}

class ScreenFitInside : public test::WiredProgramTest {
protected:
    ScreenFitInside() : WiredProgramTest(QStringLiteral("scrfit")) { ScreenKeeper::install(); }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kChildScreen))
            GTEST_SKIP() << "runs in the child started by ScreensPeopleHave";
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_EQ(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()),
                  qEnvironmentVariable(kChildScreen));
        WiredProgramTest::SetUp();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QWidget* menuButton() { return form1()->findChild<QWidget*>(QStringLiteral("btMenu")); }

    // Every window that stays on top and covers the application menu.
    QStringList coveringMenu()
    {
        QStringList out;
        const QRect menu(menuButton()->mapToGlobal(QPoint(0, 0)), menuButton()->size());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
                && w->frameGeometry().intersects(menu))
                out << w->objectName() + QStringLiteral(" at ") + where(w->frameGeometry());
        return out;
    }
};

TEST_F(ScreenFitInside, MainWindowFillsTheAreaAtFirstStartWithItsFrameOnTheScreen)
{
    const QRect frame = form1()->frameGeometry();
    EXPECT_TRUE(area().contains(frame)) << where(frame).toStdString() << " on " << where(area()).toStdString();
    EXPECT_GE(form1()->geometry().top(), area().top()) << "the title bar is on the screen";
    EXPECT_GE(frame.width(), area().width() - 16) << where(frame).toStdString();
    EXPECT_GE(frame.height(), area().height() - 40) << where(frame).toStdString();
}

TEST_F(ScreenFitInside, StatusBoardOpensInTheMapAreaAndStaysThereAfterTheOptions)
{
    QWidget* board = app().forms.fmStatObjects.data();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->isVisible()) << "shown at first start";
    auto check = [&](const char* when) {
        EXPECT_TRUE(coveringMenu().isEmpty()) << when << ": " << coveringMenu().join(u' ').toStdString();
        EXPECT_TRUE(area().contains(board->frameGeometry()))
            << when << ": " << where(board->frameGeometry()).toStdString();
        QWidget* map = form1()->centralWidget();
        const QRect mapArea(map->mapToGlobal(QPoint(0, 0)), map->size());
        EXPECT_TRUE(mapArea.contains(board->frameGeometry()))
            << when << ": board at " << where(board->frameGeometry()).toStdString() << ", map area "
            << where(mapArea).toStdString();
        // The middle of the map, where the tracked car is drawn and centred
        // (its 48 px picture), stays free.
        const QRect car(mapArea.center() - QPoint(24, 24), QSize(48, 48));
        EXPECT_FALSE(board->frameGeometry().intersects(car))
            << when << ": board at " << where(board->frameGeometry()).toStdString() << " over the car at "
            << where(car).toStdString();
    };
    // Nor over the instruments panel (the speedometer) when that is shown.
    const QWidget* instruments = form1()->findChild<QWidget*>(QStringLiteral("pGPS"));
    ASSERT_NE(instruments, nullptr);
    if (instruments->isVisible()) {
        EXPECT_FALSE(board->frameGeometry().intersects(QRect(instruments->mapToGlobal(QPoint(0, 0)), instruments->size())))
            << "board at " << where(board->frameGeometry()).toStdString();
    }
    check("first start");

    // The options dialog applied: the start-up pass runs again.
    auto* options = app().forms.fmOptions.data();
    ASSERT_NE(options, nullptr);
    QTimer::singleShot(200, options, [options] { options->accept(); });
    form1()->PrMenuMenuItems0Click();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    check("after the options");

    // A place the user chose is kept while it is on the screen, and the
    // board comes back onto the screen from one that is not.
    board->move(area().left() + 300, area().top() + 200);
    QTimer::singleShot(200, options, [options] { options->accept(); });
    form1()->PrMenuMenuItems0Click();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(board->pos(), QPoint(area().left() + 300, area().top() + 200));
    board->move(area().right() - 100, area().bottom() - 100);
    QTimer::singleShot(200, options, [options] { options->accept(); });
    form1()->PrMenuMenuItems0Click();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(area().contains(board->frameGeometry())) << where(board->frameGeometry()).toStdString();
}

// A caption without what does not show: blanks, line breaks, mnemonics.
QString bare(QString text)
{
    text.remove(u'&');
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// Whether `w` lies under a scroll area below `root` (it is reached by
// scrolling, so a parent's edge over it is no cut).
bool scrolledUnder(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// The widest line of `text` in `m`.
int textAdvance(const QFontMetrics& m, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, m.horizontalAdvance(line));
    return widest;
}

// The characters of `text` that no font at hand has a glyph for in `font`
// (they are drawn as an empty box).
QString missingGlyphs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    bool missing = false;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            missing |= glyph == 0;
    if (!missing)
        return QString();
    QString out;
    const QFontMetrics m(font);
    for (const char32_t c : text.toUcs4())
        if (!QChar::isSpace(c) && !m.inFontUcs4(c))
            out += QString::fromUcs4(&c, 1);
    return out.isEmpty() ? text : out;
}

// Every shown caption under `root` that its widget does not show whole: a
// label or a check box narrower than its text, a button whose caption its
// style elides, a caption lower than its font, a list's column header lower
// than its own height, any of them cut by a parent's edge, or a caption with
// a character no font has (drawn as an empty box).
QStringList textsCut(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->window() != root->window())
            continue;
        const QRect whole(w->mapToGlobal(QPoint(0, 0)), w->size());
        const QRect seen = visibleGlobal(w);
        const bool scrolled = scrolledUnder(w, root);
        QString text;
        int room = 0;  // the width the widget gives its text
        int need = 0;  // the width the text takes
        if (auto* header = qobject_cast<QHeaderView*>(w); header && header->orientation() == Qt::Horizontal) {
            // A header's parent is its own list, which scrolls the rows
            // under it, not the header: what counts is whether the list is
            // reached by scrolling.
            if (!scrolledUnder(w->parentWidget(), root)
                && (seen.height() < whole.height() || w->height() < header->sizeHint().height()))
                out << QStringLiteral("%1's header: %2 px of %3 seen")
                           .arg(w->parentWidget()->objectName())
                           .arg(seen.height())
                           .arg(header->sizeHint().height());
            continue;
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text()))
                continue;
            text = l->text();
            if (const QString missing = missingGlyphs(text, l->font()); !missing.isEmpty())
                out << QStringLiteral("%1 (%2): no glyph for \"%3\"").arg(w->objectName(), text, missing);
            room = l->contentsRect().width() - 2 * l->margin() - std::max(l->indent(), 0);
            need = textAdvance(l->fontMetrics(), text);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            text = b->text();
            // A tool button without an icon shows its text in any style.
            auto* shows = qobject_cast<QToolButton*>(b);
            if (!shows || shows->toolButtonStyle() != Qt::ToolButtonIconOnly || shows->icon().isNull())
                if (const QString missing = missingGlyphs(QString(text).remove(u'&'), b->font()); !missing.isEmpty())
                    out << QStringLiteral("%1 (%2): no glyph for \"%3\"").arg(w->objectName(), text, missing);
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
                QStyleOptionButton o;
                o.initFrom(b);
                o.text = text;
                const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
                room = b->style()
                           ->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &o, b)
                           .width();
                need = textAdvance(b->fontMetrics(), QString(text).remove(u'&'));
            } else if (auto* tool = qobject_cast<QToolButton*>(b)) {
                if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                    continue;
                PaintedTexts painted(tool->size());
                tool->render(&painted);
                if (bare(painted.text()) != bare(text))
                    out << QStringLiteral("%1 (%2) shows \"%3\" in %4 px")
                               .arg(w->objectName(), text, painted.text())
                               .arg(w->width());
            } else if (auto* push = qobject_cast<QPushButton*>(b)) {
                need = textAdvance(push->fontMetrics(), QString(text).remove(u'&'))
                       + (push->icon().isNull() ? 0 : push->iconSize().width() + 4) + 6;
                room = push->width();
            }
        } else {
            continue;
        }
        if (need > room)
            out << QStringLiteral("%1 (%2): %3 px for %4 px").arg(w->objectName(), text).arg(room).arg(need);
        if (w->height() < w->fontMetrics().height())
            out << QStringLiteral("%1 (%2): %3 px high for a font of %4 px")
                       .arg(w->objectName(), text)
                       .arg(w->height())
                       .arg(w->fontMetrics().height());
        if (!scrolled && seen != whole)
            out << QStringLiteral("%1 (%2) is cut: %3 of %4 seen").arg(w->objectName(), text, where(seen), where(whole));
    }
    return out;
}

// `b` not wholly in its window or its caption not painted whole.
void checkRibbonButton(QToolButton* b, const QString& page, QStringList& out)
{
    const QString at = QStringLiteral("%1: %2 (%3)").arg(page, b->objectName(), b->text());
    const QRect whole(b->mapToGlobal(QPoint(0, 0)), b->size());
    if (visibleGlobal(b) != whole)
        out << QStringLiteral("%1 at %2 is cut: %3").arg(at, where(whole), where(visibleGlobal(b)));
    if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    PaintedTexts painted(b->size());
    b->render(&painted);
    if (bare(painted.text()) != bare(b->text()))
        out << QStringLiteral("%1 shows \"%2\" in %3 px").arg(at, painted.text()).arg(b->width());
}

// Every shown button of every ribbon page, and of the drop-downs of its
// folded groups, that is not wholly on its page or whose caption is not
// painted whole.
QStringList ribbonButtonsCut(QTabWidget* pager)
{
    const auto settle = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    QStringList out;
    for (int i = 0; i < pager->count(); ++i) {
        pager->setCurrentIndex(i);
        // A few ticks of the lamps, which paint the page's alarm button
        // (with a style sheet) while the alarms are on.
        settle(500);
        QWidget* page = pager->widget(i);
        for (QToolButton* b : page->findChildren<QToolButton*>())
            if (b->isVisibleTo(page))
                checkRibbonButton(b, pager->tabText(i), out);
        for (QGroupBox* g : page->findChildren<QGroupBox*>()) {
            QToolButton* drop = ribbonGroupDropButton(g);
            if (!drop || !drop->isVisibleTo(page))
                continue;
            drop->click();
            settle(100);
            const QList<QToolButton*> buttons = ribbonGroupButtons(g);
            for (QToolButton* b : buttons)
                if (b->isVisible())
                    checkRibbonButton(b, pager->tabText(i) + QStringLiteral(" / ") + g->title(), out);
            if (!buttons.isEmpty() && buttons.first()->window() != pager->window())
                buttons.first()->window()->hide();
        }
    }
    return out;
}

// Every button whole with its caption, with the alarms as at first start
// (off, their buttons disabled) and switched on in the options.
TEST_F(ScreenFitInside, EveryRibbonPageShowsAllItsButtons)
{
    auto* pager = form1()->findChild<QTabWidget*>(QStringLiteral("MainPager"));
    ASSERT_NE(pager, nullptr);
    ASSERT_FALSE(app().settings.useAlarms);
    QStringList cut = ribbonButtonsCut(pager);
    EXPECT_TRUE(cut.isEmpty()) << "alarms off:\n" << cut.join(u'\n').toStdString();

    auto* options = app().forms.fmOptions.data();
    ASSERT_NE(options, nullptr);
    QTimer::singleShot(200, options, [options] {
        if (auto* useAlarms = options->findChild<QCheckBox*>(QStringLiteral("chUseAlert")))
            useAlarms->setChecked(true);
        options->btAppGoogleClick();
        if (options->isVisible())
            options->reject();
    });
    form1()->PrMenuMenuItems0Click();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(app().settings.useAlarms);
    ASSERT_TRUE(ui(form1()).btAlarm->isEnabled());
    cut = ribbonButtonsCut(pager);
    EXPECT_TRUE(cut.isEmpty()) << "alarms on:\n" << cut.join(u'\n').toStdString();
}

TEST_F(ScreenFitInside, InstrumentsStayInTheMapAreaBesideTheReportPage)
{
    auto* instruments = form1()->findChild<QWidget*>(QStringLiteral("pGPS"));
    auto* reports = form1()->findChild<QToolButton*>(QStringLiteral("btReports"));
    ASSERT_NE(instruments, nullptr);
    ASSERT_NE(reports, nullptr);
    instruments->show();
    if (!reports->isChecked())
        reports->click();
    for (int k = 0; k < 10; ++k)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QRect map = form1()->centralWidget()->geometry();
    EXPECT_TRUE(map.contains(instruments->geometry()))
        << "instruments at " << where(instruments->geometry()).toStdString() << ", map area "
        << where(map).toStdString();
    // The status board at its home goes along, still wholly in the map area.
    QWidget* board = app().forms.fmStatObjects.data();
    ASSERT_NE(board, nullptr);
    const QWidget* central = form1()->centralWidget();
    const QRect mapOnScreen(central->mapToGlobal(QPoint(0, 0)), central->size());
    EXPECT_TRUE(!board->isVisible() || mapOnScreen.contains(board->frameGeometry()))
        << "board at " << where(board->frameGeometry()).toStdString() << ", map area "
        << where(mapOnScreen).toStdString();
}

// The incoming-messages window stays on top: it opens in the map area, off
// the ribbon's tabs and the application menu, and comes back where the user
// put it.
TEST_F(ScreenFitInside, MessagesWindowOpensInTheMapAreaAndComesBackWhereTheUserPutIt)
{
    auto* button = form1()->findChild<QToolButton*>(QStringLiteral("btMessGPS"));
    QWidget* window = app().window<QWidget>(u"fmMessGps");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(window, nullptr);
    auto settle = [] {
        for (int k = 0; k < 20; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    button->click();
    settle();
    ASSERT_TRUE(window->isVisible());
    auto* pager = form1()->findChild<QTabWidget*>(QStringLiteral("MainPager"));
    ASSERT_NE(pager, nullptr);
    QWidget* tabs = pager->tabBar();
    const QRect tabsOnScreen(tabs->mapToGlobal(QPoint(0, 0)), tabs->size());
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(coveringMenu().isEmpty()) << coveringMenu().join(u' ').toStdString();
    EXPECT_FALSE(frame.intersects(tabsOnScreen))
        << "window at " << where(frame).toStdString() << ", tabs at " << where(tabsOnScreen).toStdString();
    QWidget* map = form1()->centralWidget();
    const QRect mapArea(map->mapToGlobal(QPoint(0, 0)), map->size());
    EXPECT_TRUE(mapArea.contains(frame))
        << "window at " << where(frame).toStdString() << ", map area " << where(mapArea).toStdString();

    // Moved by the user, closed with its own button and opened again: where
    // the user put it.
    const QPoint chosen = mapArea.topLeft() + QPoint(40, 30);
    window->move(chosen);
    settle();
    auto* close = window->findChild<QPushButton*>(QStringLiteral("TeButton2"));
    ASSERT_NE(close, nullptr);
    close->click();
    settle();
    ASSERT_FALSE(window->isVisible());
    ASSERT_FALSE(button->isChecked());
    button->click();
    settle();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), chosen);
    button->click();
    settle();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ScreenFitInside, EveryWindowFitsTheAreaWithItsButtonsInside)
{
    QStringList faults;
    QStringList opened;
    for (QObject* o : app().windows()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow() || kNotOpenedHere.contains(w->objectName()))
            continue;
        const bool was = w->isVisible();
        if (!was)
            w->show();
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!w->isVisible())
            continue;
        opened << w->objectName();
        const QRect frame = w->frameGeometry();
        if (!area().contains(frame))
            faults << w->objectName() + QStringLiteral(": frame ") + where(frame);
        for (const QString& b : buttonsNotReachable(w))
            faults << w->objectName() + QStringLiteral(": ") + b;
        if (!was)
            w->hide();
    }
    EXPECT_GT(opened.size(), 40);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults on " << where(area()).toStdString() << ":\n"
                                  << faults.join(u'\n').toStdString();
}

// Every dock panel shows its captions whole in both languages: the panels
// opened at once as at start-up and pinned before they were ever shown (as
// editing a bookmark, a route or a schedule pins its panel), then each
// brought to the front.
TEST_F(ScreenFitInside, EveryDockPanelShowsItsTextsWholeInBothLanguages)
{
    QTemporaryDir texts;
    ASSERT_TRUE(texts.isValid());
    Language::instance().start(texts.path());
    QList<QWidget*> panels;
    for (const char* name : kDockPanels) {
        QWidget* panel = form1()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(panel, nullptr) << name;
        form1()->setPanelOpen(panel, true);
        panels << panel;
    }
    const auto settle = [] {
        for (int k = 0; k < 10; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    for (const bool pinned : {true, false}) {
        for (QWidget* panel : panels)
            form1()->pinPanel(panel, pinned);
        for (const int language : {1, 0}) {
            ASSERT_EQ(Language::instance().setlanguage(language), language);
            QStringList cut;
            for (QWidget* panel : panels) {
                form1()->setPanelOpen(panel, true);
                settle();
                for (const QString& fault : textsCut(panel))
                    cut << panel->objectName() + QStringLiteral(": ") + fault;
            }
            EXPECT_TRUE(cut.isEmpty()) << (pinned ? "pinned" : "not pinned") << ", language " << language << ", "
                                       << cut.size() << " texts cut:\n"
                                       << cut.join(u'\n').toStdString();
        }
    }
    const QRect frame = form1()->frameGeometry();
    EXPECT_TRUE(area().contains(frame)) << where(frame).toStdString() << " on " << where(area()).toStdString();
}

// The reports panel sharing the dock with any other panel, either in front,
// at no width the user chose: the map keeps three fifths of the screen's
// width (the reports' wide pages scroll instead of widening the dock).
TEST_F(ScreenFitInside, ReportsSharingTheDockLeaveTheMapMostOfTheWidth)
{
    QWidget* reports = form1()->findChild<QWidget*>(QStringLiteral("paReports"));
    ASSERT_NE(reports, nullptr);
    QList<QWidget*> panels;
    for (const char* name : kDockPanels) {
        QWidget* panel = form1()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(panel, nullptr) << name;
        form1()->setPanelOpen(panel, false);
        panels << panel;
    }
    // No width chosen by the user: the dock takes the panels' least widths.
    Settings& s = app().settings;
    for (qint32* width : {&s.bookmarksPanelWidth, &s.routesPanelWidth, &s.rastersPanelWidth, &s.gpsPanelWidth,
                          &s.shiftsPanelWidth, &s.editorPanelWidth, &s.alarmsPanelWidth, &s.reportsPanelWidth,
                          &s.schedulePanelWidth})
        *width = 0;
    const int least = area().width() * 3 / 5;
    QWidget* map = form1()->centralWidget();
    for (QWidget* other : panels) {
        if (other == reports)
            continue;
        for (QWidget* front : {other, reports}) {
            form1()->setPanelOpen(front == reports ? other : reports, true);
            form1()->setPanelOpen(front, true);
            for (int k = 0; k < 10; ++k)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_GE(map->width(), least)
                << "reports with " << other->objectName().toStdString() << ", "
                << front->objectName().toStdString() << " in front: the map is " << map->width() << " px wide on "
                << where(area()).toStdString() << "; least widths: reports " << reports->minimumSizeHint().width()
                << " px, " << other->objectName().toStdString() << " " << other->minimumSizeHint().width() << " px";
        }
        form1()->setPanelOpen(other, false);
        form1()->setPanelOpen(reports, false);
    }
}

// A panel opened at a saved width (the start data's, one the user chose, one
// saved on a wider screen): the user's width is kept while the map keeps
// three fifths of the window's width, and a wider one is cut to that.
TEST_F(ScreenFitInside, ASavedDockWidthLeavesTheMapThreeFifths)
{
    QWidget* reports = form1()->findChild<QWidget*>(QStringLiteral("paReports"));
    auto* dock = form1()->findChild<QDockWidget*>(QStringLiteral("dkPanels"));
    ASSERT_NE(reports, nullptr);
    ASSERT_NE(dock, nullptr);
    for (const char* name : kDockPanels)
        form1()->setPanelOpen(form1()->findChild<QWidget*>(QString::fromLatin1(name)), false);
    QWidget* map = form1()->centralWidget();
    const int leastMap = form1()->width() * 3 / 5;
    const struct {
        const char* what;
        int width;
        bool kept;  // the dock opens at exactly this width
    } cases[] = {
        {"the start data's", Settings().reportsPanelWidth, area().width() >= 1600},
        {"a narrow choice", 420, true},
        {"narrower than the panel", 120, false},
        {"from a wider screen", 1200, false},
        {"wider than the screen", 5000, false},
    };
    for (const auto& c : cases) {
        app().settings.reportsPanelWidth = c.width;
        form1()->setPanelOpen(reports, true);
        for (int k = 0; k < 10; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_GE(map->width(), leastMap) << c.what << " width " << c.width << ": the dock is " << dock->width()
                                          << " px, the map " << map->width() << " px of " << form1()->width();
        if (c.kept)
            EXPECT_EQ(dock->width(), c.width) << c.what << " on " << where(area()).toStdString();
        form1()->setPanelOpen(reports, false);
    }
}

// Every dock panel open at once: the tabs scroll instead of setting the
// dock's width (nine tabs in one row asked for 686 px), and the tab in front
// shows its caption whole, in both languages.
TEST_F(ScreenFitInside, ManyDockPanelsScrollTheirTabsAndShowTheCaptionInFront)
{
    auto* dock = form1()->findChild<QDockWidget*>(QStringLiteral("dkPanels"));
    auto* tabs = form1()->findChild<QTabWidget*>(QStringLiteral("panels"));
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(tabs, nullptr);
    const auto settle = [] {
        for (int k = 0; k < 10; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    QList<QWidget*> panels;
    for (const char* name : kDockPanels) {
        QWidget* panel = form1()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(panel, nullptr) << name;
        form1()->setPanelOpen(panel, false);
        panels << panel;
    }
    // The widest the dock needs for any one panel alone.
    int alone = 0;
    for (QWidget* panel : panels) {
        form1()->setPanelOpen(panel, true);
        settle();
        alone = std::max(alone, dock->minimumSizeHint().width());
        form1()->setPanelOpen(panel, false);
    }
    for (QWidget* panel : panels)
        form1()->setPanelOpen(panel, true);
    settle();
    EXPECT_LE(dock->minimumSizeHint().width(), alone) << "with every panel open; " << alone << " px for one alone";

    const RussianAtEnd backToRussian;
    QTemporaryDir texts;
    ASSERT_TRUE(texts.isValid());
    Language::instance().start(texts.path());
    QTabBar* bar = tabs->tabBar();
    for (const int language : {1, 0}) {
        ASSERT_EQ(Language::instance().setlanguage(language), language);
        for (QWidget* panel : panels) {
            form1()->setPanelOpen(panel, true);
            settle();
            const int index = tabs->indexOf(panel);
            ASSERT_EQ(bar->currentIndex(), index);
            const QString caption = bar->tabText(index);
            // The room the tabs have: the bar less its scroll buttons.
            QRect room = bar->rect();
            for (QToolButton* scroll : bar->findChildren<QToolButton*>())
                if (scroll->isVisible()) {
                    if (scroll->geometry().center().x() < bar->width() / 2)
                        room.setLeft(std::max(room.left(), scroll->geometry().right() + 1));
                    else
                        room.setRight(std::min(room.right(), scroll->x() - 1));
                }
            PaintedTexts painted(bar->size());
            bar->render(&painted);
            // A caption mixing scripts ("SAT-данные") is painted in runs
            // side by side: they are joined into one text.
            QList<std::pair<QString, QRectF>> shown;
            for (const PaintedTexts::Text& t : painted.texts()) {
                const QRectF box = t.box();
                if (!shown.isEmpty() && std::abs(shown.last().second.right() - box.left()) < 2
                    && std::abs(shown.last().second.center().y() - box.center().y()) < 2) {
                    shown.last().first += t.text;
                    shown.last().second |= box;
                } else {
                    shown.append({t.text, box});
                }
            }
            bool whole = false;
            QStringList seen;
            for (const auto& [text, box] : shown) {
                whole |= text == caption && room.contains(box.toAlignedRect());
                seen << text + QStringLiteral(" at ") + where(box.toAlignedRect());
            }
            EXPECT_TRUE(whole) << "language " << language << ": the tab \"" << caption.toStdString()
                               << "\" in front; the bar shows in " << where(room).toStdString() << ":\n"
                               << seen.join(u'\n').toStdString();
        }
    }
}

// The status board at its home while the player bar is shown under the map:
// wholly above the player bar, at first start and after the options.
TEST_F(ScreenFitInside, StatusBoardStaysAboveThePlayerBar)
{
    QWidget* board = app().forms.fmStatObjects.data();
    auto* player = form1()->findChild<QWidget*>(QStringLiteral("paPlayer"));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(board->isVisible()) << "shown at first start";
    const auto check = [&](const char* when) {
        for (int k = 0; k < 20; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(player->isVisible()) << when;
        const QRect bar(player->mapToGlobal(QPoint(0, 0)), player->size());
        const QWidget* map = form1()->centralWidget();
        const QRect above(map->mapToGlobal(QPoint(0, 0)), QSize(map->width(), bar.top() - map->mapToGlobal(QPoint(0, 0)).y()));
        EXPECT_TRUE(above.contains(board->frameGeometry()))
            << when << ": board at " << where(board->frameGeometry()).toStdString() << ", player bar at "
            << where(bar).toStdString() << ", map above it " << where(above).toStdString();
    };
    // A board with many objects is as tall as the map area lets it be.
    const int tall = form1()->centralWidget()->height() - 16;
    board->resize(board->width(), tall);
    form1()->showPlayerBar(true);
    check("player bar shown");

    // The options applied with the player on show the bar again.
    form1()->showPlayerBar(false);
    board->resize(board->width(), tall);
    app().settings.showPlayer = true;
    auto* options = app().forms.fmOptions.data();
    ASSERT_NE(options, nullptr);
    QTimer::singleShot(200, options, [options] { options->accept(); });
    form1()->PrMenuMenuItems0Click();
    check("after the options");
}

// The status bar's shown panels by name, where they stand in the bar.
std::string statusPanelPlaces(QStatusBar* bar)
{
    QStringList out;
    for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(bar) && !w->objectName().isEmpty())
            out << w->objectName() + QStringLiteral(" ") + where(w->geometry());
    out.sort();
    return out.join(u'\n').toStdString();
}

// The notice of a write waiting on a held table takes its room beside the
// activity panel only while it is shown: without one, the panel after the
// activity panel follows it as closely as any two panels follow each other,
// and every panel is back in its place once the notice goes (a passing
// message of the status bar in between does not bring back its box).
TEST_F(ScreenFitInside, TheWriteWaitNoticeTakesRoomOnlyWhileShown)
{
    auto* bar = form1()->statusBar();
    ASSERT_NE(bar, nullptr);
    const auto settle = [] {
        for (int k = 0; k < 10; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    settle();
    const auto place = [bar](int panel) {
        auto* w = bar->findChild<QWidget*>(QStringLiteral("statusText%1").arg(panel));
        return w ? w->geometry() : QRect();
    };
    const QRect coordinates = place(int(StatusPanel::Coordinates));
    const QRect zone = place(int(StatusPanel::TimeZone));
    const QRect activity = place(int(StatusPanel::Activity));
    const QWidget* image = bar->findChild<QWidget*>(QStringLiteral("statusImage"));
    ASSERT_NE(image, nullptr);
    const int gap = zone.left() - coordinates.right();
    EXPECT_EQ(image->geometry().left() - activity.right(), gap)
        << "activity panel at " << where(activity).toStdString() << ", next panel at "
        << where(image->geometry()).toStdString();
    const std::string without = statusPanelPlaces(bar);
    EXPECT_EQ(without.find("statusWriteWait"), std::string::npos) << without;

    const QString notice = QStringLiteral("Запись ждёт: таблица bookmarks занята другим рабочим местом");
    form1()->setWriteWaitNotice(notice);
    settle();
    auto* shown = bar->findChild<QLabel*>(QStringLiteral("statusWriteWait"));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->geometry().left() - activity.right(), gap) << where(shown->geometry()).toStdString();
    EXPECT_GE(shown->contentsRect().width(), shown->fontMetrics().horizontalAdvance(notice));
    EXPECT_EQ(place(int(StatusPanel::Activity)), activity);
    EXPECT_EQ(place(int(StatusPanel::TimeZone)), zone);
    EXPECT_EQ(image->geometry().left() - shown->geometry().right(), gap);

    bar->showMessage(QStringLiteral("…"));
    settle();
    form1()->setWriteWaitNotice(QString());
    bar->clearMessage();
    settle();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(statusPanelPlaces(bar), without);
}

// The room a line edit gives its text, less than the text needs: > 0 when
// the text is cut.
int lineEditShortfall(const QLineEdit* e)
{
    const QMargins text = e->textMargins();
    const QMargins contents = e->contentsMargins();
    QStyleOptionFrame frame;
    frame.initFrom(e);
    frame.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, e);
    const int need = e->fontMetrics().horizontalAdvance(e->text()) + 2 * 2 + text.left() + text.right()
                     + contents.left() + contents.right();
    const int outer = e->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(need, e->height()), e).width();
    return outer - e->width();
}

TEST_F(ScreenFitInside, TheSmsTemplateShowsEveryDefaultShortNameWhole)
{
    auto* sms = app().forms.fmSMS.data();
    ASSERT_NE(sms, nullptr);
    sms->show();
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QStringList cut;
    for (int k = 1; k <= 10; ++k) {
        auto* e = sms->findChild<QLineEdit*>(QStringLiteral("ed%1").arg(k));
        ASSERT_NE(e, nullptr);
        ASSERT_FALSE(e->text().isEmpty()) << "the default short name " << k;
        if (lineEditShortfall(e) > 0)
            cut << QStringLiteral("%1 \"%2\": %3 px short").arg(e->objectName(), e->text()).arg(lineEditShortfall(e));
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    EXPECT_TRUE(area().contains(sms->frameGeometry())) << where(sms->frameGeometry()).toStdString();
    sms->hide();
}

TEST_F(ScreenFitInside, TheRouteLengthBoxShowsEveryLengthWhole)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM laidroutes")));
    const double lengths[] = {1.716, 0.765, 1234.567};
    for (double km : lengths) {
        LaidRouteRecord r;
        r.group = QStringLiteral("Группа");
        r.name = QStringLiteral("Маршрут %1").arg(km);
        r.length = km;
        r.points = {{37.60, 55.70}, {37.62, 55.71}};
        ASSERT_GT(insertRouteRow(db(), r), 0);
    }
    RoutesWiring& routes = wired()->routes();
    routes.refresh_tvLaidRoutes();
    ASSERT_TRUE(test::runEventsUntil([&routes] { return !routes.editor()->waiting(); }));
    ui(form1()).btLaidRoutes->click();
    for (int k = 0; k < 10; ++k)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    RoutesPanel* panel = routes.panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    for (double km : lengths) {
        int node = -1;
        for (int n = 0; n < int(routes.routes.routes.size()); ++n)
            if (routes.routes.isRoute(n) && routes.routes.route(n).length == km)
                node = n;
        ASSERT_GE(node, 0);
        panel->selectNode(-1);
        panel->tvRoutes->setCurrentIndex(QModelIndex());
        panel->selectNode(node);
        QCoreApplication::processEvents();
        const QString shown = panel->edLLength->text();
        EXPECT_EQ(shown, lengthText(km));
        EXPECT_LE(lineEditShortfall(panel->edLLength), 0)
            << shown.toStdString() << " in " << panel->edLLength->width() << " px";
        EXPECT_EQ(panel->edLLength->cursorPosition(), 0) << shown.toStdString() << ": its start in view";
    }
}

// The program restarted on the screen of ScreenFitInside: a first run
// leaves its layout saved at its shutdown, a second one restores it.
class ScreenFitRestart : public test::ProgramDatabaseTest {
protected:
    ScreenFitRestart() : ProgramDatabaseTest(QStringLiteral("scrrst")) { ScreenKeeper::install(); }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kChildScreen))
            GTEST_SKIP() << "runs in the child started by ScreensPeopleHave";
        ProgramDatabaseTest::SetUp();
    }
};

// True once the main window is maximised and as wide as the area.
bool maximisedAcross(const TForm1* main)
{
    return main->isMaximized() && main->frameGeometry().width() >= area().width() - 16;
}

// The reports and the schedule open at a width the user chose in a
// maximised window: after a restart the dock comes back at that width and
// the map keeps three fifths. (The panels are restored while the window
// still has its first, narrower size; the window is maximised after them.)
TEST_F(ScreenFitRestart, ASavedDockWidthComesBackInTheMaximisedWindow)
{
    constexpr int kChosen = 540;
    constexpr int kSlack = 4;
    {
        test::WiredRun run(server);
        ASSERT_TRUE(run.started());
        TForm1* main = run.form1;
        main->showMaximized();
        ASSERT_TRUE(test::runEventsUntil([main] { return maximisedAcross(main); }, 20000));
        for (const char* name : kDockPanels)
            main->setPanelOpen(main->findChild<QWidget*>(QString::fromLatin1(name)), false);
        run.app.settings.schedulePanelWidth = kChosen;
        run.app.settings.reportsPanelWidth = kChosen;
        main->setPanelOpen(main->findChild<QWidget*>(QStringLiteral("paSchedule")), true);
        main->setPanelOpen(main->findChild<QWidget*>(QStringLiteral("paReports")), true);
        auto* dock = main->findChild<QDockWidget*>(QStringLiteral("dkPanels"));
        ASSERT_NE(dock, nullptr);
        ASSERT_TRUE(test::runEventsUntil([dock] { return std::abs(dock->width() - kChosen) <= kSlack; }, 10000))
            << "the first run's dock is " << dock->width() << " px";
    }
    test::WiredRun run(server);
    ASSERT_TRUE(run.started());
    TForm1* main = run.form1;
    auto* dock = main->findChild<QDockWidget*>(QStringLiteral("dkPanels"));
    ASSERT_NE(dock, nullptr);
    for (const char* name : {"paSchedule", "paReports"})
        EXPECT_TRUE(main->isPanelOpen(main->findChild<QWidget*>(QString::fromLatin1(name)))) << name;
    EXPECT_TRUE(test::runEventsUntil([main] { return maximisedAcross(main); }, 20000))
        << "state " << int(main->windowState()) << ", frame " << where(main->frameGeometry()).toStdString();
    test::runEventsUntil([dock] { return std::abs(dock->width() - kChosen) <= kSlack; }, 10000);
    EXPECT_NEAR(dock->width(), kChosen, kSlack) << "window " << main->width() << " px on " << where(area()).toStdString();
    EXPECT_GE(main->centralWidget()->width(), main->width() * 3 / 5)
        << "the map beside a dock of " << dock->width() << " px";
}

// The main window on a 1366 x 768 laptop under a window manager (a real X
// server), maximised with every dock panel and the player bar open:
// "Применить" in the options, a switch to English and back, and a restart
// keep it maximised with its frame, the status bar and the player bar on the
// screen, and the docks above the status bar.

QRect onScreen(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// What is wrong with the main window's place: empty when it is maximised,
// its frame inside the available area, and the status bar, the player bar
// and the docks inside the frame with the docks above the status bar.
QStringList misplaced(TForm1* main)
{
    const QRect area = main->screen()->availableGeometry();
    QStringList out;
    if (!main->isMaximized())
        out << QStringLiteral("not maximised (state %1, frame %2)")
                   .arg(int(main->windowState()))
                   .arg(where(main->frameGeometry()));
    // A maximised frame can still be read with the borders and the bottom
    // handle it had before (Qt refreshes the frame's margins late): those few
    // pixels past the area are not the window outgrowing the screen.
    if (!area.adjusted(-8, -8, 8, 8).contains(main->frameGeometry()))
        out << QStringLiteral("frame %1 outside %2").arg(where(main->frameGeometry()), where(area));
    // Filling the area: the window manager has given it the maximised size.
    if (main->frameGeometry().height() < area.height() - 8 || main->frameGeometry().width() < area.width() - 8)
        out << QStringLiteral("frame %1 does not fill %2").arg(where(main->frameGeometry()), where(area));
    const QRect status = onScreen(main->statusBar());
    if (!main->statusBar()->isVisible() || !area.contains(status))
        out << QStringLiteral("status bar at %1").arg(where(status));
    if (auto* player = main->findChild<QWidget*>(QStringLiteral("paPlayer")); player && player->isVisible())
        if (!area.contains(onScreen(player)) || onScreen(player).bottom() >= status.top())
            out << QStringLiteral("player bar at %1, status bar at %2").arg(where(onScreen(player)), where(status));
    if (auto* dock = main->findChild<QDockWidget*>(QStringLiteral("dkPanels")); dock && dock->isVisible())
        if (onScreen(dock).bottom() >= status.top())
            out << QStringLiteral("docks at %1 over the status bar at %2").arg(where(onScreen(dock)), where(status));
    return out;
}

// Waits for the window manager to give the window its place, then lets a
// wrong growth have its chance before the place is read.
QStringList misplacedAfterSettling(TForm1* main)
{
    test::runEventsUntil([main] { return misplaced(main).isEmpty(); }, 20000);
    test::runEventsFor(1500);
    return misplaced(main);
}

// The options dialog opened from the menu, its language set to `language`
// and "Применить" clicked.
void applyOptions(TfmOptions* options, TForm1* main, int language)
{
    QTimer::singleShot(300, options, [options, language] {
        options->cbLanguage->setCurrentIndex(language);
        options->btAppGoogleClick();
        if (options->isVisible())
            options->reject();
    });
    main->PrMenuMenuItems0Click();
}

class MainWindowFit : public test::ProgramDatabaseTest {
protected:
    MainWindowFit() : ProgramDatabaseTest(QStringLiteral("winfit")) {}
};

TEST(MainWindowFitUnderX, Laptop1366x768WithOpenbox)
{
    test::runAgainUnderXvfb(QStringLiteral("MainWindowFit.*"), 1, 300000, QSize(1366, 768));
}

TEST_F(MainWindowFit, StaysMaximisedOnTheScreenThroughTheOptionsTheLanguageAndARestart)
{
    if (!qEnvironmentVariableIsSet(test::kExpectPlatform))
        GTEST_SKIP() << "needs an X server and a window manager (run by MainWindowFitUnderX.*)";
    ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));
    // As the program's entry does.
    ScreenKeeper::install();
    test::WindowManager wm;
    ASSERT_TRUE(wm.start()) << wm.error();
    // As the program's entry does: english.lng in the data root.
    Language::instance().start();
    {
        test::WiredRun run(server);
        ASSERT_TRUE(run.started());
        TForm1* main = run.form1;
        // As the start-up does: the panels open, then the window is placed.
        // (Opening a dock panel in a window already maximised still drops
        // the maximised state under openbox, the frame filling the screen.)
        for (const char* name : kDockPanels) {
            QWidget* panel = main->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(panel, nullptr) << name;
            main->setPanelOpen(panel, true);
        }
        main->showPlayerBar(true);
        // The panels' layout can still settle after the window is maximised
        // and take the state back (see above): the start is maximised again
        // until it holds, so that what follows starts from a maximised frame.
        for (int attempt = 0; attempt < 3; ++attempt) {
            main->showMaximized();
            test::runEventsUntil([main] { return main->isMaximized(); }, testCapMs(20000));
            test::runEventsFor(1500);
            if (main->isMaximized())
                break;
        }
        QStringList faults = misplacedAfterSettling(main);
        EXPECT_TRUE(faults.isEmpty()) << "every panel open: " << faults.join(u'\n').toStdString();

        TfmOptions* options = run.app.forms.fmOptions.data();
        ASSERT_NE(options, nullptr);
        const struct {
            const char* when;
            int language;
        } steps[] = {{"Применить", 0}, {"English", 1}, {"Russian again", 0}};
        for (const auto& step : steps) {
            applyOptions(options, main, step.language);
            ASSERT_EQ(run.app.settings.language, step.language) << step.when;
            faults = misplacedAfterSettling(main);
            EXPECT_TRUE(faults.isEmpty()) << step.when << ": " << faults.join(u'\n').toStdString();
        }
    }
    {
        test::WiredRun run(server);
        ASSERT_TRUE(run.started());
        // Every panel comes back open (the alarms' only while the alarms are on).
        for (const char* name : kDockPanels)
            if (qstrcmp(name, "paAlarm") != 0 || run.app.settings.useAlarms)
                EXPECT_TRUE(run.form1->isPanelOpen(run.form1->findChild<QWidget*>(QString::fromLatin1(name))))
                    << name;
        const QStringList faults = misplacedAfterSettling(run.form1);
        EXPECT_TRUE(faults.isEmpty()) << "after a restart: " << faults.join(u'\n').toStdString();
    }
}

// Starts this test program again with one screen of `width` x `height` and
// runs the inner tests there.
void runAt(int width, int height)
{
    QTemporaryFile config(QDir::tempPath() + QStringLiteral("/corvane-screen-XXXXXX.json"));
    ASSERT_TRUE(config.open());
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(width)
                     .arg(height)
                     .toUtf8());
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=") + config.fileName());
    env.insert(kChildScreen, QStringLiteral("%1x%2").arg(width).arg(height));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ScreenFitInside.*:ScreenFitRestart.*")});
    ASSERT_TRUE(child.waitForStarted(testCapMs(kHangCapMs)));
    ASSERT_TRUE(child.waitForFinished(testCapMs(600000)));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // Every test of the child ran and passed (none skipped, none failed).
    const QRegularExpressionMatch running = QRegularExpression(QStringLiteral("Running (\\d+) tests")).match(out);
    ASSERT_TRUE(running.hasMatch()) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] %1 tests").arg(running.captured(1)))) << out.toStdString();
}

TEST(ScreensPeopleHave, Laptop1366x768) { runAt(1366, 768); }
TEST(ScreensPeopleHave, Monitor1600x900) { runAt(1600, 900); }
TEST(ScreensPeopleHave, Monitor1600x1000) { runAt(1600, 1000); }

}  // namespace
}  // namespace corvane
