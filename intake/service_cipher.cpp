/*
 * Runs AES over whole blocks through the library's EVP interface; both directions share one
 * function and differ only in the flag given to the init call. A failure returns an empty array,
 * as does input shorter than one block.
 */
#include "intake/service_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace corvane {

namespace {

QByteArray run(const QByteArray& input, bool encrypt)
{
    // Of 37 bytes, 32 are processed and the last 5 dropped.
    const qsizetype whole = input.size() - input.size() % 16;
    if (whole == 0)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx)
        return {};
    unsigned char key[16];
    memcpy(key, kServiceCipherKey, 16);
    const auto* iv = reinterpret_cast<const unsigned char*>(kServiceCipherIv);
    const int ok = EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0);
    // The context has taken the key by now, so the stack copy is wiped before the result is
    // tested.
    OPENSSL_cleanse(key, sizeof key);
    // With padding left on, encryption would add a block and decryption would look for padding to
    // strip.
    if (ok != 1 || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return {};
    QByteArray out(whole + 16, Qt::Uninitialized);
    int n = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(input.constData()), int(whole)) != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
        return {};
    out.resize(n + tail);
    return out;
}

}  // namespace

QByteArray service_encrypt(const QByteArray& plain) { return run(plain, true); }
QByteArray service_decrypt(const QByteArray& cipher) { return run(cipher, false); }

}  // namespace corvane
