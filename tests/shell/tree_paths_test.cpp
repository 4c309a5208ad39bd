/*
 * Checks both directions between a tree node and its path of captions. One fixture tree with
 * repeated captions serves both tests: the first looks nodes up by path, the second builds paths
 * from nodes and feeds them back into the lookup.
 */
#include "shell/tree_paths.h"
#include "tests/shell/qt_print.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// The tree owns its items and deletes them; the pointers only name them for the comparisons.
class TreePathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Группа 1 > {Авто 5 > {Водитель}, Авто 6}; Группа 2 > {Авто 5}; Группа 1 (second)
        group1 = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Группа 1")});
        car5 = new QTreeWidgetItem(group1, QStringList{QStringLiteral("Авто 5")});
        driver = new QTreeWidgetItem(car5, QStringList{QStringLiteral("Водитель")});
        car6 = new QTreeWidgetItem(group1, QStringList{QStringLiteral("Авто 6")});
        group2 = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Группа 2")});
        car5b = new QTreeWidgetItem(group2, QStringList{QStringLiteral("Авто 5")});
        group1b = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Группа 1")});
        // This caption exists only under the second "Группа 1", which shows that a lookup settles
        // on the first match and does not try later ones.
        new QTreeWidgetItem(group1b, QStringList{QStringLiteral("Авто 9")});
    }
    QTreeWidget tree;
    QTreeWidgetItem *group1, *car5, *driver, *car6, *group2, *car5b, *group1b;
};

TEST_F(TreePathsTest, FindsNodesByCaptionPath)
{
    const QChar bar(u'|');
    // A trailing separator is not ignored: it adds an empty last part that matches no child.
    const std::pair<QString, QTreeWidgetItem*> cases[] = {
        {QStringLiteral("Группа 1"), group1},  // the first of equal captions
        {QStringLiteral("Группа 1|Авто 5"), car5},
        {QStringLiteral("Группа 1|Авто 5|Водитель"), driver},
        {QStringLiteral("Группа 1|Авто 6"), car6},
        {QStringLiteral("Группа 2|Авто 5"), car5b},
        {QStringLiteral("Группа 1|Авто 9"), nullptr},  // only under the second "Группа 1"
        {QStringLiteral("Группа 1|Нет|Водитель"), nullptr},  // missing middle part
        {QStringLiteral("группа 1"), nullptr},  // letter case counts
        {QStringLiteral("Группа 1|Авто 6|Водитель"), nullptr},  // a leaf has no children
        {QStringLiteral("Группа 1|"), nullptr},
        {QString(), nullptr},
    };
    for (const auto& [path, node] : cases)
        EXPECT_EQ(GetNodeInPath(path, bar, &tree), node) << path.toStdString();

    EXPECT_EQ(GetNodeInPath(QStringLiteral("Группа 1/Авто 5"), QChar(u'/'), &tree), car5);
    // A null separator finds nothing, even for a path of one part.
    EXPECT_EQ(GetNodeInPath(QStringLiteral("Группа 1"), QChar(0), &tree), nullptr);
    EXPECT_EQ(GetNodeInPath(QStringLiteral("Группа 1"), bar, nullptr), nullptr);
    QTreeWidget empty;
    EXPECT_EQ(GetNodeInPath(QStringLiteral("Группа 1"), bar, &empty), nullptr);
}

TEST_F(TreePathsTest, PathToNodeAndBack)
{
    EXPECT_EQ(GetPathToNode(group2, u'|'), QStringLiteral("Группа 2"));
    EXPECT_EQ(GetPathToNode(driver, u'|'), QStringLiteral("Группа 1|Авто 5|Водитель"));
    EXPECT_EQ(GetPathToNode(car5b, u'\\'), QStringLiteral("Группа 2\\Авто 5"));
    EXPECT_EQ(GetPathToNode(nullptr, u'|'), QString());
    // group1b is left out because its path is also "Группа 1", which leads back to group1. Only
    // nodes that come first among equal siblings survive the round trip.
    for (QTreeWidgetItem* node : {group1, car5, driver, car6, group2, car5b})
        EXPECT_EQ(GetNodeInPath(GetPathToNode(node, u'|'), u'|', &tree), node);
}

}  // namespace
}  // namespace corvane
