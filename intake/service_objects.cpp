/*
 * Exchanges the account login for the account's object list and brings objects in memory and their
 * gps_objects rows into line with it. get_objects2 drives the exchange: the reply goes through
 * parse_object_list into plain records, and merge_service_objects applies them only when the list
 * is whole. A record is matched against the imei field of objects, which holds either a service id
 * or a device number. Memory is changed only after the matching SQL statement has succeeded, so a
 * failed write leaves the object as it was.
 */
#include "intake/service_objects.h"

#include "data/objects.h"
#include "data/schema.h"
#include "intake/service_cipher.h"
#include "intake/service_frames.h"
#include "intake/service_login.h"
#include "intake/service_sock.h"
#include "shell/cp1251.h"

#include <QSqlError>
#include <QSqlQuery>

#include <set>

namespace corvane {

namespace {

// Works on the raw bytes, before the cp1251 conversion, and strips everything up to 0x20 at both
// ends, zero bytes included; blanks inside stay. The quint8 cast matters: where char is signed,
// letters from 0x80 up would compare as negative and be stripped too. Bytes 00 61 20 62 20 00 give
// "a b"; blank input gives an empty string.
QString trimmed_password(const QByteArray& bytes)
{
    qsizetype b = 0, e = bytes.size();
    while (b < e && quint8(bytes.at(b)) <= 0x20)
        ++b;
    while (e > b && quint8(bytes.at(e - 1)) <= 0x20)
        --e;
    return fromCp1251(bytes.mid(b, e - b));
}

QString db_error(const QSqlQuery& q) { return q.lastError().text(); }

}  // namespace

// Walks the frame with one cursor: command in byte 4, record count in byte 7, then from byte 8 a
// length byte and that many encrypted bytes per record. A reply of another kind comes back with
// isList false and no status line, while damage inside a list sets cut and keeps the records read
// before it.
ServiceObjectList parse_object_list(const QByteArray& reply, bool mode6, ServiceReport& report)
{
    ServiceObjectList list;
    if (reply.size() <= 4 || reply.at(0) != '$' || reply.at(1) != char(1) || quint8(reply.at(4)) != 49)
        return list;
    list.isList = true;
    if (reply.size() < 8) {
        list.cut = true;
        report.status(QStringLiteral("Objects: the list is cut before its record count"));
        return list;
    }
    list.count = quint8(reply.at(7));
    report.status(QStringLiteral("Objects: ") + QString::number(list.count));
    qsizetype pos = 8;
    for (int k = 1; k <= list.count; ++k) {
        if (pos >= reply.size()) {
            list.cut = true;
            report.status(QStringLiteral("Objects: the list ends before record ") + QString::number(k));
            break;
        }
        const int r = quint8(reply.at(pos));
        ++pos;
        report.status(QStringLiteral("Object: ") + QString::number(k) + u'/' + QString::number(r)
                      + QStringLiteral(" bytes"));
        // Has to come before mid(), which would silently return a shorter piece. With a 30-byte
        // reply, pos 20 and r 16, the record would end at 36, so the list counts as cut.
        if (pos + r > reply.size()) {
            list.cut = true;
            report.status(QStringLiteral("Objects: record ") + QString::number(k)
                          + QStringLiteral(" runs past the end of the reply"));
            break;
        }
        const QByteArray plain = service_decrypt(reply.mid(pos, r));
        // Advances by the encrypted length, whatever the size of the decrypted text.
        pos += r;
        ServiceObjectRecord rec;
        if (mode6) {
            // Ten bytes are the fixed part: eight of id, one of version, one of password length.
            // The first test also guards at(9) in the second. A password length of 6 therefore
            // needs at least 16 bytes.
            if (plain.size() < 10 || plain.size() < 10 + quint8(plain.at(9))) {
                list.cut = true;
                report.status(QStringLiteral("Objects: record ") + QString::number(k)
                              + QStringLiteral(" is shorter than its fields"));
                break;
            }
            // Upper case is part of the match: merge_service_objects compares this text with the
            // imei field case-sensitively.
            rec.serviceId = QString::fromLatin1(plain.left(8).toHex().toUpper());
            rec.version = quint8(plain.at(8));
            const int q = quint8(plain.at(9));
            rec.password = trimmed_password(plain.mid(10, q));
            // The device number follows the password, at offset 16 for a 6-byte password. Its
            // presence is not checked: mid() returns what is there, and a missing number does not
            // make the list cut.
            rec.bcd = bcd_digits(plain.mid(10 + q, 8)).left(15);
            report.status(QStringLiteral("id: ") + rec.serviceId + QStringLiteral(" version: ")
                          + QString::number(rec.version));
        }
        // Outside mode 6 a blank record is appended, so records still matches the number of
        // entries read; the merge passes over it for its empty service id.
        list.records << rec;
    }
    return list;
}

namespace {

// Failed concerns one record and lets the merge go on with the next; Stop ends the whole merge.
enum class Added { Yes, Failed, Stop };

// A new object for a service record no object carries: the first free id
// from kFirstServiceObjectId on, its row and its own table. Stop: the ids
// in use could not be read.
Added addServiceObject(const ServiceObjectRecord& rec, Objects& objects, QSqlDatabase& db, ServiceReport& report)
{
    // The first free id in the table itself: objects hidden from
    // this user are not in memory but their ids are taken.
    std::set<qint32> taken;
    QSqlQuery ids(db);
    if (!ids.exec(QStringLiteral("SELECT id_obj FROM gps_objects WHERE id_obj >= %1").arg(kFirstServiceObjectId))) {
        report.status(QStringLiteral("Objects: ") + db_error(ids));
        return Added::Stop;
    }
    while (ids.next())
        taken.insert(ids.value(0).toInt());
    // Ids in memory are added to those of the table, so an id counts as taken when either side
    // uses it.
    for (const all_obj& o : objects.allObjects)
        taken.insert(o.obj.id_obj);
    // Gaps are filled: with 40001, 40002 and 40004 taken, the new object gets 40003.
    qint32 id = kFirstServiceObjectId;
    while (taken.count(id))
        ++id;
    all_obj o;
    o.obj.id_obj = id;
    o.obj.name = QStringLiteral("Object #") + QString::number(id);
    o.obj.gos_number = u'#' + QString::number(id);
    // The service id is stored in the imei field, where the next merge looks for it.
    o.obj.imei = rec.serviceId.left(obj::kImeiLength);
    o.obj.pass = rec.password;
    o.obj.active = true;
    o.obj.type = rec.version >= 5 ? 1 : 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO gps_objects (id_obj, name, gos_number, imei, type, pass) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(o.obj.name);
    q.addBindValue(o.obj.gos_number);
    q.addBindValue(o.obj.imei);
    q.addBindValue(int(o.obj.type));
    q.addBindValue(o.obj.pass);
    if (!q.exec()) {
        report.status(QStringLiteral("Object ") + QString::number(id) + QStringLiteral(": ") + db_error(q));
        return Added::Failed;
    }
    // Taken right after the INSERT, before another statement runs on the connection.
    o.obj.row_id = q.lastInsertId().toLongLong();
    // A failure here is only reported: the gps_objects row already exists, so the object still
    // enters memory and counts as added.
    QSqlQuery t(db);
    if (!t.exec(perObjectTableStatement(id)))
        report.status(QStringLiteral("Object ") + QString::number(id) + QStringLiteral(": ") + db_error(t));
    objects.insert(std::move(o));
    return Added::Yes;
}

// The record's password for the last object with its service id.
void takeServicePassword(const ServiceObjectRecord& rec, Objects& objects, QSqlDatabase& db, ServiceReport& report)
{
    // The scan runs to the end so that the last match wins, the same object whose password decided
    // samePassword in merge_service_objects.
    all_obj* last = nullptr;
    for (all_obj& o : objects.allObjects)
        if (o.obj.imei == rec.serviceId)
            last = &o;
    if (!last)
        return;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE gps_objects SET pass = ? WHERE id_obj = ?"));
    q.addBindValue(rec.password);
    q.addBindValue(last->obj.id_obj);
    // Memory follows the table only on success; after a failed UPDATE the passwords still differ
    // and the next merge tries again.
    if (q.exec())
        last->obj.pass = rec.password;
    else
        report.status(QStringLiteral("Object ") + QString::number(last->obj.id_obj) + QStringLiteral(": ")
                      + db_error(q));
}

}  // namespace

// Looks for each record's object by service id first, then, in mode 6, by device number, and adds
// a new object only when both searches find nothing. Existing objects that change are not part of
// the returned count.
int merge_service_objects(const QVector<ServiceObjectRecord>& records, Objects& objects,
                          QSqlDatabase& db, bool mode6, ServiceReport& report)
{
    int added = 0;
    auto& all = objects.allObjects;
    for (const ServiceObjectRecord& rec : records) {
        // A record without a service id names no object (outside mode 6
        // every record is so): it would match every object without one.
        if (rec.serviceId.isEmpty())
            continue;
        bool found = false;
        bool samePassword = false;
        // There is no break on a match: with several objects of the same service id, the last one
        // decides samePassword.
        for (const all_obj& o : all)
            if (o.obj.imei == rec.serviceId) {
                found = true;
                samePassword = o.obj.pass == rec.password;
            }
        // An object entered with its device number in imei is adopted here: its imei is replaced
        // by the service id, so later merges find it in the first search.
        if (!found && mode6 && !rec.bcd.isEmpty()) {
            for (all_obj& o : all) {
                if (o.obj.imei != rec.bcd)
                    continue;
                // Set before the UPDATE is tried, so that a failed UPDATE cannot lead to a second
                // object being added for the same device.
                found = true;
                QSqlQuery q(db);
                q.prepare(QStringLiteral("UPDATE gps_objects SET imei = ? WHERE id_obj = ?"));
                q.addBindValue(rec.serviceId.left(obj::kImeiLength));
                q.addBindValue(o.obj.id_obj);
                if (!q.exec()) {
                    report.status(QStringLiteral("Object ") + QString::number(o.obj.id_obj) + QStringLiteral(": ")
                                  + db_error(q));
                    continue;
                }
                o.obj.imei = rec.serviceId.left(obj::kImeiLength);
                samePassword = o.obj.pass == rec.password;
            }
        }
        if (!found) {
            // A record without a password never creates an object.
            if (rec.password.isEmpty())
                continue;
            const Added result = addServiceObject(rec, objects, db, report);
            if (result == Added::Stop)
                return added;
            if (result == Added::Yes)
                ++added;
            continue;
        }
        // Does nothing for an object whose imei UPDATE failed, since takeServicePassword finds
        // objects by the service id they carry.
        if (!samePassword)
            takeServicePassword(rec, objects, db, report);
    }
    return added;
}

bool get_objects2(ServiceSock& sock, Objects& objects, QSqlDatabase& db, ServiceReport& report)
{
    if (!connect_with_attempts(sock, report, kServiceV1ConnectAttempts, 250))
        return false;
    // The payload has to be in place before send_buf2, which is given only the command number, 48.
    sock.txPayload = service_encrypt(account_login_plaintext(sock.config().login, sock.config().password));
    // Stays empty when nothing could be encrypted or sent; parse_object_list then reports no list,
    // so nothing is merged and the result is false.
    QByteArray reply;
    if (!sock.txPayload.isEmpty() && sock.send_buf2(48))
        reply = sock.read_bytes(false, kServiceReplySeconds);
    sock.serviceReply = reply;
    const bool mode6 = sourceKind(sock.config().source()).serviceGeneration() == 5;
    const ServiceObjectList list = parse_object_list(reply, mode6, report);
    // A list cut short is a failed exchange: nothing of it is merged.
    const bool whole = list.isList && !list.cut;
    // The number of added objects is not used: the result tells whether the list arrived whole,
    // even if single rows could not be written.
    if (whole)
        merge_service_objects(list.records, objects, db, mode6, report);
    sock.close_sock();
    return whole;
}

}  // namespace corvane
