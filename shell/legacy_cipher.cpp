/*
 * Builds the 24-byte block cipher from libcrypto's single-block DES calls and reads data chained
 * with it. The constructor turns a key text into three DES schedules; the later methods are const
 * and just read them. encryptBlock and decryptBlock use the schedules in opposite order with
 * opposite rotations, so a change to one needs the mirrored change in the other. decipher needs
 * both directions: decryption for whole blocks, encryption for the starting feedback and a short
 * tail.
 */
#include "shell/legacy_cipher.h"

#include <cstring>

#include <openssl/des.h>
#include <openssl/md4.h>

// The one-shot MD4 and the DES block functions of libcrypto work without
// its legacy provider; OpenSSL 3 only marks them deprecated.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace corvane {
namespace {

DES_key_schedule desSchedule(const quint8* key)
{
    DES_cblock k;
    std::memcpy(k, key, sizeof k);
    DES_key_schedule schedule;
    // The digest bytes used as keys carry no parity, so the variant that checks parity would
    // refuse most of them.
    DES_set_key_unchecked(&k, &schedule);  // parity bits are ignored
    return schedule;
}

// Works through local copies, so in and out may be the same bytes, as cryptLanes relies on.
void desCrypt(const DES_key_schedule& k, bool decrypt, const quint8* in, quint8* out)
{
    DES_cblock src;
    DES_cblock dst;
    std::memcpy(src, in, sizeof src);
    DES_ecb_encrypt(&src, &dst, const_cast<DES_key_schedule*>(&k), decrypt ? DES_DECRYPT : DES_ENCRYPT);
    std::memcpy(out, dst, sizeof dst);
}

using Block = LegacyCipher::Block;

// Moves byte 4 to place 0 and bytes 0..3 to 20..23. Four bytes are half a lane, so in the next
// pass each lane mixes halves of two neighbours; without the rotation the three lanes would never
// affect each other.
Block rotateLeft4(const Block& b)
{
    Block out;
    for (int i = 0; i < LegacyCipher::kBlockSize; ++i)
        out[i] = b[(i + 4) % LegacyCipher::kBlockSize];
    return out;
}

Block rotateRight4(const Block& b)
{
    Block out;
    for (int i = 0; i < LegacyCipher::kBlockSize; ++i)
        out[(i + 4) % LegacyCipher::kBlockSize] = b[i];
    return out;
}

void cryptLanes(const DES_key_schedule& k, bool decrypt, Block& b)
{
    for (int lane = 0; lane < 3; ++lane)
        desCrypt(k, decrypt, b.data() + 8 * lane, b.data() + 8 * lane);
}

}  // namespace

QByteArray md4(const QByteArray& data)
{
    QByteArray out(MD4_DIGEST_LENGTH, Qt::Uninitialized);
    MD4(reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
        reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

DesBlock desEncrypt(const DesBlock& key, const DesBlock& block)
{
    DesBlock out;
    desCrypt(desSchedule(key.data()), false, block.data(), out.data());
    return out;
}

DesBlock desDecrypt(const DesBlock& key, const DesBlock& block)
{
    DesBlock out;
    desCrypt(desSchedule(key.data()), true, block.data(), out.data());
    return out;
}

LegacyCipher::LegacyCipher(const QByteArray& keyText)
{
    // The digest fills bytes 0..15; the zero initialiser supplies bytes 16..23, which the third
    // schedule reads.
    quint8 key[kBlockSize] = {};
    const QByteArray digest = md4(keyText);
    std::memcpy(key, digest.constData(), size_t(digest.size()));
    for (int i = 0; i < 3; ++i)
        keys_[i] = desSchedule(key + 8 * i);
}

LegacyCipher::Block LegacyCipher::encryptBlock(const Block& in) const
{
    Block b = in;
    cryptLanes(keys_[0], false, b);
    b = rotateLeft4(b);
    cryptLanes(keys_[1], true, b);
    b = rotateLeft4(b);
    cryptLanes(keys_[2], false, b);
    return b;
}

// Undoes encryptBlock from its last step back to its first; the middle pass encrypts because the
// forward one decrypts.
LegacyCipher::Block LegacyCipher::decryptBlock(const Block& in) const
{
    Block b = in;
    cryptLanes(keys_[2], true, b);
    b = rotateRight4(b);
    cryptLanes(keys_[1], false, b);
    b = rotateRight4(b);
    cryptLanes(keys_[0], true, b);
    return b;
}

LegacyCipher::Block LegacyCipher::initialFeedback() const
{
    Block ff;
    ff.fill(0xFF);
    return encryptBlock(ff);
}

QByteArray LegacyCipher::decipher(const QByteArray& data) const
{
    QByteArray out(data.size(), Qt::Uninitialized);
    Block feedback = initialFeedback();
    const auto* in = reinterpret_cast<const quint8*>(data.constData());
    auto* dst = reinterpret_cast<quint8*>(out.data());
    qsizetype i = 0;
    for (; i + kBlockSize <= data.size(); i += kBlockSize) {
        Block c;
        std::memcpy(c.data(), in + i, kBlockSize);
        const Block p = decryptBlock(c);
        // The plaintext byte must be taken before the feedback byte changes. The feedback gathers
        // every ciphertext block so far, not just the previous one: after two blocks it is F0 xor
        // C1 xor C2.
        for (int j = 0; j < kBlockSize; ++j) {
            dst[i + j] = p[j] ^ feedback[j];
            feedback[j] ^= c[j];
        }
    }
    // With 50 bytes the loop stops at i = 48 and the last 2 bytes are xored with the first 2 of
    // the pad. Empty input skips both parts and gives an empty result.
    if (i < data.size()) {
        const Block pad = encryptBlock(feedback);
        for (qsizetype j = 0; i + j < data.size(); ++j)
            dst[i + j] = in[i + j] ^ pad[j];
    }
    return out;
}

}  // namespace corvane
