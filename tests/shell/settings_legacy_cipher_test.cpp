/*
 * Checks MD4 and DES against fixed vectors, then LegacyCipher as a block cipher and in its chained
 * mode. The forward direction of the chained mode comes from legacyEncipher, which uses the
 * encryptBlock and initialFeedback of the class under test. A round trip alone would therefore
 * miss a change that alters both directions alike; the fixed answer in KnownAnswer catches it.
 */
#include "shell/legacy_cipher.h"
#include "tests/shell/settings_legacy_writer.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Copies as many bytes as the text holds, so hex must not give more than the eight bytes of a DES
// block, which is 16 digits.
DesBlock block(const char* hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    DesBlock out{};
    std::copy(b.begin(), b.end(), out.begin());
    return out;
}

TEST(LegacyCipher, Md4PublishedVectors)
{
    // RFC 1320, appendix A.5.
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "043f8582f241db351ce627e153e7f0e4"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "e33b4ddc9c38f2199c3e7b164fcc0536"},
    };
    // toHex writes lower-case digits, so the expected digests have to be in lower case.
    for (const Case& c : cases)
        EXPECT_EQ(md4(QByteArray(c.text)).toHex(), QByteArray(c.digest)) << c.text;
}

TEST(LegacyCipher, DesPublishedVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},  // "Now is t"
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},  // NBS variable plaintext
        {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},  // NBS variable key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each direction is held against the table by itself, so matching errors in the two cannot
        // cancel out.
        EXPECT_EQ(desEncrypt(block(c.key), block(c.plain)), block(c.cipher));
        EXPECT_EQ(desDecrypt(block(c.key), block(c.cipher)), block(c.plain));
    }
}

TEST(LegacyCipher, BlockCipherInvertsAndMixesTheLanes)
{
    const LegacyCipher cipher;
    LegacyCipher::Block b{};
    // With 24 bytes in a block the last value is 23 * 7 = 161, so nothing wraps and the bytes all
    // differ.
    for (int i = 0; i < LegacyCipher::kBlockSize; ++i)
        b[i] = quint8(i * 7);
    const LegacyCipher::Block c = cipher.encryptBlock(b);
    EXPECT_EQ(cipher.decryptBlock(c), b);

    // One changed bit of the first lane reaches all three lanes.
    LegacyCipher::Block b2 = b;
    b2[0] ^= 1;
    const LegacyCipher::Block c2 = cipher.encryptBlock(b2);
    // The lanes of eight bytes are compared one by one, because comparing whole blocks would pass
    // with a single lane changed.
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_FALSE(std::equal(c.begin() + 8 * lane, c.begin() + 8 * lane + 8, c2.begin() + 8 * lane))
            << "lane " << lane;

    // The key text matters.
    EXPECT_NE(LegacyCipher(QByteArray("other")).encryptBlock(b), c);
}

// Files written by the earlier version must keep deciphering the same way.
TEST(LegacyCipher, KnownAnswer)
{
    // The text has 33 bytes, so the answer covers one chained block of 24 and a tail of 9.
    const QByteArray plain("localhost\r\nroot\r\nmk7tza2w\r\n3306\r\n");
    EXPECT_EQ(legacyEncipher(plain).toHex(), QByteArray("01c0c658ee822cdc6ceda966531433ca"
                         "22764d27f7a534fb27ffb044d4f1c95eb2"));
}

TEST(LegacyCipher, ChainedModeRoundTripsEveryLength)
{
    QRandomGenerator rng(7);
    // The lengths lie on and around the multiples of 24, where the tail appears or vanishes; 100
    // gives four blocks and a tail of 4.
    for (int len : {0, 1, 8, 23, 24, 25, 47, 48, 49, 100, 1000}) {
        SCOPED_TRACE(len);
        QByteArray plain(len, '\0');
        for (char& ch : plain)
            ch = char(rng.bounded(256));
        const QByteArray enc = legacyEncipher(plain);
        EXPECT_EQ(enc.size(), plain.size());
        // An empty text equals its enciphered form, and a single byte may do so by chance.
        if (len >= 8) {
            EXPECT_NE(enc, plain);
        }
        EXPECT_EQ(LegacyCipher().decipher(enc), plain);
    }
    // Equal blocks of plaintext give different ciphertext blocks (chaining).
    const QByteArray twice = legacyEncipher(QByteArray(48, 'x'));
    EXPECT_NE(twice.left(24), twice.mid(24));
}

}  // namespace
}  // namespace corvane
