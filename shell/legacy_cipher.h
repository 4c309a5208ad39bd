#pragma once
// The file cipher of the earlier params.cip format, which is only read:
// triple DES over a 24-byte block in the library's chained mode, keyed with
// the MD4 digest of a key text. MD4 and DES come from libcrypto.
//
// Block cipher (24 bytes = three 8-byte DES lanes):
//   key    MD4(key text), 16 bytes, zero-extended to 24: K1 = bytes 0..7,
//          K2 = 8..15, K3 = 16..23
//   E      every lane DES-encrypted with K1; the block rotated left by four
//          bytes; every lane DES-decrypted with K2; rotated again; every lane
//          DES-encrypted with K3. D is the exact inverse.
// Chained mode:
//   the feedback F starts as E(24 bytes of 0xFF);
//   a whole block: C = E(P xor F), then F = F xor C;
//   a last partial block of r bytes: C = P xor the first r bytes of E(F).
// The ciphertext is as long as the plaintext.
#include <QByteArray>
#include <QtGlobal>

#include <array>

#include <openssl/des.h>

namespace corvane {

// The key text of the earlier connection file.
inline constexpr char kLegacyParamsKey[] = "qw58Rxkvd";
// First 8 bytes of a deciphered earlier connection file that asks for the
// default connection values.
inline constexpr char kLegacyDefaultsMarker[] = "CVDFLT00";

// RFC 1320 MD4 digest (16 bytes).
QByteArray md4(const QByteArray& data);

// FIPS 46 DES of one 8-byte block (parity bits of the key are ignored).
using DesBlock = std::array<quint8, 8>;
DesBlock desEncrypt(const DesBlock& key, const DesBlock& block);
DesBlock desDecrypt(const DesBlock& key, const DesBlock& block);

class LegacyCipher {
public:
    static constexpr int kBlockSize = 24;
    using Block = std::array<quint8, kBlockSize>;

    explicit LegacyCipher(const QByteArray& keyText = QByteArray(kLegacyParamsKey));

    Block encryptBlock(const Block& in) const;
    Block decryptBlock(const Block& in) const;
    // The feedback the chained mode starts from: E(24 bytes of 0xFF).
    Block initialFeedback() const;

    // Deciphers a whole file in the chained mode, in memory.
    QByteArray decipher(const QByteArray& data) const;

private:
    std::array<DES_key_schedule, 3> keys_;
};

}  // namespace corvane
