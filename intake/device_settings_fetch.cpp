/*
 * Sends one settings command and sorts the answer into the four SettingsFetch results, with the
 * raw reply kept in sock.serviceReply.
 */
#include "intake/device_settings_fetch.h"

#include "intake/service_frames.h"
#include "intake/service_replies.h"
#include "intake/service_sock.h"

namespace corvane {

SettingsFetch fetch_settings_record(ServiceSock& sock, quint8 command, quint32 password, int seconds,
                                    QByteArray* record)
{
    sock.txPayload.clear();
    if (!sock.send_buf2(command)) {
        sock.close_sock();
        return SettingsFetch::NotSent;
    }
    sock.serviceReply.clear();
    const QByteArray reply = sock.read_bytes(false, seconds);
    sock.serviceReply = reply;
    if (reply.isEmpty() || !valid_packet(reply, password)) {
        sock.close_sock();
        return SettingsFetch::NoReply;
    }
    // The size test comes first, since the at() calls need those bytes.
    if (reply.size() < kServiceV5Header || reply.at(0) != '$' || reply.at(1) != char(1) || quint8(reply.at(4)) != 2)
        return SettingsFetch::NotSettings;
    // mid() stops at the end of the reply: a length of 200 with 50 bytes present gives 50.
    const qsizetype length = be16_at(reply, 5);
    if (record)
        *record = reply.mid(kServiceV5Header, length);
    return SettingsFetch::Settings;
}

}  // namespace corvane
