#pragma once
// The logins of both generations: HAN + AUT (generation 1) and the
// encrypted object login, command 32 (generation 5).
#include "intake/service_config.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace corvane {

class ServiceSock;
struct obj;

// The answer of the service to an accepted object login (command 32): a
// frame of command 32 with the payload "OK5" and its CRC.
inline constexpr std::array<quint8, 12> kServiceLoginAnswer = {
    0x24, 0x01, 0x00, 0x00, 0x20, 0x00, 0x03, 'O', 'K', '5', 0x57, 0x93};
QByteArray service_login_answer();

inline constexpr int kServiceConnectAttempts = 3;
inline constexpr int kServiceV1ConnectAttempts = 2;
inline constexpr int kServiceReplySeconds = 3;

// [length][login][length][password], the texts in cp1251.
QByteArray aut_payload(const QString& login, const QString& password);
// Command 32: 8 identity bytes (the imei's hex pairs in mode 6, else zeros)
// and the password, zero-filled to a multiple of 16 (at least 16).
QByteArray object_login_plaintext(const QString& imei, const QString& pass, bool mode6);
// Command 48: login, 0, password, zeros up to a multiple of 16 of L + P + 2.
QByteArray account_login_plaintext(const QString& login, const QString& password);

// Connects (when needed) with up to `attempts` tries, each within the
// socket's connect time limit, with the status lines of a connection.
bool connect_with_attempts(ServiceSock& sock, ServiceReport& report, int attempts, int pauseMs);

// Generation 1: HAN, then AUT with the configured login. Open on success,
// closed on failure.
bool aut_service(ServiceSock& sock, ServiceReport& report);

// Generation 5: the object login of `object`. Open on success, closed on
// failure (reported on the errors panel when not interactive or tracking
// automatically, else by a balloon).
bool aut_service2(ServiceSock& sock, const obj& object, bool interactive, ServiceReport& report);

}  // namespace corvane
