#pragma once
// Test-only writer of the earlier params.cip format: the chained mode of
// LegacyCipher run forwards. The program itself only reads that format.
#include "shell/legacy_cipher.h"

#include <QByteArray>

#include <cstring>

namespace corvane {

inline QByteArray legacyEncipher(const QByteArray& plain,
                                 const LegacyCipher& cipher = LegacyCipher())
{
    constexpr int kB = LegacyCipher::kBlockSize;
    QByteArray out(plain.size(), Qt::Uninitialized);
    LegacyCipher::Block feedback = cipher.initialFeedback();
    qsizetype i = 0;
    for (; i + kB <= plain.size(); i += kB) {
        LegacyCipher::Block p;
        for (int j = 0; j < kB; ++j)
            p[j] = quint8(plain[i + j]) ^ feedback[j];
        const LegacyCipher::Block c = cipher.encryptBlock(p);
        for (int j = 0; j < kB; ++j) {
            out[i + j] = char(c[j]);
            feedback[j] ^= c[j];
        }
    }
    if (i < plain.size()) {
        const LegacyCipher::Block pad = cipher.encryptBlock(feedback);
        for (qsizetype j = 0; i + j < plain.size(); ++j)
            out[i + j] = char(quint8(plain[i + j]) ^ pad[j]);
    }
    return out;
}

}  // namespace corvane
