// The stored layer's reader: a read runs off the caller's thread, so a
// table held by another workstation leaves the caller free until it is
// freed; reloads asked while a read runs make one more read after it and
// one outcome; a connection that does not open is an error with its
// reason. The stored layer's first draw asks the reader instead of reading
// itself: it returns while the table is held and draws the rows once they
// come.
#include "geo/stored_primitives_reader.h"
#include "geo/primitive_groups.h"
#include "geo/primitive_layers.h"
#include "map/projection.h"
#include "shell/settings.h"
#include "tests/support/primitive_line.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QImage>
#include <QSqlQuery>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

// Counts the reads started (each takes the parameters once).
class CountedConnection final : public ConnectionSource {
public:
    explicit CountedConnection(ConnectionParams params) : params_(std::move(params)) {}
    ConnectionParams connection() override
    {
        ++taken;
        return params_;
    }
    int taken = 0;

private:
    ConnectionParams params_;
};

class StoredPrimitivesReaderTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        connections = std::make_unique<CountedConnection>(params());
        reader = std::make_unique<StoredPrimitivesReader>();
        reader->setConnections(connections.get());
        QObject::connect(reader.get(), &StoredPrimitivesReader::read, reader.get(),
                         [this](const StoredPrimitivesRead& r) { outcomes.push_back(r); });
    }
    void TearDown() override
    {
        reader.reset();
        SchemaDatabaseTest::TearDown();
    }
    void settle() { ASSERT_TRUE(test::runEventsUntil([this] { return !reader->reading(); })); }

    std::unique_ptr<CountedConnection> connections;
    std::unique_ptr<StoredPrimitivesReader> reader;
    std::vector<StoredPrimitivesRead> outcomes;
};

TEST_F(StoredPrimitivesReaderTest, AHeldTableLeavesTheCallerFreeAndReloadsAskedMeanwhileMakeOneMoreRead)
{
    qint64 city = 0;
    ASSERT_TRUE(addGroup(db(), QStringLiteral("Город"), &city));
    ASSERT_TRUE(saveIntoGroup(db(), city, {test::primitiveLine(QStringLiteral("Дорога"))}, false).ok);
    {
        test::TableLock held(params(), QStringLiteral("LOCK TABLES primitives WRITE"));
        ASSERT_TRUE(held.locked());
        ASSERT_TRUE(reader->reload());
        EXPECT_TRUE(held.held()) << "the reload came back at once";
        EXPECT_TRUE(reader->reading());
        test::runEventsFor(200);
        EXPECT_TRUE(outcomes.empty()) << "nothing while the table is held";
        ASSERT_TRUE(reader->reload());
        ASSERT_TRUE(reader->reload());
    }
    settle();
    EXPECT_EQ(connections->taken, 2) << "the two asked meanwhile made one read after the first";
    ASSERT_EQ(outcomes.size(), 1u) << "the first read's outcome was out of date";
    ASSERT_TRUE(outcomes[0].ok) << outcomes[0].error.toStdString();
    ASSERT_EQ(outcomes[0].primitives.size(), 1u);
    EXPECT_EQ(outcomes[0].primitives[0].comment, QStringLiteral("Дорога"));
    EXPECT_EQ(outcomes[0].primitives[0].vertices.size(), 2u);

    // Idle again: one reload is one read.
    outcomes.clear();
    ASSERT_TRUE(reader->reload());
    settle();
    EXPECT_EQ(connections->taken, 3);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(StoredPrimitivesReaderTest, TheLayersFirstDrawAsksTheReaderAndDrawsTheRowsWhenTheyCome)
{
    qint64 city = 0;
    ASSERT_TRUE(addGroup(db(), QStringLiteral("Город"), &city));
    const int zoom = 14;
    // Opaque, and its full width at this zoom.
    Primitive line = test::primitiveLine(QStringLiteral("Дорога"));
    line.contour = {200, 0, 0, 0};
    line.m2 = zoom;
    ASSERT_TRUE(saveIntoGroup(db(), city, {line}, false).ok);

    StoredPrimitives stored;
    Settings settings;
    GrObjectsLayer layer(stored, zoom, settings);
    layer.reader = reader.get();
    QObject::connect(reader.get(), &StoredPrimitivesReader::read, reader.get(),
                     [&stored](const StoredPrimitivesRead& r) {
                         if (r.ok)
                             stored.replace(r.primitives);
                     });
    // The line's middle in the middle of a 200 x 100 picture.
    WorldPixel mid;
    ASSERT_TRUE(calc_xy((line.vertices[0].lon + line.vertices[1].lon) / 2, line.vertices[0].lat, zoom,
                        settings.baseMapType, mid));
    const QRect area(0, 0, 200, 100);
    const auto draw = [&] {
        QImage picture(area.size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        layer.draw(LayerCanvas{p, mid.x - 100, mid.y - 50, area, QPoint(0, 0)});
        p.end();
        return picture;
    };
    const QColor white(Qt::white);

    {
        test::TableLock held(params(), QStringLiteral("LOCK TABLES primitives WRITE"), 20000);
        ASSERT_TRUE(held.locked());
        const QImage first = draw();
        EXPECT_TRUE(held.held()) << "the first draw did not wait for the table";
        EXPECT_TRUE(reader->reading());
        EXPECT_EQ(QColor(first.pixel(100, 50)), white) << "nothing to draw yet";
        // Drawn again meanwhile: no second read is asked.
        draw();
        test::runEventsFor(100);
        EXPECT_TRUE(outcomes.empty());
    }
    settle();
    EXPECT_EQ(connections->taken, 1) << "one read for the draws before the answer";
    ASSERT_EQ(stored.grObjects.size(), 1u);
    EXPECT_NE(QColor(draw().pixel(100, 50)), white) << "the line is drawn once it came";
    EXPECT_EQ(connections->taken, 1) << "the layer asks only while a reload is due";

    // Due again with a read that fails: asked once, and the list drawn stays.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE sobj_coords TO sobj_coords_away")));
    outcomes.clear();
    stored.grObjectsReload = true;
    draw();
    settle();
    draw();
    settle();
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE sobj_coords_away TO sobj_coords")));
    EXPECT_EQ(connections->taken, 2) << "a failed read is not asked again at every draw";
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].ok);
    EXPECT_EQ(stored.grObjects.size(), 1u);
    EXPECT_NE(QColor(draw().pixel(100, 50)), white);
}

TEST_F(StoredPrimitivesReaderTest, AConnectionThatDoesNotOpenIsAnErrorWithItsReason)
{
    ConnectionParams bad = params();
    bad.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    FixedConnection broken(bad);
    StoredPrimitivesReader nowhere;
    std::vector<StoredPrimitivesRead> got;
    QObject::connect(&nowhere, &StoredPrimitivesReader::read, &nowhere,
                     [&got](const StoredPrimitivesRead& r) { got.push_back(r); });
    EXPECT_FALSE(nowhere.reload()) << "nothing asked without connections";
    nowhere.setConnections(&broken);
    ASSERT_TRUE(nowhere.reload());
    ASSERT_TRUE(test::runEventsUntil([&nowhere] { return !nowhere.reading(); }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
    EXPECT_FALSE(got[0].error.isEmpty());
}

TEST_F(StoredPrimitivesReaderTest, AReaderGoneWhileTheTableIsHeldEndsWithoutWaitingForTheLock)
{
    test::TableLock held(params(), QStringLiteral("LOCK TABLES primitives WRITE"), 8000);
    ASSERT_TRUE(held.locked());
    ASSERT_TRUE(reader->reload());
    test::runEventsFor(100);
    reader.reset();
    EXPECT_TRUE(held.held()) << "the waiting statement was cut";
    test::runEventsFor(50);
    EXPECT_TRUE(outcomes.empty());
}

}  // namespace CORVANE_TU
}  // namespace corvane
