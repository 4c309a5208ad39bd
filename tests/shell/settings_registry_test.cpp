// The registry helpers of the settings store over the key store file.
#include "platform/key_store.h"
#include "shell/settings_registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Gives each test a new key store file in a temporary folder, filled with the same small tree of
// keys. The tests change that tree freely, since the next one builds its own.
class SettingsRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use store
        // without checking it.
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<KeyStore>(dir.filePath(QStringLiteral("registry.ini")));
        // Under Corvane lie a value, the key corvane with a subkey of its own, and the sibling
        // second. The value and the sibling are what a deletion that reaches too far would take
        // along.
        const QString hive = QString::fromLatin1(kLocalMachineHive);
        ASSERT_TRUE(store->writeString(hive + QStringLiteral("\\SOFTWARE\\Corvane"),
                                       QStringLiteral("host_name"), QStringLiteral("srv")));
        ASSERT_TRUE(store->writeString(hive + QStringLiteral("\\SOFTWARE\\Corvane\\corvane"),
                                       QStringLiteral("size"), QStringLiteral("1")));
        ASSERT_TRUE(store->writeString(hive + QStringLiteral("\\SOFTWARE\\Corvane\\corvane\\old"),
                                       QStringLiteral("n"), QStringLiteral("2")));
        ASSERT_TRUE(store->writeString(hive + QStringLiteral("\\SOFTWARE\\Corvane\\second"),
                                       QStringLiteral("size"), QStringLiteral("3")));
    }

    QString hive() const { return QString::fromLatin1(kLocalMachineHive); }

    // Declared before store and so destroyed after it: the folder is still there while the store
    // goes away.
    QTemporaryDir dir;
    std::unique_ptr<KeyStore> store;
};

TEST_F(SettingsRegistryTest, AValueIsReadOrEmptyWhenTheKeyOrValueIsMissing)
{
    EXPECT_EQ(RegQueryStr(*store, hive(), QStringLiteral("SOFTWARE\\Corvane"),
                          QStringLiteral("host_name")),
              QStringLiteral("srv"));
    // A missing value, a missing key and a missing hive give the same empty string, so a caller
    // cannot tell them from a value stored as empty.
    EXPECT_EQ(RegQueryStr(*store, hive(), QStringLiteral("SOFTWARE\\Corvane"),
                          QStringLiteral("base_name")),
              QString());
    EXPECT_EQ(RegQueryStr(*store, hive(), QStringLiteral("SOFTWARE\\Other"),
                          QStringLiteral("host_name")),
              QString());
    // The same path and name exist under the other hive, which shows that the hive takes part in
    // the lookup.
    EXPECT_EQ(RegQueryStr(*store, QStringLiteral("HKEY_CURRENT_USER"),
                          QStringLiteral("SOFTWARE\\Corvane"), QStringLiteral("host_name")),
              QString());
}

TEST_F(SettingsRegistryTest, ADatabaseKeyIsDeletedWithItsSubkeysAndNothingElse)
{
    // The result is true because the key was there; repeating the call at the end of the test
    // gives false.
    EXPECT_TRUE(RegDelKey(*store, hive(), QStringLiteral("SOFTWARE\\Corvane\\corvane")));
    EXPECT_FALSE(store->keyExists(hive() + QStringLiteral("\\SOFTWARE\\Corvane\\corvane")));
    EXPECT_FALSE(store->keyExists(hive() + QStringLiteral("\\SOFTWARE\\Corvane\\corvane\\old")));
    EXPECT_TRUE(store->keyExists(hive() + QStringLiteral("\\SOFTWARE\\Corvane\\second")));
    // The parent key has to keep its own value when one of its subkeys goes.
    EXPECT_EQ(RegQueryStr(*store, hive(), QStringLiteral("SOFTWARE\\Corvane"),
                          QStringLiteral("host_name")),
              QStringLiteral("srv"));
    // Deleted already.
    EXPECT_FALSE(RegDelKey(*store, hive(), QStringLiteral("SOFTWARE\\Corvane\\corvane")));
}

TEST_F(SettingsRegistryTest, PathsThatNameNoSubkeyDeleteNothing)
{
    const struct {
        const char* path;
    } cases[] = {
        {"SOFTWARE"},            // no backslash
        {"SOFTWARE\\Corvane\\"}, // the database name is empty: not the parent itself
        {"\\Corvane"},           // no parent
        {"SOFTWARE\\Corvane\\missing"},
    };
    // A false result would not prove that nothing was removed, so both keys are looked up after
    // every path. The cases share one store, and a key lost in one of them would stay lost for the
    // rest.
    for (const auto& c : cases) {
        EXPECT_FALSE(RegDelKey(*store, hive(), QString::fromLatin1(c.path))) << c.path;
        EXPECT_TRUE(store->keyExists(hive() + QStringLiteral("\\SOFTWARE\\Corvane\\corvane")))
            << c.path;
        EXPECT_TRUE(store->keyExists(hive() + QStringLiteral("\\SOFTWARE\\Corvane")))
            << c.path;
    }
}

TEST(LastPos, PositionOfTheLastOccurrenceFromOne)
{
    const struct {
        char c;
        const char* text;
        int pos;
    } cases[] = {
        {'\\', "SOFTWARE\\Corvane\\db", 17},
        {'\\', "\\", 1},
        {'\\', "SOFTWARE", 0},
        {'x', "", 0},
        {'a', "abca", 4},
    };
    // Positions count from 1, which leaves 0 for a character that does not occur. In the first
    // text SOFTWARE takes 1 to 8, the first backslash 9 and Corvane 10 to 16, so the last
    // backslash is at 17.
    for (const auto& c : cases)
        EXPECT_EQ(LastPos(QLatin1Char(c.c), QString::fromLatin1(c.text)), c.pos) << c.text;
}

}  // namespace
}  // namespace corvane
