/*
 * Reads the local object rows and brings the remote side into line with them, in one of three
 * forms: a database, a request and reply service, or a settings upload per object.
 * DirectoryUpload::run picks the form from the mode and passes the UploadOutcome to report(),
 * which turns it into log lines, a balloon and the lamp flag. An UploadRow holds its values twice:
 * raw columns that upload_mode0 binds, and a defaulted record that addRecord packs for
 * upload_mode1. Both of those remove remote entries before adding the active ones; upload_mode6
 * removes nothing.
 */
#include "intake/directory_upload.h"
#include "platform/worker_call.h"

#include "data/connection.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/selected_object.h"
#include "intake/remote_unreachable_text.h"
#include "intake/service_account.h"
#include "intake/service_frames.h"
#include "intake/service_link.h"
#include "intake/service_login.h"
#include "intake/service_outcome.h"
#include "intake/service_sock.h"
#include "shell/app.h"
#include "shell/codings.h"
#include "shell/cp1251.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cstring>

namespace corvane {

namespace {

// Text numbers for restr(). They must not be 0, because a title of 0 in UploadOutcome means that
// there is no balloon.
constexpr int kNoUserTitle = 1000, kNoUser = 1001;
constexpr int kBadPasswordTitle = 1002, kBadPassword = 1003;
constexpr int kObjectName = 1004;
// The largest value a two-byte length can hold, and so the limit of the long fields in the ADD
// record.
constexpr int kMaxField = 65535;

// The defaults of values that cannot be read.
constexpr float kDefaultChargeFuel = 10.0f;
// These reach only the ADD record; the raw columns of the row keep what the table held.
constexpr int kDefaultMinFuel = 0, kDefaultMaxFuel = 4095, kDefaultCapacity = 40, kDefaultMaxSpeed = 160;

// Null is tested apart from the conversion, so a null maxfuel becomes 4095 while a stored 0 stays
// 0. Text that is not a number, such as "abc", also takes the fallback.
int intOr(const QVariant& v, int fallback)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return v.isNull() || !ok ? fallback : n;
}

// High byte first, with higher bits dropped: 300 is written as 01 2C, and 70000 as 11 70, which
// reads back as 4464.
void putBe16(QByteArray& out, quint32 v)
{
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

// At most `limit` bytes, ending at a line break when the cut falls inside
// the drivers' list.
QByteArray cutBlob(const QByteArray& bytes, int limit)
{
    if (bytes.size() <= limit)
        return bytes;
    // The search starts at the last byte that may stay, and the break itself is kept: with a limit
    // of 10 and breaks at positions 3 and 7, eight bytes remain. Without a break, or with one only
    // at position 0, the bytes are cut at the limit.
    const qsizetype lineEnd = bytes.lastIndexOf('\n', limit - 1);
    return bytes.left(lineEnd > 0 ? lineEnd + 1 : limit);
}

}  // namespace

bool readUploadRows(QSqlDatabase& db, QVector<UploadRow>* rows, QString* error)
{
    rows->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, id_obj, active, name, gos_number, charge_fuel, description, minfuel, "
                               "maxfuel, capacity, maxspeed, drivers, options FROM gps_objects ORDER BY id"))) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        UploadRow r;
        r.rowId = q.value(0).toLongLong();
        r.idObj = q.value(1).toInt();
        // Compared as text, so an integer 1 and a stored "1" both count as active; null and other
        // values do not.
        r.active = q.value(2).toString() == QLatin1String("1");
        // Query columns 3 to 10 become indexes 0 to 7. The INSERT in upload_mode0 relies on this
        // order, so the SELECT, this loop and that statement must change together.
        for (int i = 3; i <= 10; ++i)
            r.columns << q.value(i);
        r.drivers = q.value(11);
        r.options = q.value(12);
        ServiceObjectV1& o = r.record;
        o.id = r.idObj;
        const QVariant name = q.value(3);
        // Only a null name is replaced, by a text followed by the object's number; an empty name
        // stays empty.
        o.name = name.isNull() ? restr(kObjectName) + QString::number(r.idObj) : name.toString();
        o.plate = q.value(4).toString();
        bool ok = false;
        const float fuel = q.value(5).toFloat(&ok);
        o.chargeFuel = q.value(5).isNull() || !ok ? kDefaultChargeFuel : fuel;
        o.description = q.value(6).toString();
        o.minfuel = intOr(q.value(7), kDefaultMinFuel);
        o.maxfuel = intOr(q.value(8), kDefaultMaxFuel);
        o.capacity = intOr(q.value(9), kDefaultCapacity);
        o.maxspeed = intOr(q.value(10), kDefaultMaxSpeed);
        o.drivers = r.drivers.toByteArray();
        o.options = r.options.toByteArray();
        rows->append(r);
    }
    return true;
}

// Packs the fields in a fixed order, with each variable field behind its own length: one byte for
// name and plate, two for description, drivers and options. Even with all of these empty the
// record has 22 bytes, so an empty result can only mean a refusal, and upload_mode1 reads it that
// way.
QByteArray addRecord(const ServiceObjectV1& o, QString* why)
{
    if (o.options.size() > kMaxField) {
        *why = QStringLiteral("объект %1: настройки (%2 байт) не помещаются в запись").arg(o.id).arg(o.options.size());
        return {};
    }
    // cp1251 has one byte a character: a cut on a byte is one on a character.
    const QByteArray name = toCp1251(o.name).left(255);
    const QByteArray plate = toCp1251(o.plate).left(255);
    const QByteArray description = toCp1251(o.description).left(kMaxField);
    const QByteArray drivers = cutBlob(o.drivers, kMaxField);
    QByteArray out;
    // The 22 fixed bytes are two one-byte lengths, the number (2), the fuel value (4), three
    // two-byte lengths (6) and the four two-byte limits (8).
    out.reserve(22 + name.size() + plate.size() + description.size() + drivers.size() + o.options.size());
    out.append(char(name.size()));
    out.append(name);
    putBe16(out, quint32(o.id) & 0xFFFF);
    out.append(char(plate.size()));
    out.append(plate);
    quint32 bits;
    static_assert(sizeof bits == sizeof o.chargeFuel);
    // Copying the bits into an integer lets the shifts write the highest byte first whatever the
    // host's byte order: 10.0f goes out as 41 20 00 00.
    std::memcpy(&bits, &o.chargeFuel, 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((bits >> shift) & 0xFF));
    putBe16(out, quint32(description.size()));
    out.append(description);
    putBe16(out, quint32(drivers.size()));
    out.append(drivers);
    for (int v : {o.minfuel, o.maxfuel, o.capacity, o.maxspeed})
        putBe16(out, quint32(v) & 0xFFFF);
    putBe16(out, quint32(o.options.size()));
    out.append(o.options);
    return out;
}

// Works in a fixed order: check the user, delete that user's copies of the active objects, delete
// the numbers no local row has, then insert the active rows. The first statement that fails ends
// it, with done still false and the driver's text in why.
UploadOutcome upload_mode0(QSqlDatabase& remote, const QVector<UploadRow>& rows, const QString& login,
                           const QString& password)
{
    UploadOutcome o;
    const ServiceUserCheck user = checkServiceUser(remote, login, password, true);
    if (!acceptedServiceUser(user, {kNoUserTitle, kNoUser, kBadPasswordTitle, kBadPassword}, o.title, o.text, o.why))
        return o;
    const qint64 uid = user.uid;
    auto fail = [&o](const QSqlQuery& failed) {
        o.why = failed.lastError().text();
        return o;
    };

    QSet<qint64> local;
    QSqlQuery del(remote);
    del.prepare(QStringLiteral("DELETE FROM objects WHERE owner=? AND oid=?"));
    for (const UploadRow& r : rows) {
        // Noted before the inactive rows are skipped, so an inactive object counts as known: its
        // remote row is neither deleted nor written again.
        local.insert(r.idObj);
        if (!r.active)
            continue;
        // Positional binding starts over after exec(), so both values are bound on each pass,
        // owner first. The owner keeps the deletion to this user's objects.
        del.addBindValue(uid);
        del.addBindValue(r.idObj);
        if (!del.exec())
            return fail(del);
    }
    QSqlQuery list(remote);
    list.prepare(QStringLiteral("SELECT DISTINCT oid FROM objects WHERE owner=?"));
    list.addBindValue(uid);
    if (!list.exec())
        return fail(list);
    QVector<qint64> unknown;
    // The list is read to its end before the next deletion runs. If the service held 5, 7 and 9,
    // and locally 5 is active and 7 inactive, then 5 is already deleted and only 9 is unknown.
    while (list.next())
        if (!list.value(0).isNull() && !local.contains(list.value(0).toLongLong()))
            unknown << list.value(0).toLongLong();
    for (qint64 oid : unknown) {
        del.addBindValue(uid);
        del.addBindValue(oid);
        if (!del.exec())
            return fail(del);
    }
    QSqlQuery add(remote);
    add.prepare(QStringLiteral("INSERT INTO objects (oid, name, owner, gos_number, charge_fuel, description, minfuel, "
                               "maxfuel, capacity, maxspeed, drivers, options) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const UploadRow& r : rows) {
        if (!r.active)
            continue;
        add.addBindValue(r.idObj);
        // The bind order has to follow the column list: the name, then the owner, then columns 1
        // to 7 from gos_number to maxspeed. The values are bound as they were read, so defaults
        // from the ADD record do not get in here.
        add.addBindValue(r.columns.value(0));
        add.addBindValue(uid);
        for (int i = 1; i < r.columns.size(); ++i)
            add.addBindValue(r.columns[i]);
        // A missing blob is bound as a null that still has the byte array type.
        add.addBindValue(r.drivers.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : r.drivers);
        add.addBindValue(r.options.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : r.options);
        if (!add.exec())
            return fail(add);
    }
    o.done = true;
    return o;
}

// One login, then strict turns of request and reply: the whole remote list, the removals, the
// additions. A step that gets no answer or the wrong one ends the upload through linkFailure,
// while an object whose record cannot be built is only skipped.
UploadOutcome upload_mode1(ServiceSock& sock, ServiceReport& report, const QVector<UploadRow>& rows, int seconds,
                           const std::function<void(int, int)>& progress)
{
    if (!aut_service(sock, report))
        return linkFailure<UploadOutcome>(sock, {});
    sock.txPayload = QByteArray(1, char(0x10));
    if (!sock.send_buf("GET"))
        return linkFailure<UploadOutcome>(sock, QStringLiteral("запрос списка объектов не отправлен"));
    QByteArray reply = sock.read_bytes(false, seconds);
    if (reply.isEmpty())
        return linkFailure<UploadOutcome>(sock, QStringLiteral("нет ответа на запрос списка объектов"));
    // The first reply also carries the object count, at offset 4; the cap of 2^30 keeps it
    // positive as an int. A reply of six bytes or fewer holds no object, so the total is 0 and the
    // loop below does not start.
    const int total = reply.size() > 6 ? int(qMin<quint32>(be32_at(reply, 4), 1u << 30)) : 0;
    if (progress)
        progress(0, total);
    QVector<quint16> remote;
    int done = 0;
    while (reply.size() > 6) {
        ServiceObjectV1 o;
        if (!parse_object_v1(reply, &o))
            return linkFailure<UploadOutcome>(sock, QStringLiteral("запись объекта сервиса не разобрана"));
        // Numbers are compared in 16 bits, the width the ADD record carries, so local object 70000
        // matches remote number 4464.
        remote << quint16(o.id);
        sock.txPayload.clear();
        if (!sock.send_buf("RCV"))
            return linkFailure<UploadOutcome>(sock, QStringLiteral("запрос следующего объекта не отправлен"));
        reply = sock.read_bytes(false, seconds);
        if (reply.isEmpty())
            return linkFailure<UploadOutcome>(sock, QStringLiteral("нет ответа на запрос следующего объекта"));
        if (progress)
            progress(++done, total);
    }
    // A negative count tells the callback that the list is complete.
    if (progress)
        progress(-1, 0);

    // The numbers of active objects (to be sent afresh), then the numbers
    // no local object has, in the service's order.
    QSet<quint16> local;
    QVector<quint16> removals;
    for (const UploadRow& r : rows) {
        const quint16 n = quint16(r.idObj);
        // Inactive objects are recorded too, which protects their remote entries from the second
        // loop. With 5, 7 and 9 remote, 5 active and 7 inactive, the removals are 5 and then 9.
        local.insert(n);
        if (r.active)
            for (quint16 m : remote)
                if (m == n)
                    removals << m;
    }
    for (quint16 m : remote)
        if (!local.contains(m))
            removals << m;
    // Each removal waits for its RMOY, so the first ADD goes out only when all removals are
    // confirmed.
    for (quint16 n : removals) {
        QByteArray payload;
        putBe16(payload, n);
        sock.txPayload = payload;
        if (!sock.send_buf("RMO"))
            return linkFailure<UploadOutcome>(sock, QStringLiteral("удаление объекта %1 не отправлено").arg(n));
        reply = sock.read_bytes(false, seconds);
        if (reply.isEmpty() || !replyIs(reply, "RMOY"))
            return linkFailure<UploadOutcome>(sock, QStringLiteral("сервис не подтвердил удаление объекта %1").arg(n));
    }
    UploadOutcome out;
    for (const UploadRow& r : rows) {
        if (!r.active)
            continue;
        QString why;
        const QByteArray record = addRecord(r.record, &why);
        // The reason goes into skipped and the next object follows, so done can be true although
        // some objects were not sent.
        if (record.isEmpty()) {
            out.skipped << why;
            continue;
        }
        sock.txPayload = record;
        if (!sock.send_buf("ADD"))
            return linkFailure<UploadOutcome>(sock, QStringLiteral("объект %1 не отправлен").arg(r.idObj));
        reply = sock.read_bytes(false, seconds);
        if (reply.isEmpty() || !replyIs(reply, "ADDY"))
            return linkFailure<UploadOutcome>(sock, QStringLiteral("сервис не принял объект %1").arg(r.idObj));
    }
    sock.close_sock();
    out.done = true;
    return out;
}

DirectoryUpload::DirectoryUpload(App& app, ServiceLink& link, LinkState& lamp, ServiceAccount& account,
                                 DataModule& data, Objects& objects)
    : app_(app), link_(link), lamp_(lamp), account_(account), data_(data), objects_(objects)
{
}

// The work passed in captures locals of run() by reference, and run() reads the outcome straight
// afterwards, so this call must not return before the work has ended.
void DirectoryUpload::inWorker(const std::function<void()>& work)
{
    link_.runExchange(work);
}

UploadOutcome DirectoryUpload::run(DataSource mode)
{
    // Cleared at the start so that the lamp shows this run alone; report() and mode6() only set
    // it.
    lamp_.linkFailed = false;
    UploadOutcome outcome;
    QVector<UploadRow> rows;
    QSqlDatabase local = data_.db();
    if (!readUploadRows(local, &rows, &outcome.why)) {
        outcome.why = QStringLiteral("справочник объектов не прочитан: ") + outcome.why;
        report(outcome);
        return outcome;
    }
    const SourceKind& source = sourceKind(mode);
    // Generation 5 is tested before the channel, so it cannot fall into the generation 1 exchange
    // below.
    if (source.serviceGeneration() == 5) {
        outcome = mode6(rows);
        report(outcome);
        return outcome;
    }
    if (source.channel() == SourceChannel::Service) {
        const ServiceConfig config = link_.config();
        const std::shared_ptr<ServiceControl> control = link_.control();
        ServiceReport& serviceReport = link_.report();
        Frame* frame = app_.frame();
        // The worker calls this, so the window is not touched here: the change is queued to the
        // application object's thread. The numbers are captured by value because the call has
        // returned by the time they are used.
        auto progress = [frame](int done, int total) {
            if (!frame)
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [frame, done, total] {
                    if (done < 0) {
                        frame->invisible(false);
                        return;
                    }
                    frame->invisible(true);
                    // The product is taken in 64 bits so that a large count cannot overflow. 3 of
                    // 8 shows 37, and a total of 0 shows 0 without a division.
                    frame->setProgress(total > 0 ? int(qint64(done) * 100 / total) : 0);
                },
                Qt::QueuedConnection);
        };
        inWorker([&] {
            ServiceSock sock(config, control);
            outcome = upload_mode1(sock, serviceReport, rows, kReplySeconds, progress);
        });
        // Delivers the progress calls still in the queue first; one delivered later could bring
        // the display back after it is hidden.
        QCoreApplication::processEvents();
        if (frame)
            frame->invisible(false);
        report(outcome);
        return outcome;
    }
    // The settings are copied before the worker starts, so the worker does not read app_.settings
    // itself.
    const ConnectionParams remote = ConnectionParams::remote(app_.settings);
    const QString login = app_.settings.serviceLogin;
    const QString password = app_.settings.servicePassword;
    inWorker([&] {
        outcome = onRemoteDatabase<UploadOutcome>(remote, QStringLiteral("directory_upload"), [&](QSqlDatabase& db) {
            return upload_mode0(db, rows, login, password);
        });
    });
    report(outcome);
    return outcome;
}

// Objects are handled one by one, and a failure does not stop the rest. With three active objects,
// one not loaded and one refused by send, failedObjects is 2, skipped has one line and done is
// true.
UploadOutcome upload_mode6(QSqlDatabase& local, const QVector<UploadRow>& rows, const Objects& objects,
                           const std::function<bool(const obj&)>& send)
{
    UploadOutcome out;
    for (const UploadRow& r : rows) {
        // Leaves done false and why empty, so report() writes no failure line for the early end.
        if (NestedWaits::givingUp())
            return out;  // the program is ending: the rest is not sent
        if (!r.active)
            continue;
        const int at = objects.ind_from_id_obj(r.idObj);
        if (at < 0) {
            out.skipped << QStringLiteral("объект %1 не загружен").arg(r.idObj);
            ++out.failedObjects;
            continue;
        }
        const obj& object = objects.allObjects[size_t(at)].obj;
        // The description travels in the first input name of the options.
        SelectedObject sel = selectedFrom(object);
        // Only the local copy is changed; save_f_level gets it together with the row's id, not the
        // object's number.
        sel.selInputNames[0] = QStringLiteral("#base64#") + B64Encode(toCp1251(r.record.description));
        QString why;
        if (!save_f_level(local, r.rowId, sel, &why)) {
            out.skipped << QStringLiteral("объект %1: %2").arg(r.idObj).arg(why);
            ++out.failedObjects;
            continue;
        }
        // A refusal here is counted but adds no line to skipped.
        if (!send(object))
            ++out.failedObjects;
    }
    out.done = true;
    return out;
}

UploadOutcome DirectoryUpload::mode6(const QVector<UploadRow>& rows)
{
    QSqlDatabase local = data_.db();
    UploadOutcome out = upload_mode6(local, rows, objects_,
                                     [this](const obj& object) { return account_.send_tarvisk5(object, false); });
    // Needed besides the test in report(): single failed objects leave linkFailed false.
    if (out.failedObjects > 0)
        lamp_.linkFailed = true;
    return out;
}

// Skipped objects are logged whether or not the upload succeeded. A refusal with a title then
// shows a balloon, and a failure without one goes to the two logs; one outcome never gives both.
void DirectoryUpload::report(const UploadOutcome& o)
{
    if (o.linkFailed)
        lamp_.linkFailed = true;
    for (const QString& line : o.skipped) {
        const QString text = QStringLiteral("Объект не синхронизирован: ") + line;
        app_.Memo_Lines_Add(text);
        app_.errors_Lines_Add(text);
    }
    if (o.title != 0) {
        QString text = restr(o.text);
        if (!o.why.isEmpty())
            text += QStringLiteral(" (") + o.why + QLatin1Char(')');
        app_.balloon.ask(restr(o.title), text, BalloonKind::Error, BalloonButtons::Ok);
    } else if (!o.done && !o.why.isEmpty()) {
        const QString line = QStringLiteral("Синхронизация справочника объектов не выполнена: ") + o.why;
        app_.Memo_Lines_Add(line);
        app_.errors_Lines_Add(line);
    }
}

}  // namespace corvane
