// The laid routes on the table: the tree built from the rows (groups by
// path, the undefined group written back, a faulty points text read up to
// its fault with one line), saving the route being laid, groups, renames,
// deletes by id, copy and paste, moves, check states.
#include "geo/laid_routes.h"
#include "geo/route_state_store.h"
#include "shell/daycount.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QSqlError>
#include <QSqlQuery>

namespace corvane {
namespace CORVANE_TU {

using Result = LaidRoutes::Result;

class LaidRoutesDb : public test::SchemaDatabaseTest {
protected:
    // Writes a row straight into the table, past LaidRoutes, and returns its id. An empty name
    // makes a group row, any other a route; the date and time are fixed, so tests can look for
    // them after a load or a paste.
    qint64 insertRow(const QString& group, const QString& name, const QByteArray& points = QByteArray(),
                     double len = 1, qint32 colour = 255, bool checked = false)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO laidroutes (l_group, l_name, l_date, l_time, l_len, l_color, l_route, "
                                 "checked) VALUES (?, ?, '2026-12-01', '10:20:30', ?, ?, ?, ?)"));
        q.addBindValue(group);
        q.addBindValue(name);
        q.addBindValue(len);
        q.addBindValue(colour);
        // A null QByteArray would be bound as SQL NULL; QByteArray("") is empty but not null, so
        // the column gets an empty value.
        q.addBindValue(points.isEmpty() ? QByteArray("") : points);
        q.addBindValue(checked ? 1 : 0);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }
    // Gives the first column of the result as text. The tests use it to see what reached the
    // table, apart from what the tree in memory shows.
    QStringList column(const QString& sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Finds a direct child by caption; parent -1 is the top level. The same -1 is the answer when
    // nothing matches, so in a nested call a missing outer group turns into a search of the top
    // level.
    int child(int parent, const QString& text) const
    {
        for (int n : routes.tree.children(parent))
            if (routes.tree.node(n).text == text)
                return n;
        return -1;
    }
    QStringList captions(int parent) const
    {
        QStringList out;
        for (int n : routes.tree.children(parent))
            out << routes.tree.node(n).text;
        return out;
    }
    // Reads the table into the tree anew. Node numbers are looked up again after it rather than
    // kept. A failed ASSERT leaves only this helper, not the test that called it.
    void build()
    {
        QStringList faults;
        ASSERT_TRUE(routes.refresh_tvLaidRoutes(db(), &faults));
        lastFaults = faults;
    }
    static QByteArray points(std::vector<LonLatPoint> p) { return routePointsText(p); }

    LaidRouteDraft draft;
    LaidRoutes routes{draft};
    QStringList lastFaults;
    // Day and time are summed into one double; the save test expects it back as 2026-12-13 and
    // 06:00:00.
    const double now = EncodeDate(2026, 12, 13) + EncodeTime(6, 0, 0, 0);
};

TEST_F(LaidRoutesDb, TreeByPathsUndefinedGroupWrittenBackAndAFaultyBlobLogsOneLine)
{
    insertRow(QStringLiteral("a"), QString());
    // No group rows exist for a|b or a|b|c, so the tree has to make both from this route's path.
    const qint64 r1 = insertRow(QStringLiteral("a|b|c"), QStringLiteral("r1"), points({{37.6, 55.7}, {37.7, 55.8}}),
                                12.5, 0x400000, true);
    const qint64 lost = insertRow(QString(), QStringLiteral("lost"), points({{30, 50}, {31, 51}}));
    const qint64 bad = insertRow(QStringLiteral("a"), QStringLiteral("bad"), QByteArray("3\r\nabc\r\n"));
    const qint64 zero = insertRow(QStringLiteral("a"), QStringLiteral("standing"), points({{30, 50}, {30, 50}}), 0);
    build();
    const QString undefined = QStringLiteral("Неопределенная группа!");
    EXPECT_EQ(captions(-1), (QStringList{QStringLiteral("a"), undefined}));
    const int a = child(-1, QStringLiteral("a"));
    const int c = child(child(a, QStringLiteral("b")), QStringLiteral("c"));
    // Checked before use, since -1 would stand for the top level in the parent comparison below.
    ASSERT_GE(c, 0);
    const int n1 = routes.nodeOf(qint32(r1));
    EXPECT_EQ(routes.tree.node(n1).parent, c);
    const ArtLaidRoute& d = routes.route(n1);
    EXPECT_EQ(d.name, QStringLiteral("r1"));
    EXPECT_EQ(d.color, 0x400000);
    EXPECT_DOUBLE_EQ(d.length, 12.5);
    EXPECT_DOUBLE_EQ(d.date, EncodeDate(2026, 12, 1));
    EXPECT_NEAR(d.time, EncodeTime(10, 20, 30, 0), 1e-9);
    EXPECT_EQ(d.points, (std::vector<LonLatPoint>{{37.6, 55.7}, {37.7, 55.8}}));
    EXPECT_TRUE(routes.isChecked(n1));
    // The groups a path makes take the row's check.
    EXPECT_TRUE(routes.isChecked(c));
    // The row came in with an empty group; the build itself has to store the new name, so the
    // table is asked and not the tree.
    EXPECT_EQ(column(QStringLiteral("SELECT l_group FROM laidroutes WHERE id=%1").arg(lost)), QStringList{undefined});
    // The faulty blob: a route without points and one line.
    const int nb = routes.nodeOf(qint32(bad));
    ASSERT_GE(nb, 0);
    EXPECT_TRUE(routes.route(nb).points.empty());
    // Only the broken text may be reported. The group row's empty text is read as no points
    // without a fault.
    ASSERT_EQ(lastFaults.size(), 1);
    EXPECT_TRUE(lastFaults[0].contains(QStringLiteral("bad")));
    // A named route of length 0 stays a route.
    EXPECT_TRUE(routes.isRoute(routes.nodeOf(qint32(zero))));
    // A group row makes no route node.
    EXPECT_FALSE(routes.isRoute(a));
}

TEST_F(LaidRoutesDb, CheckingAGroupChecksItsBranchAndTheStatesAreSaved)
{
    const qint64 r1 = insertRow(QStringLiteral("a|b"), QStringLiteral("r1"), points({{1, 2}, {3, 4}}));
    const qint64 r2 = insertRow(QStringLiteral("c"), QStringLiteral("r2"), points({{1, 2}, {3, 4}}), 1, 0, true);
    build();
    routes.checkClicked(child(-1, QStringLiteral("a")), true);
    EXPECT_TRUE(routes.isChecked(routes.nodeOf(qint32(r1))));
    // r1 was ticked by the click and r2 came ticked from its row, so inverting clears both.
    routes.checkAll(BookmarkTree::CheckAll::Invert);
    EXPECT_FALSE(routes.isChecked(routes.nodeOf(qint32(r1))));
    EXPECT_FALSE(routes.isChecked(routes.nodeOf(qint32(r2))));
    routes.checkClicked(routes.nodeOf(qint32(r2)), true);
    ASSERT_TRUE(saveRouteChecks(db(), routes.checkStates()));
    EXPECT_EQ(column(QStringLiteral("SELECT checked FROM laidroutes ORDER BY id")), (QStringList{"0", "1"}));
}

TEST_F(LaidRoutesDb, TheStateStoreWritesTheLastStatesAskedWhileTheTableWasHeld)
{
    const qint64 r1 = insertRow(QStringLiteral("a"), QStringLiteral("r1"), points({{1, 2}, {3, 4}}));
    const qint64 r2 = insertRow(QStringLiteral("a"), QStringLiteral("r2"), points({{1, 2}, {3, 4}}));
    build();
    FixedConnection connections(params());
    RouteStateStore store;
    store.setConnections(&connections);
    QList<bool> answers;
    // An answer is noted for each signal, so the list below shows whether both requests were
    // answered, also the one that was overtaken.
    QObject::connect(&store, &StateSaveStore::saved, &store, [&answers](bool ok, const QString&) { answers << ok; });
    {
        // The lock holds the table so that the second save is asked before the first can be
        // written. The braces end the lock object before the table is read again.
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES laidroutes WRITE"), 300);
        ASSERT_TRUE(lock.locked());
        routes.checkClicked(routes.nodeOf(qint32(r1)), true);
        store.save(routes);
        routes.checkClicked(routes.nodeOf(qint32(r1)), false);
        routes.checkClicked(routes.nodeOf(qint32(r2)), true);
        // The two sets differ on both rows: the first is 1, 0 and this one 0, 1, so the final
        // check tells which was written last.
        store.save(routes);
        EXPECT_TRUE(store.busy());
        ASSERT_TRUE(test::runEventsUntil([&store] { return !store.busy(); }));
    }
    EXPECT_EQ(answers, (QList<bool>{true, true}));
    EXPECT_EQ(column(QStringLiteral("SELECT checked FROM laidroutes ORDER BY id")), (QStringList{"0", "1"}));
}

TEST_F(LaidRoutesDb, SavingNeedsTwoPointsAndGoesUncheckedIntoTheSelectedRoutesGroup)
{
    const qint64 r1 = insertRow(QStringLiteral("g|h"), QStringLiteral("r1"), points({{1, 2}, {3, 4}}));
    build();
    const int sel = routes.nodeOf(qint32(r1));
    // A single point makes no line: the save is refused and the count below shows that no row was
    // written.
    EXPECT_EQ(routes.saveRoute(db(), sel, QStringLiteral("one"), 0xFF, 0, {{37, 55}}, now), Result::Nothing);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM laidroutes")), QStringList{"1"});

    const std::vector<LonLatPoint> three{{37.61789, 55.1}, {37.7, 55.2}, {37.8, 55.3}};
    routes.pickedColor = 0x123456;
    qint64 id = -1;
    // With a route selected the new one joins its group, g|h; id receives the new row's id, by
    // which the row and the node are found.
    ASSERT_EQ(routes.saveRoute(db(), sel, QStringLiteral("new"), routes.pickedColor, 4.25, three, now, &id),
              Result::Done);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT l_group, l_name, l_len, l_color, checked, l_route, l_date, l_time "
                                      "FROM laidroutes WHERE id=%1")
                           .arg(id)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("g|h"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("new"));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 4.25);
    EXPECT_EQ(q.value(3).toInt(), 0x123456);
    EXPECT_EQ(q.value(4).toInt(), 0);
    EXPECT_EQ(readRoutePoints(q.value(5).toByteArray()).points, three);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("2026-12-13"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("06:00:00"));
    // In place: the node under the group, unchecked, with its points.
    const int n = routes.nodeOf(qint32(id));
    // No build() has run since the save, so the node must have been added to the tree by saveRoute
    // itself.
    ASSERT_GE(n, 0);
    EXPECT_EQ(routes.tree.pathOf(routes.tree.node(n).parent), QStringLiteral("g|h"));
    EXPECT_FALSE(routes.isChecked(n));
    EXPECT_EQ(routes.route(n).points, three);
    // A group selected: into it; nothing selected: the undefined group.
    ASSERT_EQ(routes.saveRoute(db(), child(-1, QStringLiteral("g")), QStringLiteral("in g"), 1, 0, three, now, &id),
              Result::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT l_group FROM laidroutes WHERE id=%1").arg(id)), QStringList{"g"});
    ASSERT_EQ(routes.saveRoute(db(), -1, QStringLiteral("top"), 1, 0, three, now, &id), Result::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT l_group FROM laidroutes WHERE id=%1").arg(id)),
              QStringList{QStringLiteral("Неопределенная группа!")});
}

TEST_F(LaidRoutesDb, GroupsRefuseDuplicatesAndRenameOnlyTheirOwnPaths)
{
    // The names are near misses of a: ab shares its first letter and A differs only in case, so a
    // rename or delete by loose prefix or without regard to case would catch them.
    for (const char* g : {"a", "a|b", "ab", "A"})
        insertRow(QString::fromLatin1(g), QStringLiteral("r_") + QString::fromLatin1(g), points({{1, 2}, {3, 4}}));
    build();
    QString path;
    // Kind 1 adds beside the selected group and 2 adds inside it. Beside a, at the top level, ab
    // is already there.
    EXPECT_EQ(routes.addGroup(db(), child(-1, QStringLiteral("a")), 1, QStringLiteral("ab"), now, &path),
              Result::Duplicate);
    EXPECT_EQ(routes.addGroup(db(), -1, 1, QStringLiteral("x|y"), now), Result::Nothing);
    // A subgroup needs a selected group.
    EXPECT_EQ(routes.addGroup(db(), routes.nodeOf(1), 2, QStringLiteral("s"), now), Result::Nothing);
    ASSERT_EQ(routes.addGroup(db(), child(-1, QStringLiteral("a")), 2, QStringLiteral("s"), now, &path), Result::Done);
    EXPECT_EQ(path, QStringLiteral("a|s"));
    EXPECT_GE(routes.tree.groupAt(QStringLiteral("a|s")), 0);

    ASSERT_EQ(routes.renameGroup(db(), child(-1, QStringLiteral("a")), QStringLiteral("c")), Result::Done);
    // The last row is the group row that addGroup wrote for a|s; the rename moves it along with a
    // and a|b, and leaves ab and A.
    EXPECT_EQ(column(QStringLiteral("SELECT l_group FROM laidroutes ORDER BY id")),
              (QStringList{"c", "c|b", "ab", "A", "c|s"}));
    build();
    ASSERT_EQ(routes.deleteNode(db(), child(-1, QStringLiteral("c"))), Result::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT l_group FROM laidroutes ORDER BY id")), (QStringList{"ab", "A"}));
}

TEST_F(LaidRoutesDb, DeletingOneOfTwoSameNamedRoutesKeepsTheOtherAndALengthZeroRouteStaysARoute)
{
    // The two routes share group and name and differ only in id and points, so a delete by name
    // would take both.
    const qint64 x1 = insertRow(QStringLiteral("g"), QStringLiteral("x"), points({{1, 2}, {3, 4}}));
    const qint64 x2 = insertRow(QStringLiteral("g"), QStringLiteral("x"), points({{5, 6}, {7, 8}}));
    const qint64 z = insertRow(QStringLiteral("g"), QStringLiteral("z"), points({{1, 1}, {1, 1}}), 0);
    build();
    ASSERT_EQ(routes.deleteNode(db(), routes.nodeOf(qint32(x1))), Result::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM laidroutes ORDER BY id")),
              (QStringList{QString::number(x2), QString::number(z)}));
    build();
    // Edit, copy and paste keep the length-0 route a route with its points.
    ASSERT_EQ(routes.editRoute(db(), routes.nodeOf(qint32(z)), QStringLiteral("z2"), 7), Result::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(l_group, '/', l_name, '/', l_color) FROM laidroutes WHERE id=%1")
                         .arg(z)),
              QStringList{"g/z2/7"});
    ASSERT_EQ(routes.copyNode(db(), routes.nodeOf(qint32(z)), false), Result::Done);
    ASSERT_EQ(routes.paste(db(), routes.nodeOf(qint32(x2))), Result::Done);
    // z was the highest id before the paste, so id > z picks out the pasted row.
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(l_group, '/', l_name) FROM laidroutes WHERE id>%1").arg(z)),
              QStringList{"g/z2"});
    build();
    int pasted = -1;
    for (int n = 0; n < routes.tree.size(); ++n)
        if (routes.isRoute(n) && routes.route(n).id > z)
            pasted = n;
    ASSERT_GE(pasted, 0);
    // The points come from the table after the rebuild, so they have been through the stored text
    // and back.
    EXPECT_EQ(routes.route(pasted).points, (std::vector<LonLatPoint>{{1, 1}, {1, 1}}));
    ASSERT_EQ(routes.deleteNode(db(), pasted), Result::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM laidroutes")), QStringList{"2"});
}

TEST_F(LaidRoutesDb, CopyPasteKeepsTheShapeWithNewIdsAndTwoPastesGiveTwoUncheckedCopies)
{
    // Depths 0, 1, 2, 3, 1 under top: top|d1|d2|d3 and top|e1.
    insertRow(QStringLiteral("top"), QString());
    insertRow(QStringLiteral("top|d1"), QString());
    insertRow(QStringLiteral("top|d1|d2"), QString());
    // The only ticked row, in colour 9: the copies have to keep the colour and lose the tick.
    const qint64 r = insertRow(QStringLiteral("top|d1|d2"), QStringLiteral("deep"), points({{1, 2}, {3, 4}}), 2,
                               9, true);
    insertRow(QStringLiteral("top|e1"), QString());
    const qint64 other = insertRow(QStringLiteral("other"), QString());
    build();
    ASSERT_EQ(routes.copyNode(db(), child(-1, QStringLiteral("top")), false), Result::Done);
    QList<int> depths;
    for (const RouteClipEntry& e : routes.clipboard.entries)
        depths << e.depth;
    // Depths count from the copied node, parents before children; the drop from 3 back to 1 marks
    // where e1 joins top again.
    EXPECT_EQ(depths, (QList<int>{0, 1, 2, 3, 1}));
    ASSERT_EQ(routes.paste(db(), child(-1, QStringLiteral("other"))), Result::Done);
    ASSERT_EQ(routes.paste(db(), child(-1, QStringLiteral("other"))), Result::Done);
    // The row of other was inserted last, so ids above it are pastes: five rows each time. The
    // paths start at top, not other|top, because a group pasted on a top-level group lands beside
    // it.
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(l_group, '/', l_name, '/', checked, '/', l_color) FROM laidroutes "
                                    "WHERE id>%1 ORDER BY id")
                         .arg(other)),
              (QStringList{"top//0/0", "top|d1//0/0", "top|d1|d2//0/0", "top|d1|d2/deep/0/9", "top|e1//0/0",
                           "top//0/0", "top|d1//0/0", "top|d1|d2//0/0", "top|d1|d2/deep/0/9", "top|e1//0/0"}));
    // The copies keep the source's date and time; the id<> test leaves out the source, so two
    // pastes count 2.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM laidroutes WHERE l_name='deep' AND id<>%1 AND l_date="
                                    "'2026-12-01' AND l_time='10:20:30'")
                         .arg(r)),
              QStringList{"2"});
}

TEST_F(LaidRoutesDb, ADragKeepsTheIdAndADropIntoTheOwnBranchIsRefused)
{
    insertRow(QStringLiteral("a"), QString());
    insertRow(QStringLiteral("a|b"), QString());
    const qint64 r = insertRow(QStringLiteral("a|b"), QStringLiteral("r"), points({{1, 2}, {3, 4}}), 3, 5, true);
    insertRow(QStringLiteral("z"), QString());
    const qint64 inZ = insertRow(QStringLiteral("z|q"), QStringLiteral("q"), points({{1, 2}, {3, 4}}));
    build();
    const int a = child(-1, QStringLiteral("a"));
    const int b = child(a, QStringLiteral("b"));
    // b lies inside a; moving a there would cut the branch off from the tree, so nothing is done.
    EXPECT_EQ(routes.move(db(), a, b), Result::Nothing);
    // The route dropped on the route in z|q goes beside it, keeping its id.
    ASSERT_EQ(routes.move(db(), routes.nodeOf(qint32(r)), routes.nodeOf(qint32(inZ))), Result::Done);
    // Unlike a paste, a move keeps the tick: the same row now reads z|q, 1, colour 5, length 3.
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(l_group, '/', checked, '/', l_color, '/', l_len) FROM laidroutes "
                                    "WHERE id=%1")
                         .arg(r)),
              QStringList{"z|q/1/5/3"});
    // The route has left a|b, so only the group's own row keeps b in the tree after this.
    build();
    // A group dropped on z's node goes to the top level beside it.
    ASSERT_EQ(routes.move(db(), child(child(-1, QStringLiteral("a")), QStringLiteral("b")),
                          child(-1, QStringLiteral("z"))),
              Result::Done);
    // Rows keep their ids, so the order is that of insertion: a|b has become b, and the third row
    // is the route moved before to z|q.
    EXPECT_EQ(column(QStringLiteral("SELECT l_group FROM laidroutes ORDER BY id")),
              (QStringList{"a", "b", "z|q", "z", "z|q"}));
}

}  // namespace
}  // namespace corvane
