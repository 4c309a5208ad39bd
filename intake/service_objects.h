#pragma once
// The account's object list (generation 5): the account login (command
// 48), the command-49 list with every record encrypted on its own, and its
// merge into the objects in memory and in gps_objects.
#include "intake/service_config.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace corvane {

class Objects;
class ServiceSock;

// New objects of the account get ids from here upward.
inline constexpr qint32 kFirstServiceObjectId = 40001;

struct ServiceObjectRecord {
    QString serviceId;  // 16 upper-case hex digits
    quint8 version = 0;
    QString password;
    QString bcd;        // the first 15 digits of the device number
};

struct ServiceObjectList {
    bool isList = false;   // the reply was a command-49 frame
    int count = 0;         // records the reply announced
    QVector<ServiceObjectRecord> records;  // the records read whole
    bool cut = false;      // a record ran past the reply's end; the rest is dropped
};

// Reads the list; every count and length is checked against the reply. The
// record fields are read only in data-source mode 6 (else the records stay
// empty). Status lines: "Objects: n", "Object: k/R bytes", "id: ... version: v".
ServiceObjectList parse_object_list(const QByteArray& reply, bool mode6, ServiceReport& report);

// Merges the records into `objects` and the gps_objects table of `db`
// (bound statements, rows addressed by id_obj); new objects get the first
// free id from 40001 in the table and a message table of their own.
// Returns the number of objects added.
int merge_service_objects(const QVector<ServiceObjectRecord>& records, Objects& objects,
                          QSqlDatabase& db, bool mode6, ServiceReport& report);

// The whole exchange: connect (2 attempts), log in with command 48, read the
// list, merge it, close. True when the reply was a whole object list (a
// list cut short changes nothing).
bool get_objects2(ServiceSock& sock, Objects& objects, QSqlDatabase& db, ServiceReport& report);

}  // namespace corvane
