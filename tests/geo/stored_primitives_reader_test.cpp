// The stored layer's reader: a read runs off the caller's thread, so a
// table held by another workstation leaves the caller free until it is
// freed; reloads asked while a read runs make one more read after it and
// one outcome; a connection that does not open is an error with its
// reason.
#include "geo/stored_primitives_reader.h"
#include "geo/primitive_groups.h"
#include "tests/support/primitive_line.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QElapsedTimer>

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
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(reader->reload());
        EXPECT_LT(t.elapsed(), 1000) << "the reload came back at once";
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
    QElapsedTimer t;
    t.start();
    reader.reset();
    EXPECT_LT(t.elapsed(), 5000) << "the waiting statement was cut";
    test::runEventsFor(50);
    EXPECT_TRUE(outcomes.empty());
}

}  // namespace CORVANE_TU
}  // namespace corvane
