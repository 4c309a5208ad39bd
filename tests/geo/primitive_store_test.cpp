// The stored layer: only the primitives of active groups, each with its
// vertices in id order, read with one statement; values out of range held
// at the ends of their fields.
#include "geo/primitive_store.h"
#include "tests/support/schema_fixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {
namespace CORVANE_TU {

// Fills the group, primitive and vertex tables with plain SQL and checks what the stored layer
// makes of them. The helpers return the new row's id, which links a primitive to its group and a
// vertex to its primitive, so rows are inserted in that order. Reading is tested through
// StoredPrimitives, which also fills the hover list and clears its reload flag, and through
// readStoredPrimitives, which reports success and an error text.
class PrimitiveStoreTest : public test::SchemaDatabaseTest {
protected:
    // Values are bound in the order of the question marks. The returned id has a meaning only
    // after an INSERT into a table that numbers its rows; the DROP below ignores it.
    qint64 exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
        return q.lastInsertId().toLongLong();
    }
    qint64 group(const QString& name, bool active)
    {
        return exec(QStringLiteral("INSERT INTO sobj_groups (name, active) VALUES (?, ?)"), {name, active ? 1 : 0});
    }
    // The colour parts are the distinct numbers 1 to 8, so a swapped column shows up in the
    // comparison. The bound order is comment, width, hatch, type, group, which differs from the
    // parameter order.
    qint64 primitive(qint64 groupId, const QString& comment, int type, int hatch = 53, int width = 3)
    {
        return exec(QStringLiteral("INSERT INTO primitives (comment, ccolr, ccolg, ccolb, ccola, pcolr, pcolg, "
                                   "pcolb, pcola, contour_width, contour_dash, paint_hatch, m1, m2, object_type, "
                                   "font_size, code, id_group) VALUES (?, 1, 2, 3, 4, 5, 6, 7, 8, ?, 1, ?, 10, 18, "
                                   "?, 12, 47, ?)"),
                    {comment, width, hatch, type, groupId});
    }
    void vertex(qint64 id, double lon, double lat)
    {
        exec(QStringLiteral("INSERT INTO sobj_coords (id_obj, lon, lat) VALUES (?, ?, ?)"), {id, lon, lat});
    }
    // The server counts the statements this session sends, and reading the counter is itself one
    // of them. Column 0 holds the variable's name and column 1 its value.
    qint64 questions()
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")));
        EXPECT_TRUE(q.next());
        return q.value(1).toLongLong();
    }
};

TEST_F(PrimitiveStoreTest, OnlyActiveGroupsLoadWithVerticesInIdOrderInOneStatement)
{
    const qint64 on = group(QStringLiteral("A"), true);
    const qint64 off = group(QStringLiteral("B"), false);
    const qint64 road = primitive(on, QStringLiteral("road"), 2);
    const qint64 hidden = primitive(off, QStringLiteral("hidden"), 2);
    const qint64 lake = primitive(on, QStringLiteral("lake"), 3);
    const qint64 bare = primitive(on, QStringLiteral("bare"), 3);
    // Vertices of different primitives are inserted interleaved, and the road's longitudes go
    // 30.0, 30.25, 30.125. Neither grouping by arrival nor sorting by coordinate would give the
    // expected result.
    vertex(lake, 30.5, 50.5);
    vertex(road, 30.0, 50.0);
    vertex(hidden, 1, 1);
    vertex(road, 30.25, 50.25);
    vertex(lake, 30.75, 50.5);
    vertex(road, 30.125, 50.375);
    vertex(lake, 30.75, 50.75);
    (void)bare;

    // The statement count of two status reads alone.
    const qint64 base0 = questions();
    // Say the two readings are 10 and 11, so base is 1. Then before is 12, the load is statement
    // 13 and the last reading is 14: 14 - 12 - 1 = 1.
    const qint64 base = questions() - base0;
    StoredPrimitives stored;
    const qint64 before = questions();
    stored.read_grObjects(db());
    const qint64 used = questions() - before - base;
    EXPECT_EQ(used, 1) << "one statement";

    EXPECT_FALSE(stored.grObjectsReload);
    ASSERT_EQ(stored.grObjects.size(), 3u);
    const Primitive& r = stored.grObjects[0];
    EXPECT_EQ(r.comment, QStringLiteral("road"));
    ASSERT_EQ(r.vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(r.vertices[0].lon, 30.0);
    EXPECT_DOUBLE_EQ(r.vertices[1].lon, 30.25);
    EXPECT_DOUBLE_EQ(r.vertices[2].lon, 30.125);
    EXPECT_DOUBLE_EQ(r.vertices[2].lat, 50.375);
    EXPECT_EQ(r.contour, (PrimitiveColour{1, 2, 3, 4}));
    EXPECT_EQ(r.fill, (PrimitiveColour{5, 6, 7, 8}));
    EXPECT_EQ(r.contour_width, 3);
    EXPECT_EQ(r.contour_dash, 1);
    EXPECT_EQ(r.m1, 10);
    EXPECT_EQ(r.m2, 18);
    EXPECT_EQ(r.object_type, 2);
    EXPECT_EQ(r.font_size, 12);
    EXPECT_EQ(r.code, 47);
    EXPECT_EQ(stored.grObjects[1].comment, QStringLiteral("lake"));
    EXPECT_EQ(stored.grObjects[1].vertices.size(), 3u);
    EXPECT_EQ(stored.grObjects[2].comment, QStringLiteral("bare"));
    EXPECT_TRUE(stored.grObjects[2].vertices.empty()) << "a primitive without vertices keeps none";

    // The hints see the same list.
    ASSERT_EQ(stored.hover.size(), 3u);
    EXPECT_EQ(stored.hover[1].comment, QStringLiteral("lake"));
    EXPECT_EQ(stored.hover[1].object_type, 3);
    EXPECT_EQ(stored.hover[1].lonLat.size(), 3u);
}

TEST_F(PrimitiveStoreTest, ValuesOutOfRangeAreHeldAtTheEndsOfTheirFields)
{
    const qint64 g = group(QStringLiteral("A"), true);
    // Wrapped into 8 and 16 bits, 300 would turn into hatch 44 and 100000 into width 34464; both
    // must stop at the top of their field instead.
    primitive(g, QStringLiteral("odd"), 3, 300, 100000);
    primitive(g, QStringLiteral("neg"), 3, -4, -1);
    std::vector<Primitive> list;
    ASSERT_TRUE(readStoredPrimitives(db(), list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].paint_hatch, 255) << "no fill rather than a wrapped value";
    EXPECT_EQ(list[0].contour_width, 65535);
    EXPECT_EQ(list[1].paint_hatch, 0);
    EXPECT_EQ(list[1].contour_width, 0);
}

TEST_F(PrimitiveStoreTest, AFailingQueryLeavesTheLayerEmpty)
{
    const qint64 g = group(QStringLiteral("A"), true);
    primitive(g, QStringLiteral("x"), 2);
    StoredPrimitives stored;
    // A good read comes first, so the empty lists after the failing one show that old contents are
    // dropped.
    stored.read_grObjects(db());
    ASSERT_EQ(stored.grObjects.size(), 1u);
    exec(QStringLiteral("DROP TABLE sobj_coords"));
    stored.grObjectsReload = true;
    stored.read_grObjects(db());
    EXPECT_TRUE(stored.grObjects.empty());
    EXPECT_TRUE(stored.hover.empty());
    // The flag is cleared by a failed read as well, so it does not ask for another read by itself.
    EXPECT_FALSE(stored.grObjectsReload);
    QString error;
    std::vector<Primitive> list;
    EXPECT_FALSE(readStoredPrimitives(db(), list, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace corvane
