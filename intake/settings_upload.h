#pragma once
// `send_tarvisk5`: one object's settings record uploaded to the remote
// service with generation-5 command 35, after the object's own login
// (command 32). The record is read from the object's gps_objects row,
// found by its id_obj (not by a row number that might name another
// object), with the defaults of unreadable values.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace corvane {

class ServiceReport;
class ServiceSock;
struct obj;

// The columns of a gps_objects row the record carries.
struct ObjectSettingsRow {
    QString name;
    QString client;
    int idGroup = 0;
    QString plate;
    float chargeFuel = 10.0f;
    QByteArray drivers;
    int minfuel = 0;
    int maxfuel = 4095;
    int capacity = 40;
    int maxspeed = 160;
    QByteArray options;
    QByteArray hard;  // the device settings, empty unless asked for
};

// The row of object `idObj`; false when there is none. NULL values keep
// the defaults above; `hard` is read only when asked for.
bool readObjectSettingsRow(QSqlDatabase db, qint32 idObj, bool withDeviceSettings, ObjectSettingsRow* out);

// The record: name, password, client and an empty fourth text (1-byte
// lengths), the rest's length K (BE16), the group, the plate, charge_fuel
// as a little-endian float, drivers, the four fuel values (BE16), options
// and the device settings (BE16 lengths).
QByteArray object_settings_record(const ObjectSettingsRow& row, const QString& password);

inline constexpr int kSettingsReplySeconds = 5;

// The upload: log in the object, send its record (the device settings only
// when asked for and the object's type is not 0), read the answer. False
// when the exchange failed (the link lamp); the connection is closed in
// every case. Lines: "Авторизация<id>:<name>", "Передача настроек",
// "Настройки переданы" or "Ошибка...".
bool send_tarvisk5(ServiceSock& sock, QSqlDatabase db, const obj& object, bool withDeviceSettings,
                   ServiceReport& report, int seconds = kSettingsReplySeconds);

}  // namespace corvane
