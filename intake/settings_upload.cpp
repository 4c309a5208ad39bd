/*
 * Packs one object's settings into a binary record and uploads it in a single exchange.
 * send_tarvisk5 reads the row from the database, logs the object in, sends the record as command
 * 35 and judges the reply. The login must come before the payload is filled and sent, since both
 * use the same connection. The small helpers above write length-prefixed fields, cutting values
 * that their length field could not express.
 */
#include "intake/settings_upload.h"

#include "data/objects.h"
#include "intake/service_config.h"
#include "intake/service_frames.h"
#include "intake/service_login.h"
#include "intake/service_sock.h"
#include "shell/cp1251.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cstring>

namespace corvane {

namespace {

// The cut is made after the conversion, so the length counts cp1251 bytes: a text of 300
// characters becomes FF and its first 255 bytes.
void text8(QByteArray& b, const QString& text)
{
    const QByteArray t = toCp1251(text).left(255);
    b.append(char(t.size()));
    b.append(t);
}

// 4095 is written as 0F FF; bits above the low 16 are lost.
void be16(QByteArray& b, int v)
{
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}

void blob16(QByteArray& b, const QByteArray& blob)
{
    const QByteArray t = blob.left(65535);
    be16(b, int(t.size()));
    b.append(t);
}

}  // namespace

bool readObjectSettingsRow(QSqlDatabase db, qint32 idObj, bool withDeviceSettings, ObjectSettingsRow* out)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // When several rows share id_obj, the one with the lowest id is used.
    q.prepare(QStringLiteral("SELECT name, client, id_group, gos_number, charge_fuel, minfuel, maxfuel, capacity, "
                             "maxspeed, drivers, options, hard FROM gps_objects WHERE id_obj=? ORDER BY id LIMIT 1"));
    q.addBindValue(idObj);
    // A failed query is treated like a missing row, and *out stays untouched.
    if (!q.exec() || !q.next())
        return false;
    ObjectSettingsRow r;
    // A NULL or a value that does not convert gives the fallback, so an unreadable maxfuel becomes
    // 4095 and not 0.
    auto number = [&q](int at, int fallback) {
        bool ok = false;
        const int v = q.value(at).toInt(&ok);
        return q.value(at).isNull() || !ok ? fallback : v;
    };
    r.name = q.value(0).toString();
    r.client = q.value(1).toString();
    r.idGroup = number(2, 0);
    r.plate = q.value(3).toString();
    bool ok = false;
    const double fuel = q.value(4).toDouble(&ok);
    r.chargeFuel = q.value(4).isNull() || !ok ? 10.0f : float(fuel);
    r.minfuel = number(5, 0);
    r.maxfuel = number(6, 4095);
    r.capacity = number(7, 40);
    r.maxspeed = number(8, 160);
    r.drivers = q.value(9).toByteArray();
    r.options = q.value(10).toByteArray();
    if (withDeviceSettings)
        r.hard = q.value(11).toByteArray();
    if (out)
        *out = r;
    return true;
}

QByteArray object_settings_record(const ObjectSettingsRow& row, const QString& password)
{
    // Built apart from the record because its length has to be written in front of it.
    QByteArray rest;
    rest.append(char(row.idGroup & 0xFF));
    text8(rest, row.plate);
    quint32 bits = 0;
    // Copies the float's bits and sends the low byte first: 10.0f is 0x41200000 and goes out as 00
    // 00 20 41.
    std::memcpy(&bits, &row.chargeFuel, 4);
    for (int shift = 0; shift < 32; shift += 8)
        rest.append(char((bits >> shift) & 0xFF));
    blob16(rest, row.drivers);
    be16(rest, row.minfuel);
    be16(rest, row.maxfuel);
    be16(rest, row.capacity);
    be16(rest, row.maxspeed);
    blob16(rest, row.options);

    QByteArray record;
    text8(record, row.name);
    text8(record, password);
    text8(record, row.client);
    record.append(char(0));
    be16(record, int(qMin<qsizetype>(rest.size(), 65535)));
    record.append(rest);
    blob16(record, row.hard);
    return record;
}

bool send_tarvisk5(ServiceSock& sock, QSqlDatabase db, const obj& object, bool withDeviceSettings,
                   ServiceReport& report, int seconds)
{
    ObjectSettingsRow row;
    if (!readObjectSettingsRow(db, object.id_obj, withDeviceSettings, &row))
        row.name = object.name;  // no row: the record goes with the defaults
    report.status(QStringLiteral("Авторизация") + QString::number(object.id_obj) + QLatin1Char(':') + object.name);
    if (!aut_service2(sock, object, true, report))
        return false;
    // Clearing the blob still leaves its two length bytes in the record, as 00 00.
    if (object.type == 0)
        row.hard.clear();
    sock.txPayload = object_settings_record(row, object.pass);
    report.status(QStringLiteral("Передача настроек"));
    if (!sock.send_buf2(35)) {
        sock.close_sock();
        return false;
    }
    const QByteArray reply = sock.read_bytes(false, seconds);
    sock.serviceReply = reply;
    sock.close_sock();
    // Silence fails without a status line; "Ошибка..." is reported only when the service answered
    // something other than OK.
    if (reply.isEmpty())
        return false;
    if (oki(reply)) {
        report.status(QStringLiteral("Настройки переданы"));
        return true;
    }
    report.status(QStringLiteral("Ошибка..."));
    return false;
}

}  // namespace corvane
