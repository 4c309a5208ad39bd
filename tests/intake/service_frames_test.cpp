// The service frames and byte routines, checked against bytes written out
// by hand or built by the test peer's own CRC.
#include "intake/service_cipher.h"
#include "intake/service_frames.h"
#include "intake/service_login.h"
#include "tests/support/fake_service.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace CORVANE_TU {

// Calls the frame builders, reply checks, byte helpers, login texts and cipher directly, with no
// connection. The tests first pin how frames of both generations are laid out, then how replies
// and packets are recognised, measured and inflated. The login tests follow the data from a
// plaintext filled with zeros to whole 16-byte blocks into the cipher. Literals that hold zero
// bytes carry an explicit length, since they would otherwise end at the first zero.
QByteArray hexBytes(const char* h) { return QByteArray::fromHex(h); }

TEST(ServiceFrames, HanFrameIsDollarLettersAndCrcHighByteFirst)
{
    // 24 is '$', 48 41 4e are the letters, and de 44 is the CRC 0xDE44.
    EXPECT_EQ(service_frame_v1("HAN", {}).toHex(' '), QByteArray("24 48 41 4e de 44"));
}

TEST(ServiceFrames, CommandZeroWithoutPayloadIsTheAck)
{
    // Nine bytes: '$', 1, two zeros, the command 0, the length 0 in two bytes, and the CRC 0xEA90.
    EXPECT_EQ(service_frame_v5(0, {}), hexBytes("24010000000000EA90"));
    EXPECT_EQ(service_frame_v5(0, {}), service_ack());
}

TEST(ServiceFrames, LengthFieldIsBigEndianAndCrcCoversTheWholeFrame)
{
    QByteArray payload(300, '\0');
    // The values wrap within a byte (i = 37 gives 259, stored as 3), and neighbours differ, so a
    // payload shifted by one place would show.
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7);
    const QByteArray f = service_frame_v5(33, payload);
    // 7 bytes of head, 300 of payload and 2 of CRC. The length 300 is 0x012C, hence 01 and 2C at
    // offsets 5 and 6.
    ASSERT_EQ(f.size(), 309);
    EXPECT_EQ(quint8(f.at(4)), 33);
    EXPECT_EQ(quint8(f.at(5)), 0x01);
    EXPECT_EQ(quint8(f.at(6)), 0x2C);
    EXPECT_EQ(f.mid(7, 300), payload);
    const quint16 crc = test::peer_crc16(f.left(307));
    EXPECT_EQ(quint8(f.at(307)), crc >> 8);
    EXPECT_EQ(quint8(f.at(308)), crc & 0xFF);
    // 65536 does not fit the 16-bit length field; the result is an empty frame, not one whose
    // length wrapped to 0.
    EXPECT_TRUE(service_frame_v5(1, QByteArray(65536, 'x')).isEmpty());
}

TEST(ServiceFrames, SmallRoutinesTable)
{
    // The cases fit one rule: a reply passes when it is a beginning of the ack, from nothing at
    // all up to the whole. A differing byte or one byte too many fails it.
    struct OkiCase { QByteArray reply; bool ok; };
    const OkiCase okis[] = {
        {service_ack(), true},
        {{}, true},
        {service_ack().left(5), true},
        {hexBytes("240100000000"), true},
        {hexBytes("2401000000000000EA91"), false},
        {hexBytes("25"), false},
        {hexBytes("24010000000100"), false},
        {service_ack() + 'x', false},
    };
    for (const auto& c : okis)
        EXPECT_EQ(oki(c.reply), c.ok) << c.reply.toHex().constData();

    struct PadCase { int len; int block; int out; };
    // An empty input still gets a full block, while a length that is already a multiple gets
    // nothing added: 16 stays 16, 17 becomes 32.
    const PadCase pads[] = {{0, 16, 16}, {16, 16, 16}, {17, 16, 32}, {16, 32, 32}, {1, 8, 8}};
    for (const auto& c : pads) {
        const QByteArray in(c.len, 'a');
        const QByteArray out = PadWithZeros(in, c.block);
        EXPECT_EQ(out.size(), c.out) << c.len << "/" << c.block;
        EXPECT_TRUE(out.startsWith(in));
        // The input holds no zeros, so each zero counted is padding.
        EXPECT_EQ(out.count('\0'), c.out - c.len);
    }

    // Five bytes, lowest first: 4294967301 is 2^32 + 5, so 05 comes first and 01 last.
    struct IntCase { qint64 value; const char* bytes; qint64 back; };
    const IntCase ints[] = {
        {4294967301LL, "0500000001", 4294967301LL},
        {0, "0000000000", 0},
        {0xFFFFFFFFFFLL, "ffffffffff", 0xFFFFFFFFFFLL},
        {0x1234567890ABLL, "ab90785634", 0x34567890ABLL},  // bits above 40 dropped
    };
    for (const auto& c : ints) {
        quint8 b[5];
        IntToArr(b, c.value);
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b), 5).toHex(), QByteArray(c.bytes));
        EXPECT_EQ(ArrToInt(b), c.back);
    }

    EXPECT_EQ(bcd_digits(hexBytes("354001")), QStringLiteral("354001"));
    // Each half byte is one digit, so 8 bytes give 16 digits and the caller cuts the spare last
    // one.
    EXPECT_EQ(bcd_digits(hexBytes("3540011234567890")).left(15), QStringLiteral("354001123456789"));

    // A code without a text of its own, 0 included, is shown by number.
    struct ErrCase { int code; const char* text; };
    const ErrCase errs[] = {
        {10060, "Таймаут соединения!"},
        {10061, "Удаленный сервер не отвечает!"},
        {11001, "Указанный хост неизвестен!"},
        {10054, "Существующее соединение принудительно закрыто удаленной стороной!"},
        {12345, "Ошибка [12345]"},
        {0, "Ошибка [0]"},
    };
    for (const auto& c : errs)
        EXPECT_EQ(get_socket_error(c.code), QString::fromUtf8(c.text)) << c.code;

    // Each byte becomes the character of the same code, and a zero byte is kept. The length 4 is
    // needed because fromUtf16 would otherwise stop at that zero.
    EXPECT_EQ(getstr(hexBytes("2448ff00")), QString::fromUtf16(u"$H\u00ff\u0000", 4));
}

TEST(ServiceFrames, ValidPacketIsKeyedByTheDevicePassword)
{
    const quint32 password = 470913;
    QByteArray p("$\x02", 2);
    for (int i = 0; i < 13; ++i)
        p.append(char(0x30 + i));
    QByteArray keyed = p;
    // The password goes into the CRC high byte first, 470913 as 00 07 2F 81, but is not part of
    // the packet: the CRC runs over 19 bytes and 17 are sent.
    for (int shift = 24; shift >= 0; shift -= 8)
        keyed.append(char((password >> shift) & 0xFF));
    const quint16 crc = test::peer_crc16(keyed);
    p.append(char(crc >> 8));
    p.append(char(crc & 0xFF));
    ASSERT_EQ(p.size(), 17);
    EXPECT_TRUE(valid_packet(p, password));
    EXPECT_FALSE(valid_packet(p, password + 1));
    // Sixteen bytes alone earn no pass: the 16-byte form accepted below starts with '$', 1 and
    // this one with '$', 2.
    EXPECT_FALSE(valid_packet(p.left(16), password));
    EXPECT_FALSE(valid_packet(QByteArray("$"), password));
    EXPECT_FALSE(valid_packet(QByteArray(), password));

    // The four kinds that carry no CRC pass with any password.
    const QByteArray free[] = {
        QByteArray("$\x07zzzzzzzz", 10),
        QByteArray("$01GS,text*12!\r\n"),      // 'G' 'S' at 3..4, '*' at L-6, '!' at L-3
        QByteArray("$01$text,1*12!\r\n"),      // '$' at 3, '*' at L-6, '!' at L-3
        QByteArray("$\x01") + QByteArray(14, 'q'),  // a 16-byte record packet
        QByteArray("$\x01") + QByteArray(16, 'q'),  // one 16-byte record behind "$", 1
    };
    for (const QByteArray& f : free)
        EXPECT_TRUE(valid_packet(f, password + 99)) << f.toHex().constData();
}

TEST(ServiceFrames, ReplyShapeMeasuresBothGenerations)
{
    qsizetype size = 0;
    const QByteArray v5 = test::peer_frame_v5(49, QByteArray(600, 'z'));
    // The low length byte is at offset 6, so six bytes do not yet tell the size.
    EXPECT_EQ(service_reply_shape(v5.left(6)), ReplyShape::Incomplete);
    EXPECT_EQ(service_reply_shape(v5.left(608)), ReplyShape::Incomplete);
    // Two bytes of a following frame are already there; the size must be 609, the first frame
    // alone, so that the rest can be kept.
    EXPECT_EQ(service_reply_shape(v5 + "$\x01", &size), ReplyShape::Complete);
    EXPECT_EQ(size, 609);
    const QByteArray v1 = test::peer_frame_v1("AUT", "Y");
    // "$AUTY" without its two CRC bytes.
    EXPECT_EQ(service_reply_shape(v1.left(5)), ReplyShape::Incomplete);
    EXPECT_EQ(service_reply_shape(v1), ReplyShape::Complete);
    // A reply must have '$' as its first byte; one further in is not searched for.
    EXPECT_EQ(service_reply_shape("x$HAN"), ReplyShape::Unknown);
}

TEST(ServiceFrames, InflateAndTheGetCut)
{
    const QByteArray text = "$GET" + QByteArray("ab") + "$GET" + QByteArray(40, 'r');
    const QByteArray z = test::peer_zlib(text);
    QByteArray out;
    EXPECT_EQ(inflate_reply(z, &out), InflateResult::Done);
    EXPECT_EQ(out, text);
    EXPECT_EQ(cut_get_reply(out), QByteArray("$GETab"));
    // "$GEX" matches the marker only in part, so nothing is cut.
    EXPECT_EQ(cut_get_reply("$GETab$GEX123"), QByteArray("$GETab$GEX123"));
    // A stream cut short asks for more bytes, while data that is no stream at all is Bad, so a
    // reader need not wait for the rest of it.
    EXPECT_EQ(inflate_reply(z.left(z.size() - 3), &out), InflateResult::NeedMore);
    EXPECT_EQ(inflate_reply("$HANY and more", &out), InflateResult::Bad);
}

TEST(ServiceLoginPlaintexts, SizesAndLayout)
{
    // Each text follows its length byte. The literals are split because "\x03abc" would be read as
    // one long hex escape.
    EXPECT_EQ(aut_payload("abc", "12345"), QByteArray("\x03" "abc" "\x05" "12345"));

    const QByteArray empty = object_login_plaintext("0102030405060708", "", true);
    EXPECT_EQ(empty, hexBytes("01020304050607080000000000000000"));
    // 8 + 9 = 17 bytes, so a second block is needed and 15 zeros fill it.
    const QByteArray nine = object_login_plaintext("0102030405060708", "123456789", false);
    ASSERT_EQ(nine.size(), 32);
    EXPECT_EQ(nine.left(8), QByteArray(8, '\0'));  // identity only in mode 6
    EXPECT_EQ(nine.mid(8, 9), QByteArray("123456789"));
    EXPECT_EQ(nine.mid(17), QByteArray(15, '\0'));
    EXPECT_EQ(service_encrypt(nine).size(), 32);

    // 3 + 1 + 5 = 9 bytes and 7 zeros. The split after \0 keeps the compiler from reading \012 as
    // an octal escape.
    EXPECT_EQ(account_login_plaintext("abc", "12345"), QByteArray("abc\0" "12345", 9) + QByteArray(7, '\0'));
    EXPECT_EQ(account_login_plaintext(QString(7, u'l'), QString(7, u'p')).size(), 16);  // just fits
    // 7 + 1 + 8 fills 16 exactly and leaves no room for the closing zero, so a block is added,
    // unlike in PadWithZeros.
    EXPECT_EQ(account_login_plaintext(QString(7, u'l'), QString(8, u'p')).size(), 32);  // a zero must follow
}

TEST(ServiceCipher, FreshChainPerPlaintextAndPeerAgrees)
{
    // Two equal blocks, so that chaining shows: without it both halves of the result would be the
    // same.
    const QByteArray plain = QByteArray("0123456789abcdef") + QByteArray("0123456789abcdef");
    const QByteArray c = service_encrypt(plain);
    ASSERT_EQ(c.size(), 32);
    EXPECT_NE(c.left(16), c.mid(16));                 // chained within one plaintext
    EXPECT_EQ(service_encrypt(plain.left(16)), c.left(16));  // each call starts at the vector
    EXPECT_EQ(test::peer_aes(plain, true), c);
    EXPECT_EQ(service_decrypt(c), plain);
    // FIPS 197 AES-128 with this key and vector, first block of 16 zeros,
    // worked out by the peer's separate call.
    EXPECT_EQ(service_encrypt(QByteArray(16, '\0')), test::peer_aes(QByteArray(16, '\0'), true));
}

TEST(ServiceLoginPlaintexts, LoginAnswerIsAWholeFrameOfCommand32)
{
    const QByteArray a = service_login_answer();
    // 3 payload bytes and the 9 around them, 12 in all.
    EXPECT_EQ(a, test::peer_frame_v5(32, "OK5"));
}

}  // namespace
