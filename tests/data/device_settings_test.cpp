// The device settings record and its hard.blb bytes.
#include "data/device_settings.h"
#include "shell/cp1251.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Tests that a settings record survives the way through create_hard_file and load_hard_blb, and
// pins the bytes in between. The file is a chain of records, each a tag byte, a length byte and
// data, with the 64-byte block last. The reader lays what it finds over the record it is given, so
// fields without a record keep their values, and returns the object number from bytes 3 and 4 of
// the block, or 0 if it never got that far. Expected bytes are written as spaced hex through this
// helper.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A record with a different value in every field.
hrd richRecord()
{
    hrd h;
    for (int i = 0; i < 64; ++i)
        h.block[i] = quint8(200 - i);
    gpr& g = h.gpr;
    g.host = QStringLiteral("track.example");
    // The two bytes differ, so a swapped byte order would show.
    g.port = 0xA1B2;
    g.sim1 = sim{7, QStringLiteral("1234"), QStringLiteral("internet.тест"), QStringLiteral("user"),
                 QStringLiteral("secret"), 0x05};
    g.sim2 = sim{9, QString(), QStringLiteral("apn2"), QString(), QStringLiteral("p2"), 0x04};
    g.phones[0] = phone{QStringLiteral("+79001234567"), true};
    g.phones[1] = phone{QStringLiteral("112"), false};
    // An enabled phone without a number: the flag is stored apart from the text and must survive
    // on its own.
    g.phones[2] = phone{QString(), true};
    g.phones[3] = phone{QStringLiteral("123456789012345"), true};
    g.call_output = 1;
    g.output_seconds = 60;
    g.sim1_number = {1, 2, 3, 4, 5};
    // Zero and values from 0x80 up show that these bytes are copied as they are, neither ended by
    // a zero nor changed by a sign.
    g.sim2_number = {0xFF, 0, 0x80, 0x7F, 9};
    return h;
}

TEST(DeviceSettings, HostRecordIsTagLengthHostZeroAndPortHighByteFirst)
{
    hrd h;
    h.gpr.host = QStringLiteral("example.org");  // 11 characters
    h.gpr.port = 20000;
    const QByteArray bytes = create_hard_file(h);
    // Records 1 and 2 (the SIM numbers) take 7 bytes each.
    EXPECT_EQ(bytes.mid(14, 16), hex("03 0E") + QByteArray("example.org") + hex("00 4E 20"));

    hrd back;
    load_hard_blb(bytes, back);
    EXPECT_EQ(back.gpr.host, QStringLiteral("example.org"));
    EXPECT_EQ(back.gpr.port, 20000);
}

TEST(DeviceSettings, EmptyPhonesAreWrittenAsZeroEndedRecordsAndAFlagsByte)
{
    const QByteArray bytes = create_hard_file(hrd());
    // An empty number still gets its record, with length 1 for the ending zero alone, as in 51 01
    // 00. The flags record 50 follows the four numbers.
    EXPECT_TRUE(bytes.contains(hex("60 02 00 00 51 01 00 52 01 00 53 01 00 54 01 00 50 01 00 10 01 00")))
        << bytes.toHex(' ').toStdString();
}

TEST(DeviceSettings, RecordsComeInTheirFixedOrder)
{
    const QByteArray bytes = create_hard_file(richRecord());
    QByteArray tags;
    // Each step passes the two header bytes and the data, so one wrong length byte would spoil all
    // later tags. The cast keeps lengths from 128 up from turning negative.
    for (int i = 0; i < bytes.size(); i += 2 + quint8(bytes[i + 1]))
        tags.append(bytes[i]);
    EXPECT_EQ(tags, hex("14 24 03 60 51 52 53 54 50 10 11 12 13 20 21 22 23 30"));
    // The block closes the file: 2 header bytes and 0x40 = 64 bytes of data make 66.
    EXPECT_EQ(bytes.right(66).left(2), hex("30 40"));
}

TEST(DeviceSettings, WritingThenReadingRestoresEveryField)
{
    const hrd h = richRecord();
    hrd back;
    // The target starts with a different host, so equality at the end proves that reading replaces
    // old text.
    back.gpr.host = QStringLiteral("stale");
    back.gpr.phones[2].enabled = false;
    const qint32 id = load_hard_blb(create_hard_file(h), back);
    EXPECT_EQ(back, h);
    // With block[i] = 200 - i this is 197 + 256 * 196 = 50373.
    EXPECT_EQ(id, h.block[3] + 256 * h.block[4]);
    // The Cyrillic APN travels as cp1251 bytes.
    EXPECT_TRUE(create_hard_file(h).contains(toCp1251(QStringLiteral("internet.тест"))));
}

TEST(DeviceSettings, DefaultRecordCarriesTheObjectNumberLowByteFirst)
{
    const hrd h = defaultHard(0x1234);
    // 0x1234 stands as 34 12 at offsets 3 and 4, the same two bytes from which the reader forms
    // its return value.
    const QByteArray expected = hex(
        "00 02 00 34 12 00 14 22 84 03 10 0e 10 0e 10 0e 4e 46 05 00 10 0e 0a 00 0a 00 00 00 00 00 46 00"
        "00 00 00 00 00 00 00 00 00 05 10 27 1e 00 14 00 00 00 1f 00 00 00 10 0e 00 00 00 00 00 00 00 00");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(h.block.data()), 64), expected);
    EXPECT_EQ(h.gpr.port, 20000);
    EXPECT_EQ(h.gpr.sim1.sim_id, 1);
    EXPECT_EQ(h.gpr.sim1.login, QStringLiteral("sorvatu"));
    EXPECT_EQ(h.gpr.sim1.password, QStringLiteral("sorvatu"));
    EXPECT_EQ(h.gpr.sim1.sim_flags, 1);
    EXPECT_EQ(h.gpr.sim2.sim_id, 2);
    EXPECT_EQ(h.gpr.sim2.login, QStringLiteral("pkq"));
    EXPECT_EQ(h.gpr.sim2.sim_flags, 0);
    // The default host is only required to be present; its text is not pinned here.
    EXPECT_FALSE(h.gpr.host.isEmpty());
    for (const phone& p : h.gpr.phones)
        EXPECT_EQ(p, phone());

    hrd back;
    EXPECT_EQ(load_hard_blb(create_hard_file(h), back), 0x1234);
    EXPECT_EQ(back, h);
}

TEST(DeviceSettings, LegacyPhoneRecordFillsPhonesAndFlags)
{
    hrd h;
    h.gpr.phones[3] = phone{QStringLiteral("999"), true};  // cleared by the legacy record
    // L = 9: eight bytes of two numbers, then the flags byte outside L.
    const QByteArray bytes = hex("04 09") + QByteArray("123") + hex("00") + QByteArray("456") + hex("00 01")
        + hex("10 01 03");
    load_hard_blb(bytes, h);
    // The flags byte 01 has bit 0 set and bit 1 clear, so the first phone is enabled and the
    // second is not.
    EXPECT_EQ(h.gpr.phones[0], (phone{QStringLiteral("123"), true}));
    EXPECT_EQ(h.gpr.phones[1], (phone{QStringLiteral("456"), false}));
    EXPECT_EQ(h.gpr.phones[2], phone());
    EXPECT_EQ(h.gpr.phones[3], phone());
    EXPECT_EQ(h.gpr.sim1.sim_id, 3);  // the next record is found where it starts
}

TEST(DeviceSettings, SimNumberRecordAlwaysTakesFiveBytes)
{
    hrd h;
    // The length byte says 3 but five bytes follow. Stepping by 3 would take 04 05 for the next
    // header and lose the record 10 01 07.
    load_hard_blb(hex("14 03 01 02 03 04 05 10 01 07"), h);
    EXPECT_EQ(h.gpr.sim1_number, (std::array<quint8, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(h.gpr.sim1.sim_id, 7);
}

TEST(DeviceSettings, UnknownTagsAreSkippedWithTheirData)
{
    hrd h;
    // The data of tag 77 looks like a record itself, 10 01 55, and must not be read as one. Tag 99
    // has length 0, so only its header is skipped.
    load_hard_blb(hex("77 03 10 01 55 10 01 09 99 00 20 01 04"), h);
    EXPECT_EQ(h.gpr.sim1.sim_id, 9);
    EXPECT_EQ(h.gpr.sim2.sim_id, 4);
}

TEST(DeviceSettings, LongBlockRecordKeepsSixtyFourBytesAndTheFraming)
{
    QByteArray block;
    for (int i = 0; i < 70; ++i)
        block.append(char(i));
    hrd h;
    // The length 0x46 is 70. The block keeps 64 bytes, but the reader must pass all 70 to find the
    // record 10 01 05 behind them.
    const qint32 id = load_hard_blb(hex("30 46") + block + hex("10 01 05"), h);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(h.block.data()), 64), block.left(64));
    EXPECT_EQ(id, 3 + 256 * 4);
    EXPECT_EQ(h.gpr.sim1.sim_id, 5);
}

TEST(DeviceSettings, FieldsWithoutARecordKeepTheirValues)
{
    hrd h = richRecord();
    const hrd before = h;
    // The result is 0 because these bytes hold no block, even though the record passed in has one
    // with a number in it.
    EXPECT_EQ(load_hard_blb(hex("13 01 00"), h), 0);
    hrd expected = before;
    expected.gpr.sim1.sim_flags = 0;
    EXPECT_EQ(h, expected);
    // Set bits of the flags record enable phones; clear bits leave them.
    h.gpr.phones[1].enabled = true;
    load_hard_blb(hex("50 01 01"), h);
    EXPECT_TRUE(h.gpr.phones[0].enabled);
    EXPECT_TRUE(h.gpr.phones[1].enabled);
}

TEST(DeviceSettings, CutBytesStopQuietlyAndKeepWhatWasRead)
{
    const hrd full = richRecord();
    const QByteArray bytes = create_hard_file(full);
    const qsizetype blockData = bytes.size() - 64;  // first byte of the block's data
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        hrd h;
        const qint32 id = load_hard_blb(bytes.left(cut), h);
        // The number needs bytes 0 to 4 of the block, that is five bytes of its data. A cut that
        // leaves only its low byte must give 0, not half a number.
        EXPECT_EQ(id, cut >= blockData + 5 ? full.block[3] + 256 * full.block[4] : 0) << cut;
    }
    // Cut inside the host: the SIM numbers before it are read.
    hrd h;
    // 20 bytes are the 14 of both SIM numbers, the host's header and four of its characters, so
    // the port is never reached.
    load_hard_blb(bytes.left(20), h);
    EXPECT_EQ(h.gpr.sim1_number, full.gpr.sim1_number);
    EXPECT_EQ(h.gpr.sim2_number, full.gpr.sim2_number);
    EXPECT_EQ(h.gpr.port, 0);
}

TEST(DeviceSettings, OverlongTextsAreCutSoEveryLengthByteIsTrue)
{
    hrd h;
    // A length byte holds at most 255. The host shares it with its ending zero and two port bytes,
    // which leaves 252; the pin has only its zero beside it, which leaves 254.
    h.gpr.host = QString(300, QLatin1Char('h'));
    h.gpr.sim1.pin = QString(260, QLatin1Char('1'));
    // Access point, login and password share one record, filled in that order: 200 + 52 characters
    // and three ending zeros make 255, so the login is cut to 52 and the password comes out empty.
    h.gpr.sim1.apn = QString(200, QLatin1Char('a'));
    h.gpr.sim1.login = QString(100, QLatin1Char('l'));
    h.gpr.sim1.password = QStringLiteral("pw");
    h.gpr.phones[0].number = QStringLiteral("12345678901234567890");
    // A zero inside the text would end it early on reading and shift the texts after it, so it is
    // dropped on writing.
    h.gpr.sim2.apn = QStringLiteral("with") + QChar(0) + QStringLiteral("nul");
    const QByteArray bytes = create_hard_file(h);

    hrd back;
    load_hard_blb(bytes, back);
    EXPECT_EQ(back.gpr.host, QString(252, QLatin1Char('h')));
    EXPECT_EQ(back.gpr.sim1.pin, QString(254, QLatin1Char('1')));
    EXPECT_EQ(back.gpr.sim1.apn, QString(200, QLatin1Char('a')));
    EXPECT_EQ(back.gpr.sim1.login, QString(52, QLatin1Char('l')));
    EXPECT_EQ(back.gpr.sim1.password, QString());
    EXPECT_EQ(back.gpr.phones[0].number, QStringLiteral("123456789012345"));
    EXPECT_EQ(back.gpr.sim2.apn, QStringLiteral("withnul"));
    EXPECT_EQ(back.block, h.block);  // the block is still found after the long records
}

TEST(DeviceSettings, FilesAreWrittenAndReadWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hard.blb"));
    const hrd h = defaultHard(77);
    ASSERT_TRUE(save_hard_file(path, h));
    hrd back;
    EXPECT_EQ(load_hard_file(path, back), 77);
    EXPECT_EQ(back, h);

    hrd untouched = richRecord();
    // A file that cannot be opened gives 0 and leaves the record as it was, so the caller keeps
    // its current settings.
    EXPECT_EQ(load_hard_file(dir.filePath(QStringLiteral("missing.blb")), untouched), 0);
    EXPECT_EQ(untouched, richRecord());
    // Saving does not create missing folders; it reports the failure through its result.
    EXPECT_FALSE(save_hard_file(dir.filePath(QStringLiteral("no/such/folder/hard.blb")), h));
}

}  // namespace
}  // namespace corvane::test
