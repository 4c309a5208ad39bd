// Blob columns copied whole to and from memory.
#include "data/blob_store.h"
#include "data/db_error.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Saves and loads single blob columns of gps_objects rows and checks the bytes, the false returned
// when there is nothing to load, and the DbError thrown for a missing row or an unusable name.
// SetUp adds rows 17 and 18 with just an id and a name, and row() builds the address that both
// calls take. The base SetUp runs first, and since a fatal failure inside it does not stop the
// caller, HasFatalFailure is asked before the table is used.
class BlobStoreTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (17, 'a'), (18, 'b')"));
    }
    BlobRow row(int idObj) const { return BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id_obj"), idObj}; }
};

TEST_F(BlobStoreTest, BytesGoInAndComeBackUnchanged)
{
    QByteArray bytes;
    // Because 7 is odd, i * 7 modulo 256 runs through all 256 values before it repeats: 0, 7, ...
    // 252, 3, 10 and so on, for 3 MiB.
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        bytes += char((i * 7) & 0xFF);  // every byte value, NUL and quotes included
    QSqlDatabase connection = db();
    SaveToBlob(connection, row(17), QStringLiteral("options"), bytes);
    QByteArray back;
    ASSERT_TRUE(LoadFromBlob(connection, row(17), QStringLiteral("options"), &back));
    EXPECT_EQ(back, bytes);
    // The other row is untouched.
    QByteArray other("kept");
    EXPECT_FALSE(LoadFromBlob(connection, row(18), QStringLiteral("options"), &other));
    EXPECT_EQ(other, QByteArray("kept"));
}

TEST_F(BlobStoreTest, EmptyOrNullBlobLeavesTheCallersBytesAlone)
{
    QSqlDatabase connection = db();
    QByteArray mine("from an earlier call");
    EXPECT_FALSE(LoadFromBlob(connection, row(17), QStringLiteral("hard"), &mine));  // NULL
    SaveToBlob(connection, row(17), QStringLiteral("hard"), QByteArray());
    // An empty array is stored as an empty value and not as NULL, although loading answers false
    // for both.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT hard IS NULL FROM gps_objects WHERE id_obj = 17")), 0);
    EXPECT_FALSE(LoadFromBlob(connection, row(17), QStringLiteral("hard"), &mine));  // empty
    EXPECT_EQ(mine, QByteArray("from an earlier call"));
    // Saving the same bytes twice is not an error.
    SaveToBlob(connection, row(17), QStringLiteral("hard"), QByteArray("x"));
    // MySQL by default counts a row as affected only when its value changes, so the second save
    // may report 0 rows. That must not be taken for a missing row.
    EXPECT_NO_THROW(SaveToBlob(connection, row(17), QStringLiteral("hard"), QByteArray("x")));
}

TEST_F(BlobStoreTest, MissingRowsAndStrangeNamesAreErrors)
{
    QSqlDatabase connection = db();
    QByteArray out;
    EXPECT_THROW(LoadFromBlob(connection, row(99), QStringLiteral("options"), &out), DbError);
    EXPECT_THROW(SaveToBlob(connection, row(99), QStringLiteral("options"), QByteArray("x")), DbError);
    // A column name can't be bound like a value. Pasted into an UPDATE as it is, this one would
    // also overwrite name, which the count at the end would show.
    EXPECT_THROW(SaveToBlob(connection, row(17), QStringLiteral("options = NULL, name"), QByteArray("x")), DbError);
    EXPECT_THROW(LoadFromBlob(connection, BlobRow{QStringLiteral("gps_objects; DROP TABLE params"), QStringLiteral("id"), 1},
                              QStringLiteral("options"), &out),
                 DbError);
    EXPECT_THROW(LoadFromBlob(connection, row(17), QStringLiteral("no_such_column"), &out), DbError);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE name = 'a'")), 1);
}

}  // namespace
}  // namespace corvane::test
