// Groups of primitives in their tables: adding, renaming (refused exactly
// when another group has the name), deleting with the group's rows only,
// saving the editor's primitives (duplicates kept for the editor, the
// overwrite box) and loading a group.
#include "geo/primitive_groups.h"
#include "tests/support/schema_fixture.h"

#include <QSqlQuery>
#include <QVariant>

namespace corvane {
namespace CORVANE_TU {

// Exercises adding, renaming, deleting, saving and loading groups against a test database. named()
// builds the sample primitives, and the fixture reads results back either as plain SQL values
// through count() or as labels through comments(), which goes through loadGroup. The tests add a
// group first, because the id that addGroup hands back is what the later save, rename, load and
// delete calls take.
Primitive named(const QString& comment, int vertices = 2)
{
    Primitive p;
    p.object_type = 2;
    p.comment = comment;
    p.contour = {1, 2, 3, 4};
    p.contour_width = 10;
    p.m1 = 14;
    p.m2 = 24;
    // The step of 0.125 is exact in binary, so coordinates can be compared after a round trip:
    // vertex 4 has lon 37.5 + 4 * 0.125 = 38.0.
    for (int i = 0; i < vertices; ++i)
        p.vertices.push_back({37.5 + i * 0.125, 55.75});
    return p;
}

class GroupsDb : public test::SchemaDatabaseTest {
protected:
    // Gives the first column of the first row, so it reads a single flag as well as a COUNT(*).
    // The query must yield a row.
    qint64 count(const QString& sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql));
        q.next();
        return q.value(0).toLongLong();
    }
    // Labels come in the order loadGroup returns them, so comparing the list checks order as well
    // as content.
    QStringList comments(qint64 group)
    {
        std::vector<Primitive> list;
        EXPECT_TRUE(loadGroup(db(), group, list));
        QStringList out;
        for (const Primitive& p : list)
            out << p.comment;
        return out;
    }
};

TEST_F(GroupsDb, RenamingIsRefusedOnlyForAnotherGroupsExactName)
{
    qint64 a = 0, b = 0;
    ASSERT_TRUE(addGroup(db(), QStringLiteral("A"), &a));
    ASSERT_TRUE(addGroup(db(), QStringLiteral("B"), &b));
    ASSERT_TRUE(addGroup(db(), QStringLiteral("B")));  // a name may be given twice
    bool refused = false;
    EXPECT_FALSE(renameGroup(db(), a, QStringLiteral("B"), &refused));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(renameGroup(db(), a, QStringLiteral("b"), &refused)) << "another case is another name";
    // The variable still held true from the refused call, so this shows that a successful rename
    // clears it.
    EXPECT_FALSE(refused);
    EXPECT_TRUE(renameGroup(db(), a, QStringLiteral("b"), &refused)) << "its own name";
    EXPECT_FALSE(renameGroup(db(), b, QStringLiteral("B"), &refused)) << "the third group is also B";
    EXPECT_TRUE(refused);
    std::vector<PrimitiveGroupRow> rows;
    ASSERT_TRUE(readGroups(db(), rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, QStringLiteral("b"));
    EXPECT_TRUE(rows[0].active) << "new groups are active";
}

TEST_F(GroupsDb, DeletingAGroupRemovesItsRowsOnly)
{
    qint64 a = 0, b = 0;
    ASSERT_TRUE(addGroup(db(), QStringLiteral("A"), &a));
    ASSERT_TRUE(addGroup(db(), QStringLiteral("B"), &b));
    ASSERT_TRUE(saveIntoGroup(db(), a, {named("1", 3), named("2", 2)}, false).ok);
    ASSERT_TRUE(saveIntoGroup(db(), b, {named("3", 4)}, false).ok);
    ASSERT_TRUE(deleteGroup(db(), a));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sobj_groups")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM primitives")), 1);
    // A had 3 + 2 vertex rows and B has 4; a remainder of 4 means that A's vertices went with its
    // primitives.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sobj_coords")), 4);
    EXPECT_EQ(comments(b), QStringList{"3"});
}

TEST_F(GroupsDb, SavingKeepsWhatTheGroupAlreadyHasAndTheOverwriteBoxReplacesIt)
{
    qint64 g = 0;
    ASSERT_TRUE(addGroup(db(), QStringLiteral("A"), &g));
    // New groups start active, so the flag is switched off first; the 1 read after the save can
    // then only come from the save.
    ASSERT_TRUE(setGroupActive(db(), g, false));
    // Two new lines with the default label: one is saved, one kept.
    SaveReport r = saveIntoGroup(db(), g, {named("Дорога"), named("Дорога", 3)}, false);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.saved, 1);
    ASSERT_EQ(r.kept.size(), 1u);
    // Three vertices identify the second primitive: the earlier one in the list is saved and the
    // later duplicate is handed back.
    EXPECT_EQ(r.kept[0].vertices.size(), 3u);
    EXPECT_EQ(count(QStringLiteral("SELECT active FROM sobj_groups")), 1) << "saving activates";
    // A case change is another comment.
    r = saveIntoGroup(db(), g, {named("дорога")}, false);
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(comments(g), (QStringList{QStringLiteral("Дорога"), QStringLiteral("дорога")}));
    // Overwrite: exactly the editor's primitives.
    r = saveIntoGroup(db(), g, {named("X", 2), named("Y", 5)}, true);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.kept.empty());
    EXPECT_EQ(comments(g), (QStringList{"X", "Y"}));
    // X has 2 vertices and Y has 5. The two replaced primitives had 2 each, so rows left behind
    // would make it 11.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sobj_coords")), 7);
    std::vector<Primitive> loaded;
    ASSERT_TRUE(loadGroup(db(), g, loaded));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].vertices.size(), 5u);
    EXPECT_DOUBLE_EQ(loaded[1].vertices[4].lon, 38.0);
    EXPECT_EQ(loaded[1].contour, (PrimitiveColour{1, 2, 3, 4}));
    EXPECT_EQ(loaded[1].contour_width, 10);
}

TEST_F(GroupsDb, AFailingSaveKeepsWhatWasNotSaved)
{
    qint64 g = 0;
    ASSERT_TRUE(addGroup(db(), QStringLiteral("A"), &g));
    QSqlQuery q(db());
    // Without the vertex table a save cannot complete. Both primitives must then come back in
    // kept, since the caller would otherwise lose them.
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE sobj_coords")));
    const SaveReport r = saveIntoGroup(db(), g, {named("1"), named("2")}, false);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.saved, 0);
    EXPECT_EQ(r.kept.size(), 2u);
}

}  // namespace
}  // namespace corvane
