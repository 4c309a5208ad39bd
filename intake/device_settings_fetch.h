#pragma once
// The device programmer's exchange with the remote service: after the
// object's login, command 17 asks for the settings for update and command
// 1 for the settings the device last reported; each answer is a frame of
// command 2 whose payload is a settings record (hard.blb bytes).
#include <QByteArray>
#include <QtGlobal>

namespace corvane {

class ServiceSock;

enum class SettingsFetch {
    NotSent,      // the request could not be written (the connection is closed)
    NoReply,      // empty, or refused by the packet check (the connection is closed)
    NotSettings,  // a valid reply of another kind: passed over
    Settings,     // a settings record (possibly empty) in *record
};

inline constexpr quint8 kCommandUpdateSettings = 17;
inline constexpr quint8 kCommandActualSettings = 1;

// One request (17 or 1) and its answer, read without inflating within
// `seconds`; `password` keys the packet check.
SettingsFetch fetch_settings_record(ServiceSock& sock, quint8 command, quint32 password, int seconds,
                                    QByteArray* record);

}  // namespace corvane
