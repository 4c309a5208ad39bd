/*
 * Looks up and inserts rows of gps_objects through the caller's connection and keeps no state
 * between calls. create does not test for an existing row itself, so the caller asks exists first
 * and goes on only after a no without an error.
 */
#include "intake/tracker_objects.h"

#include <QSqlError>
#include <QSqlQuery>

#include "shell/language.h"

namespace corvane {

bool GpsObjectsRegistry::exists(QSqlDatabase& db, int idObj, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE id_obj=?"));
    q.addBindValue(idObj);
    if (!q.exec() || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // The caller tells a missing object from a failed query by this text, so one left from before
    // must go.
    if (error)
        error->clear();
    return q.value(0).toLongLong() > 0;
}

bool GpsObjectsRegistry::create(QSqlDatabase& db, int idObj, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO gps_objects (id_obj, name, gos_number, charge_fuel, minfuel, maxfuel, "
                             "capacity, maxspeed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(idObj);
    q.addBindValue(restr(476) + QString::number(idObj));
    q.addBindValue(QString::number(idObj));
    q.addBindValue(10);
    q.addBindValue(0);
    q.addBindValue(4096);
    q.addBindValue(40);
    q.addBindValue(180);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

}  // namespace corvane
