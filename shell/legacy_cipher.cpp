#include "shell/legacy_cipher.h"

#include <cstring>

namespace corvane {
namespace {

// ---- MD4 (RFC 1320) ----

quint32 rotl(quint32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void md4Block(quint32 state[4], const quint8* p)
{
    quint32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = quint32(p[4 * i]) | quint32(p[4 * i + 1]) << 8 | quint32(p[4 * i + 2]) << 16
               | quint32(p[4 * i + 3]) << 24;
    quint32 a = state[0], b = state[1], c = state[2], d = state[3];
    const auto f = [](quint32 x, quint32 y, quint32 z) { return (x & y) | (~x & z); };
    const auto g = [](quint32 x, quint32 y, quint32 z) { return (x & y) | (x & z) | (y & z); };
    const auto h = [](quint32 x, quint32 y, quint32 z) { return x ^ y ^ z; };
    static constexpr int r1[4] = {3, 7, 11, 19};
    for (int i = 0; i < 16; ++i) {
        const quint32 t = rotl(a + f(b, c, d) + x[i], r1[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    static constexpr int o2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static constexpr int r2[4] = {3, 5, 9, 13};
    for (int i = 0; i < 16; ++i) {
        const quint32 t = rotl(a + g(b, c, d) + x[o2[i]] + 0x5A827999u, r2[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    static constexpr int o3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    static constexpr int r3[4] = {3, 9, 11, 15};
    for (int i = 0; i < 16; ++i) {
        const quint32 t = rotl(a + h(b, c, d) + x[o3[i]] + 0x6ED9EBA1u, r3[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    state[0] += a, state[1] += b, state[2] += c, state[3] += d;
}

// ---- DES (FIPS 46-3); bit 1 is the most significant bit ----

constexpr quint8 kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                            62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                            57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                            61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr quint8 kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                            38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                            36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                            34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr quint8 kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                           2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr quint8 kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                             10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                             63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                             14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr quint8 kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                             26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                             51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr quint8 kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr quint8 kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9, 7,  2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4, 13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7,  8, 15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11},
};

template <std::size_t N>
quint64 permute(quint64 in, int inBits, const quint8 (&table)[N])
{
    quint64 out = 0;
    for (std::size_t i = 0; i < N; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
    return out;
}

quint64 toU64(const quint8* b)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    return v;
}

void fromU64(quint64 v, quint8* b)
{
    for (int i = 7; i >= 0; --i, v >>= 8)
        b[i] = quint8(v);
}

using Subkeys = std::array<quint64, 16>;

Subkeys desSchedule(const quint8* key)
{
    const quint64 cd = permute(toU64(key), 64, kPC1);
    quint32 c = quint32(cd >> 28) & 0x0FFFFFFFu;
    quint32 d = quint32(cd) & 0x0FFFFFFFu;
    Subkeys k{};
    for (int i = 0; i < 16; ++i) {
        const int s = kShifts[i];
        c = ((c << s) | (c >> (28 - s))) & 0x0FFFFFFFu;
        d = ((d << s) | (d >> (28 - s))) & 0x0FFFFFFFu;
        k[i] = permute((quint64(c) << 28) | d, 56, kPC2);
    }
    return k;
}

// The S-boxes followed by the permutation P: entry [j][six] is the output
// nibble of S-box j for the six input bits, already moved to where P puts it.
struct SpTable {
    std::array<std::array<quint32, 64>, 8> v{};
};

constexpr SpTable makeSpTable()
{
    SpTable t;
    for (int j = 0; j < 8; ++j) {
        for (int six = 0; six < 64; ++six) {
            const int row = ((six & 0x20) >> 4) | (six & 1);
            const int col = (six >> 1) & 0x0F;
            const quint32 placed = quint32(kS[j][row * 16 + col]) << (28 - 4 * j);
            quint32 out = 0;
            for (int i = 0; i < 32; ++i)
                out = (out << 1) | ((placed >> (32 - kP[i])) & 1u);
            t.v[j][six] = out;
        }
    }
    return t;
}

constexpr SpTable kSp = makeSpTable();

quint32 feistel(quint32 r, quint64 subkey)
{
    // The expansion E takes, for S-box j, the six bits 4j .. 4j+5 of R
    // (1-based, circular): R rotated so that bit 4j leads.
    quint32 out = 0;
    for (int j = 0; j < 8; ++j) {
        const int rot = (4 * j - 1) & 31;
        const quint32 lead = rot == 0 ? r : (r << rot) | (r >> (32 - rot));
        const int six = int((lead >> 26) ^ (subkey >> (42 - 6 * j))) & 0x3F;
        out |= kSp.v[j][six];
    }
    return out;
}

void desCrypt(const Subkeys& k, bool decrypt, const quint8* in, quint8* out)
{
    const quint64 ip = permute(toU64(in), 64, kIP);
    quint32 l = quint32(ip >> 32), r = quint32(ip);
    for (int i = 0; i < 16; ++i) {
        const quint32 t = r;
        r = l ^ feistel(r, k[decrypt ? 15 - i : i]);
        l = t;
    }
    fromU64(permute((quint64(r) << 32) | l, 64, kFP), out);
}

using Block = LegacyCipher::Block;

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

void cryptLanes(const Subkeys& k, bool decrypt, Block& b)
{
    for (int lane = 0; lane < 3; ++lane)
        desCrypt(k, decrypt, b.data() + 8 * lane, b.data() + 8 * lane);
}

}  // namespace

QByteArray md4(const QByteArray& data)
{
    quint32 state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    const auto* p = reinterpret_cast<const quint8*>(data.constData());
    const qsizetype n = data.size();
    qsizetype done = 0;
    for (; done + 64 <= n; done += 64)
        md4Block(state, p + done);
    quint8 tail[128] = {};
    const qsizetype rest = n - done;
    std::memcpy(tail, p + done, size_t(rest));
    tail[rest] = 0x80;
    const int tailLen = rest < 56 ? 64 : 128;
    const quint64 bits = quint64(n) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailLen - 8 + i] = quint8(bits >> (8 * i));
    md4Block(state, tail);
    if (tailLen == 128)
        md4Block(state, tail + 64);
    QByteArray out(16, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = char(quint8(state[i] >> (8 * j)));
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
    quint8 key[kBlockSize] = {};
    const QByteArray digest = md4(keyText);
    std::memcpy(key, digest.constData(), size_t(digest.size()));
    for (int i = 0; i < 3; ++i)
        keys_[i].subkeys = desSchedule(key + 8 * i);
}

LegacyCipher::Block LegacyCipher::encryptBlock(const Block& in) const
{
    Block b = in;
    cryptLanes(keys_[0].subkeys, false, b);
    b = rotateLeft4(b);
    cryptLanes(keys_[1].subkeys, true, b);
    b = rotateLeft4(b);
    cryptLanes(keys_[2].subkeys, false, b);
    return b;
}

LegacyCipher::Block LegacyCipher::decryptBlock(const Block& in) const
{
    Block b = in;
    cryptLanes(keys_[2].subkeys, true, b);
    b = rotateRight4(b);
    cryptLanes(keys_[1].subkeys, false, b);
    b = rotateRight4(b);
    cryptLanes(keys_[0].subkeys, true, b);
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
        for (int j = 0; j < kBlockSize; ++j) {
            dst[i + j] = p[j] ^ feedback[j];
            feedback[j] ^= c[j];
        }
    }
    if (i < data.size()) {
        const Block pad = encryptBlock(feedback);
        for (qsizetype j = 0; i + j < data.size(); ++j)
            dst[i + j] = in[i + j] ^ pad[j];
    }
    return out;
}

}  // namespace corvane
