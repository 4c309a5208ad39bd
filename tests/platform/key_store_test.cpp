/*
 * Checks a store that keeps registry-style keys and their string values in an ini-like text file,
 * where each section header is a full key path. Most tests first write the file by hand and then
 * open a KeyStore on it, so the starting state does not depend on the store's own writing. Changes
 * are checked through a second store, the raw text or the same object. Keys and value names are
 * matched without regard to case.
 */
#include "platform/key_store.h"

#include "platform/appdir.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane");

// gtest builds a new fixture for each test, so each starts with an empty folder of its own, and
// registry.ini is absent until something writes it.
class KeyStoreTest : public ::testing::Test {
protected:
    // The check stands here because ASSERT macros cannot be used in a constructor; when it fails,
    // the test body is skipped.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.filePath(QStringLiteral("registry.ini")); }
    // Replaces the whole file. It is opened without text mode, so "\r\n" arrives as written, and
    // it is closed on return, before a store reads it.
    void writeFile(const QByteArray& text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray fileText() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(KeyStoreTest, ReadsValuesWrittenByHand)
{
    // Mixes the forms a hand-edited file may have. Spaces around an unquoted value are dropped,
    // while quotes keep them and allow \" inside. Backslashes in the unquoted path stay as they
    // are, and the line without an equals sign does not stop the reading of the next section.
    writeFile("; connection values\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\r\n"
              "host = 192.168.0.10\r\n"
              "\"user name\"=\"  Иванов \\\"И.\\\"  \"\r\n"
              "path=C:\\Corvane\\data\r\n"
              "empty=\r\n"
              "broken line without equals\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
              "host=10.0.0.1\r\n");
    const KeyStore store(path());
    struct Case {
        QString key, name, value;
        bool found;
    } cases[] = {
        {kKey, "host", "192.168.0.10", true},
        {kKey, "HOST", "192.168.0.10", true},  // names ignore case, as in the registry
        {"hkey_local_machine/software/corvane/", "host", "192.168.0.10", true},
        {kKey, "user name", "  Иванов \"И.\"  ", true},
        {kKey, "path", "C:\\Corvane\\data", true},
        {kKey, "empty", "", true},
        {kKey, "port", "", false},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "host", "10.0.0.1", true},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE", "host", "", false},  // values belong to one key only
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so readString must set it both ways. Only
        // this flag tells "empty" from "port": both read as an empty string, but the first exists.
        bool ok = !c.found;
        EXPECT_EQ(store.readString(c.key, c.name, &ok), c.value) << c.key.toStdString() << " " << c.name.toStdString();
        EXPECT_EQ(ok, c.found) << c.key.toStdString() << " " << c.name.toStdString();
    }
}

TEST_F(KeyStoreTest, ParentKeysExistThroughTheirSubkeys)
{
    // Only the deepest key has a section; the parents above it are never written out.
    writeFile("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Databases\\corvane]\nname=x\n");
    const KeyStore store(path());
    EXPECT_TRUE(store.keyExists(kKey));
    EXPECT_TRUE(store.keyExists("HKEY_LOCAL_MACHINE"));
    EXPECT_TRUE(store.keyExists("hkey_local_machine\\software\\corvane\\databases\\CORVANE"));
    EXPECT_FALSE(store.keyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corv"));  // a prefix of a name is no key
    EXPECT_FALSE(store.keyExists(""));
}

TEST_F(KeyStoreTest, AMissingFileHoldsNoKeys)
{
    const KeyStore store(m_dir.filePath("none.ini"));
    // Starts true, so the false below must come from the call.
    bool ok = true;
    EXPECT_FALSE(store.keyExists(kKey));
    EXPECT_TRUE(store.readString(kKey, "host", &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST_F(KeyStoreTest, WritesRoundTripAndKeepOtherLines)
{
    writeFile("; keep this comment\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\nhost=old\nport=3306\n");
    KeyStore store(path());
    QString error;
    // Holds characters that mean something in the file format: outer spaces, equals sign,
    // semicolon, quote, backslash and a line break, which would split the entry in two if written
    // raw.
    const QString tricky = QStringLiteral(" a=b; \"q\" \\ back\nline ");
    ASSERT_TRUE(store.writeString(kKey, "HOST", "new", &error)) << error.toStdString();
    ASSERT_TRUE(store.writeString(kKey, "tricky", tricky, &error)) << error.toStdString();
    // Neither this key nor its section is in the file yet, so the write has to add both.
    ASSERT_TRUE(store.writeString("HKEY_CURRENT_USER\\Software\\X", "a", "1", &error)) << error.toStdString();

    // Opened while the first store still lives: a write must be in the file by the time
    // writeString returns.
    const KeyStore again(path());
    bool ok = false;
    EXPECT_EQ(again.readString(kKey, "host", &ok), "new");
    EXPECT_TRUE(ok);
    EXPECT_EQ(again.readString(kKey, "port"), "3306");
    EXPECT_EQ(again.readString(kKey, "tricky"), tricky);
    EXPECT_EQ(again.readString("HKEY_CURRENT_USER\\Software\\X", "a"), "1");
    const QByteArray text = fileText();
    EXPECT_TRUE(text.startsWith("; keep this comment\n")) << text.constData();
    EXPECT_EQ(text.count("host"), 0) << text.constData();  // the old spelling was replaced
    EXPECT_EQ(text.count("HOST"), 1) << text.constData();
}

TEST_F(KeyStoreTest, DeleteKeyRemovesTheKeyWithItsSubkeysOnly)
{
    // db10 begins with the name db1, so a plain prefix comparison would delete it too. db1\Sub
    // comes after db10, so the sections to remove are not adjacent.
    writeFile("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\nhost=h\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Databases\\db1]\nname=1\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Databases\\db10]\nname=10\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Databases\\db1\\Sub]\nname=s\n");
    KeyStore store(path());
    QString error;
    ASSERT_TRUE(store.deleteKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Databases\\DB1", &error))
        << error.toStdString();
    EXPECT_FALSE(store.keyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Databases\\db1"));
    EXPECT_FALSE(store.keyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Databases\\db1\\Sub"));
    EXPECT_EQ(store.readString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Databases\\db10", "name"), "10");
    EXPECT_EQ(store.readString(kKey, "host"), "h");

    // Deleting a key that is already gone counts as a failure and gives an error text.
    EXPECT_FALSE(store.deleteKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Databases\\db1", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(KeyStoreTest, DefaultFileLivesInTheDataRoot)
{
    setAppDir(m_dir.path());
    EXPECT_EQ(KeyStore::defaultFilePath(), m_dir.path() + "/registry.ini");
    // The setting outlives this test while its folder does not, so it is replaced before the
    // folder is removed.
    setAppDir(QString());
}

}  // namespace
}  // namespace corvane
