#pragma once
// The service cipher: AES-128-CBC without padding, keyed and chained from
// fixed texts; every plaintext and every record starts a fresh context, so
// the chaining begins at the vector each time. Inputs are whole 16-byte
// blocks; a trailing partial block is left out.
#include <QByteArray>

namespace corvane {

inline constexpr char kServiceCipherKey[] = "7kqzTRmE7kqzTRmE";
inline constexpr char kServiceCipherIv[] = "d09e3f5cd09e3f5c";

// Empty on a failure of the cipher library.
QByteArray service_encrypt(const QByteArray& plain);
QByteArray service_decrypt(const QByteArray& cipher);

}  // namespace corvane
