#include "intake/service_login.h"

#include "data/objects.h"
#include "intake/service_cipher.h"
#include "intake/service_frames.h"
#include "intake/service_sock.h"
#include "intake/service_texts.h"
#include "shell/cp1251.h"

#include <QThread>

namespace corvane {

namespace st = service_text;

QByteArray service_login_answer()
{
    return QByteArray(reinterpret_cast<const char*>(kServiceLoginAnswer.data()),
                      kServiceLoginAnswer.size());
}

QByteArray aut_payload(const QString& login, const QString& password)
{
    const QByteArray l = toCp1251(login).left(255);
    const QByteArray p = toCp1251(password).left(255);
    QByteArray out;
    out.append(char(l.size()));
    out.append(l);
    out.append(char(p.size()));
    out.append(p);
    return out;
}

QByteArray object_login_plaintext(const QString& imei, const QString& pass, bool mode6)
{
    QByteArray out(8, '\0');
    if (mode6) {
        for (int k = 0; k < 8; ++k) {
            bool ok = false;
            const uint v = imei.mid(2 * k, 2).toUInt(&ok, 16);
            out[k] = ok ? char(v) : '\0';
        }
    }
    out.append(toCp1251(pass).left(248));
    return PadWithZeros(out, 16);
}

QByteArray account_login_plaintext(const QString& login, const QString& password)
{
    QByteArray l = toCp1251(login);
    QByteArray p = toCp1251(password);
    if (l.size() + p.size() > 238)
        p = p.left(qMax<qsizetype>(0, 238 - l.size()));
    l = l.left(238);
    QByteArray out = l;
    out.append('\0');
    out.append(p);
    out.append('\0');  // at least one zero follows the password
    return PadWithZeros(out, 16);
}

bool connect_with_attempts(ServiceSock& sock, ServiceReport& report, int attempts, int pauseMs)
{
    int attempt = 0;
    while (!sock.connected() && attempt < attempts) {
        ++attempt;
        report.status(QString::fromUtf8(st::kAttempt) + QString::number(attempt));
        if (!sock.connect_service()) {
            report.status(QString::fromUtf8(st::kNoAnswer));
            if (pauseMs > 0 && attempt < attempts)
                QThread::msleep(pauseMs);
        }
    }
    if (!sock.connected()) {
        report.status(QString::fromUtf8(st::kCannotConnect));
        sock.close_sock();
        return false;
    }
    if (attempt > 0)
        report.status(QString::fromUtf8(st::kConnected));
    return true;
}

bool aut_service(ServiceSock& sock, ServiceReport& report)
{
    if (!connect_with_attempts(sock, report, kServiceV1ConnectAttempts, 250))
        return false;
    sock.serviceReplyText.clear();
    sock.txPayload.clear();
    QByteArray reply;
    if (sock.send_buf("HAN"))
        reply = sock.read_bytes(false, kServiceReplySeconds);
    sock.serviceReplyText = getstr(reply);
    if (sock.serviceReplyText.mid(1, 4) != u"HANY") {
        sock.close_sock();
        return false;
    }
    sock.txPayload = aut_payload(sock.config().login, sock.config().password);
    reply.clear();
    if (sock.send_buf("AUT"))
        reply = sock.read_bytes(false, kServiceReplySeconds);
    sock.serviceReplyText = getstr(reply);
    if (sock.serviceReplyText.mid(1, 4) == u"AUTY") {
        report.status(QString::fromUtf8(st::kLoggedIn));
        return true;
    }
    sock.close_sock();
    if (!sock.config().autoTracking)
        report.balloon(QString::fromUtf8(st::kAttention), QString::fromUtf8(st::kBadLogin));
    return false;
}

bool aut_service2(ServiceSock& sock, const obj& object, bool interactive, ServiceReport& report)
{
    if (!connect_with_attempts(sock, report, kServiceConnectAttempts, 0))
        return false;
    const bool mode6 = sourceKind(sock.config().source()).serviceGeneration() == 5;
    sock.txPayload = service_encrypt(object_login_plaintext(object.imei, object.pass, mode6));
    sock.serviceReplyText.clear();
    QByteArray reply;
    if (!sock.txPayload.isEmpty() && sock.send_buf2(32))
        reply = sock.read_bytes(false, kServiceReplySeconds);
    sock.serviceReplyText = getstr(reply);
    const QByteArray answer = service_login_answer();
    if (!reply.isEmpty() && reply.size() <= answer.size() && answer.startsWith(reply)) {
        report.status(QString::fromUtf8(st::kLoggedIn));
        return true;
    }
    sock.close_sock();
    if (sock.config().autoTracking || !interactive) {
        report.errorLine(QString::fromUtf8(st::kObject) + u' ' + QString::number(object.id_obj)
                         + QStringLiteral(" (\"") + object.name + QStringLiteral("\" ")
                         + object.gos_number + QStringLiteral(") ") + QString::fromUtf8(st::kBadLogin));
    } else {
        report.balloon(QString::fromUtf8(st::kAttention), QString::fromUtf8(st::kBadLogin));
    }
    return false;
}

}  // namespace corvane
