#pragma once
// The far side of a remote download, built in the private test server: a
// second database beside the test's own ("remote"), filled either as the
// remote service's database (accounts `service_users`, the account's
// `objects` with their blobs, and one message table `user<uid>` per account
// holding device packets) or as another workstation's database (the
// program's own schema, filled with gps_objects and gps_coords rows).
// Plain SQL through QtSql: no part of the program builds these tables.
#include "tests/support/networked_server.h"
#include "tests/support/private_server_fixture.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>

namespace corvane::test {

// A database of its own on the private server (or on a networked server,
// a machine of its own as a remote database is), dropped at the end.
class ExtraDatabase {
public:
    explicit ExtraDatabase(const QString& tag, const NetworkedServer* networked = nullptr) : m_networked(networked)
    {
        static std::atomic_int counter{0};
        m_name = QStringLiteral("x%1_%2_%3").arg(tag).arg(QCoreApplication::applicationPid()).arg(++counter);
        QString error;
        m_ok = onServer(QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET cp1251").arg(m_name), &error);
        m_error = error;
        if (!m_ok)
            return;
        m_connection = QStringLiteral("extra_") + m_name;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connection);
        if (m_networked) {
            configureConnection(db, m_networked->params(m_name));
        } else {
            db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + privateServer()->socketPath());
            db.setUserName(QStringLiteral("root"));
            db.setDatabaseName(m_name);
        }
        m_ok = db.open() && prepareSession(db, &m_error);
        if (!m_ok && m_error.isEmpty())
            m_error = db.lastError().text();
    }
    ~ExtraDatabase()
    {
        if (!m_connection.isEmpty()) {
            QSqlDatabase::database(m_connection, false).close();
            QSqlDatabase::removeDatabase(m_connection);
        }
        if (!m_name.isEmpty())
            onServer(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    }
    ExtraDatabase(const ExtraDatabase&) = delete;
    ExtraDatabase& operator=(const ExtraDatabase&) = delete;

    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    const QString& name() const { return m_name; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }

    // Runs one statement; false with the server's message in error().
    bool exec(const QString& sql)
    {
        QSqlQuery q(db());
        if (q.exec(sql))
            return true;
        m_error = q.lastError().text() + QStringLiteral(" in: ") + sql.left(200);
        return false;
    }

private:
    bool onServer(const QString& sql, QString* error = nullptr) const
    {
        return m_networked ? m_networked->execAsRoot(sql, error) : execOnServer(sql, error);
    }

    const NetworkedServer* m_networked = nullptr;
    QString m_name;
    QString m_connection;
    QString m_error;
    bool m_ok = false;
};

// ---- the remote service's database ----

inline bool createServiceTables(ExtraDatabase& db)
{
    return db.exec(QStringLiteral("CREATE TABLE service_users (uid int NOT NULL, name varchar(64), pwd varchar(64), "
                                  "hard_pwd varchar(64), PRIMARY KEY (uid)) ENGINE=MyISAM"))
        && db.exec(QStringLiteral(
            "CREATE TABLE objects (id int NOT NULL AUTO_INCREMENT, owner int, oid int, name varchar(256), "
            "gos_number varchar(128), charge_fuel float, description varchar(2048), minfuel int, maxfuel int, "
            "capacity int, maxspeed int, drivers longblob, options longblob, PRIMARY KEY (id)) ENGINE=MyISAM"));
}

inline bool addServiceUser(ExtraDatabase& db, qint32 uid, const QString& name, const QString& pwd)
{
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("INSERT INTO service_users (uid, name, pwd) VALUES (?, ?, ?)"));
    q.addBindValue(uid);
    q.addBindValue(name);
    q.addBindValue(pwd);
    return q.exec() && db.exec(QStringLiteral("CREATE TABLE user%1 (id bigint NOT NULL AUTO_INCREMENT, oid int, "
                                              "time bigint, data blob, PRIMARY KEY (id)) ENGINE=MyISAM")
                                   .arg(uid));
}

// One object of an account; a null QVariant leaves the column NULL.
struct ServiceObjectRow {
    qint32 owner = 0;
    qint32 oid = 0;
    QVariant name;
    QVariant gosNumber;
    QVariant chargeFuel;
    QVariant description;
    QVariant minfuel, maxfuel, capacity, maxspeed;
    QVariant drivers;  // QByteArray
    QVariant options;  // QByteArray
};

inline bool addServiceObject(ExtraDatabase& db, const ServiceObjectRow& r)
{
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("INSERT INTO objects (owner, oid, name, gos_number, charge_fuel, description, minfuel, "
                             "maxfuel, capacity, maxspeed, drivers, options) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const QVariant& v : {QVariant(r.owner), QVariant(r.oid), r.name, r.gosNumber, r.chargeFuel, r.description,
                              r.minfuel, r.maxfuel, r.capacity, r.maxspeed, r.drivers, r.options})
        q.addBindValue(v);
    return q.exec();
}

// The service's database the download tests share: account 12
// ("disp"/"secret") and its object 7, "Грузовик".
inline bool makeDispatcherService(ExtraDatabase& db)
{
    ServiceObjectRow o;
    o.owner = 12;
    o.oid = 7;
    o.name = QStringLiteral("Грузовик");
    return createServiceTables(db) && addServiceUser(db, 12, QStringLiteral("disp"), QStringLiteral("secret"))
        && addServiceObject(db, o);
}

// A packet of the account's message table; id 0: the next one.
inline bool addServicePacket(ExtraDatabase& db, qint32 uid, qint64 id, qint32 oid, qint64 unixTime,
                             const QByteArray& data)
{
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("INSERT INTO user%1 (id, oid, time, data) VALUES (?, ?, ?, ?)").arg(uid));
    q.addBindValue(id > 0 ? QVariant(id) : QVariant(QMetaType::fromType<qint64>()));
    q.addBindValue(oid);
    q.addBindValue(unixTime);
    q.addBindValue(data);
    return q.exec();
}

// The dispatcher's service whose account holds at least `packets` copies
// of `packet` for object 7: the table doubles itself, so a big download is
// made in a few statements.
inline bool makeDispatcherServiceWithPackets(ExtraDatabase& db, const QByteArray& packet, int packets)
{
    if (!makeDispatcherService(db) || !addServicePacket(db, 12, 0, 7, 0, packet))
        return false;
    for (int n = 1; n < packets; n *= 2)
        if (!db.exec(QStringLiteral("INSERT INTO user12 (oid, time, data) SELECT oid, time, data FROM user12")))
            return false;
    return true;
}

// ---- another workstation's database (the program's schema) ----

// One message row; texts as the columns take them, a null QVariant NULL.
struct WorkstationRow {
    qint64 id = 0;  // 0: the next one
    qint32 idObj = 0;
    QString date;   // "yyyy-mm-dd"
    QString time;   // "hh:mm:ss"
    QVariant lat = 55.75, lon = 37.62, height = 150, speed = 20, message = 255, satellite = 7, starter = 0,
             online = 1;
};

inline bool addWorkstationRow(ExtraDatabase& db, const WorkstationRow& r)
{
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("INSERT INTO gps_coords (id, id_obj, datetime, date, time, lat, lon, height, speed, "
                             "message, satellite, starter, online) VALUES (?,?,NOW(),?,?,?,?,?,?,?,?,?,?)"));
    q.addBindValue(r.id > 0 ? QVariant(r.id) : QVariant(QMetaType::fromType<qint64>()));
    q.addBindValue(r.idObj);
    q.addBindValue(r.date);
    q.addBindValue(r.time);
    for (const QVariant& v : {r.lat, r.lon, r.height, r.speed, r.message, r.satellite, r.starter, r.online})
        q.addBindValue(v);
    return q.exec();
}

}  // namespace corvane::test
