// The bookmarks panel offscreen: the two display boxes exclusive and held
// while the window state writes them, the labels switch, the pin and
// lock_paBookMarks, the quick search making its hit current, check all.
#include "geo/windows/bookmarks_panel.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Works the panel's controls from code and watches three things: the shared settings, the
// bookmarks behind the panel and the signals it sends. The panel keeps no separate copy of the
// checks; its buttons and view change the tree and cache that the tests then read. Signals are
// counted because one user action must cause one redraw or one save, even when it changes several
// boxes or nodes.
class BookmarksPanelTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the panel already exists over an empty tree, and
    // the rows reach it afterwards.
    BookmarksPanelTest()
    {
        settings.showAllBookmarks = true;
        settings.showSelectedBookmarks = false;
        auto add = [&](qint32 id, const char* group, const char* name) {
            BookmarkRow r;
            r.id = id;
            r.group = QString::fromUtf8(group);
            r.name = QString::fromUtf8(name);
            r.lon = 37;
            r.lat = 55;
            r.level = 12;
            rows.push_back(r);
        };
        add(1, "Склады", "Склад 1");
        add(2, "Склады|Север", "Ворота");
        add(3, "Прочее", "Москва");
        // Rows are added between the two rebuild calls, so the model the panel shows is told about
        // the change.
        bookmarks.model.beginRebuild();
        for (const BookmarkRow& r : rows)
            bookmarks.tree.addRow(r);
        bookmarks.model.endRebuild();
        // The cache follows the order of the rows: entries 0, 1 and 2 are the ids 1, 2 and 3.
        bookmarks.cache.rebuild(rows);
    }

    Settings settings;
    std::vector<BookmarkRow> rows;
    Bookmarks bookmarks;
    // Declared last because it is given the bookmarks and settings above; it is therefore built
    // after them and destroyed before them.
    BookmarksPanel panel{bookmarks, settings};
};

TEST_F(BookmarksPanelTest, TheDisplayBoxesAreExclusiveAndHeldWhileRestored)
{
    int redraws = 0;
    QObject::connect(&panel, &BookmarksPanel::redrawRequested, [&] { ++redraws; });
    // Ticking this box also clears the other, yet only one redraw is counted; the three changes up
    // to the check below give 3.
    panel.chPoint2->setChecked(true);
    EXPECT_FALSE(panel.chPoint->isChecked());
    EXPECT_FALSE(settings.showAllBookmarks);
    EXPECT_TRUE(settings.showSelectedBookmarks);
    panel.chPoint->setChecked(true);
    EXPECT_FALSE(panel.chPoint2->isChecked());
    EXPECT_TRUE(settings.showAllBookmarks);
    EXPECT_FALSE(settings.showSelectedBookmarks);
    // Both may end up unticked.
    panel.chPoint->setChecked(false);
    EXPECT_FALSE(settings.showAllBookmarks);
    EXPECT_FALSE(settings.showSelectedBookmarks);
    EXPECT_EQ(redraws, 3);

    // The window state writes both boxes from the settings: no echo.
    settings.showAllBookmarks = true;
    settings.showSelectedBookmarks = true;
    // Both boxes ticked is a state that clicking cannot reach. Without the hold, ticking the
    // second would clear the first and overwrite the settings being shown.
    panel.holdBookmarkBoxes(true);
    panel.chPoint->setChecked(true);
    panel.chPoint2->setChecked(true);
    panel.holdBookmarkBoxes(false);
    EXPECT_TRUE(panel.chPoint->isChecked());
    EXPECT_TRUE(panel.chPoint2->isChecked());
    EXPECT_TRUE(settings.showAllBookmarks);
    EXPECT_TRUE(settings.showSelectedBookmarks);
    EXPECT_EQ(redraws, 3);

    // Negated so that the box really changes; Qt sends no toggled signal when the state stays the
    // same.
    panel.chTitleBookMarks->setChecked(!settings.bookmarkLabels);
    EXPECT_EQ(settings.bookmarkLabels, panel.chTitleBookMarks->isChecked());
    EXPECT_EQ(redraws, 4);
}

TEST_F(BookmarksPanelTest, TheFirstEditingClickOnlyPinsThePanel)
{
    int pins = 0;
    QObject::connect(&panel, &BookmarksPanel::pinnedChanged, [&] { ++pins; });
    // The call both answers and acts: it returns false for this click but leaves the panel pinned,
    // so the next one returns true. The second call sends no further signal.
    EXPECT_FALSE(panel.lock_paBookMarks()) << "not pinned: only pinned";
    EXPECT_TRUE(panel.isPinned());
    EXPECT_TRUE(panel.lock_paBookMarks()) << "pinned: the edit goes on";
    EXPECT_EQ(pins, 1);
    panel.paBookMarksCaptionBtn->click();
    EXPECT_FALSE(panel.isPinned());
    EXPECT_EQ(pins, 2);
}

TEST_F(BookmarksPanelTest, ASearchHitBecomesCurrentAndTheJumpGoesThere)
{
    std::vector<int> jumps;
    QObject::connect(&panel, &BookmarksPanel::viewRequested, [&](double, double, int level) { jumps.push_back(level); });
    panel.btView->click();
    EXPECT_EQ(int(jumps.size()), 0) << "no current bookmark";
    // Upper case finds Ворота, which lies in a nested group, so the hit is made current below the
    // top level.
    panel.edSearch->setText(QStringLiteral("ВОР"));
    EXPECT_EQ(bookmarks.currentId, 2);
    EXPECT_EQ(bookmarks.model.nodeOf(panel.tvBookMarks->currentIndex()), bookmarks.tree.leafOf(2));
    panel.btView->click();
    ASSERT_EQ(int(jumps.size()), 1);
    EXPECT_EQ(jumps.at(0), 12);
    // A group hit makes no bookmark current.
    panel.edSearch->setText(QStringLiteral("Прочее"));
    // The id falls back from 2 to -1, so a jump cannot go to the bookmark found earlier.
    EXPECT_EQ(bookmarks.currentId, -1);
    // An empty text leaves everything.
    panel.edSearch->setText(QString());
    EXPECT_EQ(bookmarks.currentId, -1);
}

TEST_F(BookmarksPanelTest, CheckAllButtonsReachEveryNodeAndAskForASave)
{
    int saves = 0;
    QObject::connect(&panel, &BookmarksPanel::checksChanged, [&] { ++saves; });
    panel.btSelectAll->click();
    // Runs over all nodes, groups included, while the cache loop covers bookmarks only.
    for (int n = 0; n < bookmarks.tree.size(); ++n)
        EXPECT_TRUE(bookmarks.tree.node(n).data.checked);
    for (const recc& e : bookmarks.cache.entries())
        EXPECT_TRUE(e.checked);
    panel.btInverse->click();
    for (const recc& e : bookmarks.cache.entries())
        EXPECT_FALSE(e.checked);
    EXPECT_EQ(saves, 2);
    // A box ticked in the view: its subtree, its cache entries, a save.
    const QModelIndex stores = bookmarks.model.index(0, 0);
    // Only the model is touched; the panel reacts by walking the subtree. The nested Ворота is
    // ticked too, Москва in the other group is not, and the whole walk asks for a single save.
    ASSERT_TRUE(bookmarks.model.setData(stores, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(saves, 3);
    EXPECT_TRUE(bookmarks.cache.entries()[0].checked);
    EXPECT_TRUE(bookmarks.cache.entries()[1].checked);
    EXPECT_FALSE(bookmarks.cache.entries()[2].checked);
}

}  // namespace
}  // namespace corvane
