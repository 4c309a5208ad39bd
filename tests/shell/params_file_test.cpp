/*
 * Checks how the seven connection values of the database server are stored, read back and put into
 * Settings. They are written as a "v 2.0" marker line and seven encoded lines; a file without that
 * marker is tried as the earlier enciphered format. Reading goes from the file to the registry and
 * then to the defaults, and ParamsRead carries the values together with their source and the
 * problems met. The values stay text until applyConnectionValues() turns the port into a number.
 * Files and key stores live in temporary directories, so no test depends on another's data.
 */
#include "platform/key_store.h"
#include "shell/cp1251.h"
#include "shell/legacy_cipher.h"
#include "shell/message_balloon.h"
#include "shell/params_file.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/settings_codec.h"
#include "shell/settings_store.h"
#include "tests/shell/settings_legacy_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Every field differs from its counterpart in kDefaults, so a value that wrongly falls back is
// noticed. The Cyrillic user and the quotes and semicolon in the password test the encoding.
const ConnectionValues kStored = {
    QStringLiteral("db.example.local"), QStringLiteral("оператор"), QStringLiteral("p\"a'ss;w"),
    QStringLiteral("3307"),             QStringLiteral("fleet_2"),  QStringLiteral("4"),
    false};

// The argument tells whether a MySQL server is running; false therefore switches the embedded
// server on.
const ConnectionValues kDefaults = defaultConnectionValues(false);

// A file that cannot be opened gives an empty array, so the caller's comparison fails instead of
// the helper.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ParamsFile, DefaultsWhenNothingIsStored)
{
    EXPECT_EQ(kDefaults.host, QStringLiteral("localhost"));
    EXPECT_EQ(kDefaults.user, QStringLiteral("root"));
    EXPECT_EQ(kDefaults.password, QStringLiteral("mk7tza2w"));
    EXPECT_EQ(kDefaults.port, QStringLiteral("3306"));
    EXPECT_EQ(kDefaults.name, QStringLiteral("corvane"));
    EXPECT_EQ(kDefaults.lastUser, QStringLiteral("0"));
    EXPECT_TRUE(kDefaults.embedded);
    EXPECT_FALSE(defaultConnectionValues(true).embedded);
}

TEST(ParamsFile, WrittenThenReadGivesTheSameValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("params.cip"));
    ASSERT_TRUE(writeParamsFile(path, kStored));
    const QByteArray first = fileBytes(path);

    const QList<QByteArray> lines = first.split('\n');
    ASSERT_EQ(lines.size(), 9);  // eight lines and the empty rest after the last CR LF
    EXPECT_EQ(lines[0], QByteArray("v 2.0\r"));
    // The split removes only the LF, so the CR left at the end of each piece shows that the lines
    // end in CR LF.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_TRUE(lines[8].isEmpty());

    const ParamsRead r = parseParamsFile(first, kDefaults);
    EXPECT_EQ(r.source, ParamsRead::Source::File);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(u'\n').toStdString();
    EXPECT_EQ(r.values, kStored);

    // A second save of the same values is a different file with the same content.
    ASSERT_TRUE(writeParamsFile(path, kStored));
    const QByteArray second = fileBytes(path);
    // Encoding the same text twice gives different bytes, so stored values can only be compared
    // after parsing.
    EXPECT_NE(first, second);
    EXPECT_EQ(parseParamsFile(second, kDefaults).values, kStored);
}

TEST(ParamsFile, OnlyTheOwnerMayReadIt)
{
    // It holds the server password: a new file and one that was readable by
    // all before are both left readable by the owner only.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("params.cip"));
    // QFile::permissions() may also report flags for the current user, so the tests mask the
    // result with these two sets instead of comparing it whole.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    ASSERT_TRUE(writeParamsFile(path, kStored));
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(path) & ownerOnly, ownerOnly);

    // Writing into an existing file does not by itself change its permissions, so the save has to
    // tighten them explicitly.
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(writeParamsFile(path, kStored));
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
}

TEST(ParamsFile, WriteFailureIsReportedAndLeavesNoPartialFile)
{
    QTemporaryDir dir;
    // The folder "missing" is never created, and the writer is expected to fail rather than create
    // it.
    const QString path = dir.filePath(QStringLiteral("missing/params.cip"));
    QString error;
    EXPECT_FALSE(writeParamsFile(path, kStored, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ParamsFile, BadOrMissingLinesKeepTheirDefaultsOnly)
{
    QList<QByteArray> lines = paramsFileBytes(kStored).split('\n');
    lines[2] = "ZZ";            // user: not hexadecimal
    lines[4] = encodeValue(QStringLiteral("70000")).toLatin1();  // port: read, replaced later
    lines[7] = encodeValue(QStringLiteral("maybe")).toLatin1();  // embedded: not a boolean
    ParamsRead r = parseParamsFile(lines.join('\n'), kDefaults);
    EXPECT_EQ(r.values.host, kStored.host);
    EXPECT_EQ(r.values.user, kDefaults.user);
    EXPECT_EQ(r.values.password, kStored.password);
    EXPECT_EQ(r.values.port, QStringLiteral("70000"));
    EXPECT_EQ(r.values.name, kStored.name);
    EXPECT_EQ(r.values.lastUser, kStored.lastUser);
    EXPECT_EQ(r.values.embedded, kDefaults.embedded);
    // Only the user and the embedded flag count as problems. The port decodes properly, and its
    // range is checked later by applyConnectionValues().
    EXPECT_EQ(r.problems.size(), 2);

    // Cut after the third value: the four missing ones keep their defaults.
    r = parseParamsFile(paramsFileBytes(kStored).split('\n').mid(0, 4).join("\n"), kDefaults);
    EXPECT_EQ(r.values.password, kStored.password);
    EXPECT_EQ(r.values.port, kDefaults.port);
    EXPECT_EQ(r.values.embedded, kDefaults.embedded);
    // Each absent line is reported by itself: seven values less the three that were read leaves
    // four.
    EXPECT_EQ(r.problems.size(), 4);

    // Only the marker line, with LF line ends.
    r = parseParamsFile("v 2.0\n", kDefaults);
    EXPECT_EQ(r.values, kDefaults);
    EXPECT_EQ(r.problems.size(), 7);
}

TEST(ParamsFile, PortThatIsNotANumberBecomes3306)
{
    // 0 and 65536 lie just outside the valid range of 1 to 65535, and "33 06" shows that a space
    // inside the number is not skipped.
    for (const char* port : {"abc", "", "0", "65536", "33 06"}) {
        SCOPED_TRACE(port);
        Settings s;
        // A start value other than 3306 proves that the fallback is assigned and the old port is
        // not simply kept.
        s.dbPort = 1234;
        ConnectionValues v = kStored;
        v.port = QString::fromLatin1(port);
        bool replaced = false;
        applyConnectionValues(s, v, &replaced);
        EXPECT_TRUE(replaced);
        EXPECT_EQ(s.dbPort, 3306);
        EXPECT_EQ(connectionValues(s).port, QStringLiteral("3306"));  // what the next save writes
    }
    Settings s;
    // Starts as true, the opposite of the loop above, so the function must also clear the flag
    // when the port is good.
    bool replaced = true;
    applyConnectionValues(s, kStored, &replaced);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(s.dbPort, 3307);
    EXPECT_EQ(connectionValues(s), kStored);
}

TEST(ParamsFile, EarlierEncipheredFormat)
{
    // The earlier format has no marker line: the same seven values in the same order, as cp1251
    // text, are enciphered as one block.
    const QByteArray plain = toCp1251(
        QStringLiteral("10.0.0.5\r\nдиспетчер\r\nsecret\r\n3310\r\nold_base\r\n2\r\nfalse\r\n"));
    ParamsRead r = parseParamsFile(legacyEncipher(plain), kDefaults);
    EXPECT_EQ(r.source, ParamsRead::Source::LegacyFile);
    EXPECT_TRUE(r.problems.isEmpty());
    const ConnectionValues expected = {QStringLiteral("10.0.0.5"), QStringLiteral("диспетчер"),
                                       QStringLiteral("secret"),   QStringLiteral("3310"),
                                       QStringLiteral("old_base"), QStringLiteral("2"),
                                       false};
    EXPECT_EQ(r.values, expected);

    // The defaults marker.
    r = parseParamsFile(legacyEncipher(QByteArray(kLegacyDefaultsMarker) + "\r\nx\r\n"), kDefaults);
    EXPECT_EQ(r.source, ParamsRead::Source::LegacyDefaults);
    EXPECT_EQ(r.values, kDefaults);
    // The "x" line after the marker causes no problem, so the marker alone settles the result.
    EXPECT_TRUE(r.problems.isEmpty());
}

// Unlike the newer format, this one is taken whole or not at all. In the fourth case six values
// are readable, yet the bad "yes" gives up all seven, with one problem reported.
TEST(ParamsFile, UnreadableEarlierFormatTakesTheDefaults)
{
    const QByteArray cases[] = {
        QByteArray(),                                           // empty file
        QByteArray("v 2.1\r\nAB\r\n"),                          // another marker: deciphers to noise
        legacyEncipher("a\r\nb\r\nc\r\n"),                      // too few lines
        legacyEncipher("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nyes\r\n"),  // last value not a boolean
        legacyEncipher(QByteArray("a\x01\r\nb\r\nc\r\nd\r\ne\r\nf\r\nTrue\r\n")),  // control byte
    };
    for (const QByteArray& bytes : cases) {
        const ParamsRead r = parseParamsFile(bytes, kDefaults);
        EXPECT_EQ(r.values, kDefaults) << bytes.toHex().toStdString();
        EXPECT_EQ(r.problems.size(), 1);
    }
}

// Whether a MySQL server runs (the process list) is asked only when the
// stored values leave the choice of server to the defaults.
TEST(ParamsFile, TheRunningServerIsAskedOnlyWhenNothingStoredDecides)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("params.cip"));
    // This file is never written, so the registry step finds nothing and cannot affect the result.
    const QString noRegistry = dir.filePath(QStringLiteral("none.ini"));
    int asked = 0;
    // Counts its calls through the captured reference, so the test sees how often the server was
    // asked as well as what came of it.
    const auto serverRuns = [&asked] {
        ++asked;
        return true;
    };

    ASSERT_TRUE(writeParamsFile(path, kStored));
    ParamsRead r = readConnectionValuesFrom(path, noRegistry, serverRuns);
    EXPECT_EQ(r.values, kStored);
    EXPECT_EQ(asked, 0);

    // The line of the embedded server is left out: the answer decides it.
    QList<QByteArray> lines = paramsFileBytes(kStored).split('\n');
    // Seven lines are kept, the marker and six values, so just the embedded flag is missing.
    QFile cut(path);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write(lines.mid(0, 7).join('\n'));
    cut.close();
    r = readConnectionValuesFrom(path, noRegistry, serverRuns);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(r.values.embedded);
    EXPECT_EQ(r.values.name, kStored.name);
    EXPECT_EQ(r.problems.size(), 1);
    r = readConnectionValuesFrom(path, noRegistry, [] { return false; });
    // The opposite answer is needed as proof: a running server gives false, which is also what
    // kStored holds.
    EXPECT_TRUE(r.values.embedded);

    // Nothing stored at all.
    ASSERT_TRUE(QFile::remove(path));
    // The earlier read has already raised the counter, so it is reset before the next single call
    // is expected.
    asked = 0;
    EXPECT_EQ(readConnectionValuesFrom(path, noRegistry, serverRuns).values, defaultConnectionValues(true));
    EXPECT_EQ(asked, 1);
}

// Gives each test a fresh key store file that plays the registry, with helpers that write values
// the way the registry form holds them.
class RegistryFallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so store is never used
        // while null.
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<KeyStore>(dir.filePath(QStringLiteral("registry.ini")));
    }
    void put(const QString& name, const QString& registryValue)
    {
        ASSERT_TRUE(store->writeString(QString::fromLatin1(kParamsRegistryKey), name, registryValue));
    }
    void putAll(const ConnectionValues& v)
    {
        const QStringList names = registryValueNames();
        // The order must match registryValueNames(), because the loop pairs names and values by
        // index alone.
        const QString values[] = {v.host, v.user, v.password, v.port, v.name, v.lastUser,
                                  v.embedded ? QStringLiteral("True") : QStringLiteral("False")};
        for (int i = 0; i < 7; ++i)
            put(names[i], registryText(scrambleValue(values[i])));
    }

    // Members are destroyed in reverse order, so the store goes before the directory that holds
    // its file.
    QTemporaryDir dir;
    std::unique_ptr<KeyStore> store;
};

TEST_F(RegistryFallback, ValuesWithoutTheHexLayer)
{
    // Many scrambles, so padding bytes of every value (quotes, backslashes,
    // line breaks, 0x98) pass through the key store.
    for (int round = 0; round < 8; ++round) {
        putAll(kStored);
        const ParamsRead r = readRegistryConnection(*store, kDefaults);
        ASSERT_EQ(r.source, ParamsRead::Source::Registry);
        ASSERT_TRUE(r.problems.isEmpty()) << r.problems.join(u'\n').toStdString();
        ASSERT_EQ(r.values, kStored);
    }
    // The hexadecimal form is not the registry form.
    put(QStringLiteral("base_name"), encodeValue(QStringLiteral("other")));
    // The name is present but holds hexadecimal text, which the registry reader unscrambles as it
    // stands and so does not arrive at "other".
    EXPECT_NE(readRegistryConnection(*store, kDefaults).values.name, QStringLiteral("other"));
}

TEST_F(RegistryFallback, MissingEmptyOrBadValuesKeepTheirDefaults)
{
    EXPECT_EQ(readRegistryConnection(*store, kDefaults).values, kDefaults);  // no key at all

    put(QStringLiteral("host_name"), registryText(scrambleValue(QStringLiteral("srv"))));
    // An empty value counts as missing and is no problem; the two problems below come from the
    // port that is too short and the flag that is not a boolean.
    put(QStringLiteral("host_user"), QString());
    put(QStringLiteral("host_port"), QStringLiteral("x"));  // too short to be scrambled
    put(QStringLiteral("EmbedMysql"), registryText(scrambleValue(QStringLiteral("no"))));
    const ParamsRead r = readRegistryConnection(*store, kDefaults);
    ConnectionValues expected = kDefaults;
    expected.host = QStringLiteral("srv");
    EXPECT_EQ(r.values, expected);
    EXPECT_EQ(r.problems.size(), 2);
}

TEST_F(RegistryFallback, StoreReadsTheRegistryOnlyWithoutParamsCip)
{
    putAll(kStored);
    Settings settings;
    Session session;
    MessageBalloon balloon;
    // This local hides the fixture's member of the same name, which is why the key store is
    // reached through this->store below.
    SettingsStore store(settings, session, balloon);
    store.setParamsFilePath(dir.filePath(QStringLiteral("params.cip")));
    store.setKeyStorePath(this->store->filePath());
    // Answers in place of the process list, so the outcome does not depend on what runs on the
    // machine.
    store.hooks().mysqlServerRunning = [] { return true; };

    ParamsRead r = store.readConnectionValues();
    EXPECT_EQ(r.source, ParamsRead::Source::Registry);
    EXPECT_EQ(r.values, kStored);

    // The host is changed so that file and registry differ; otherwise equal values could not show
    // which one was read.
    ConnectionValues fileValues = kStored;
    fileValues.host = QStringLiteral("from-file");
    ASSERT_TRUE(writeParamsFile(store.paramsFilePath(), fileValues));
    r = store.readConnectionValues();
    EXPECT_EQ(r.source, ParamsRead::Source::File);
    EXPECT_EQ(r.values, fileValues);

    // Neither: the defaults, the embedded server off while a MySQL server runs.
    QFile::remove(store.paramsFilePath());
    // The registry file still holds kStored, so the store is pointed at a file that was never
    // written.
    store.setKeyStorePath(dir.filePath(QStringLiteral("none.ini")));
    r = store.readConnectionValues();
    EXPECT_EQ(r.values, defaultConnectionValues(true));
}

}  // namespace
}  // namespace corvane
