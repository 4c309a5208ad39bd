// Mode 6 of ServiceDownload: generation 5, one object login per object.
#include "intake/service_download.h"

#include "data/object_blobs.h"
#include "data/device_settings.h"
#include "data/objects.h"
#include "data/schema.h"
#include "data/selected_object.h"
#include "intake/download_batch.h"
#include "intake/packet_decoder.h"
#include "intake/service_frames.h"
#include "intake/service_login.h"
#include "intake/service_objects.h"
#include "intake/service_options_merge.h"
#include "intake/service_replies.h"
#include "intake/service_requests.h"
#include "intake/service_sock.h"
#include "intake/snapshot_objects.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {

namespace {

constexpr int kLogin5 = 920, kSettingsAsk = 921, kSettingsGot = 922;
constexpr int kParamsAsk = 925, kParamsGot = 926, kDisconnect5 = 927, kSyncDone = 928;
constexpr int kMsgLogin = 929, kMsgAsk = 930, kMsgCount = 931, kTaken5 = 932, kOf5 = 933, kPackets5 = 934;
constexpr int kNoMessages5 = 935, kDisconnectEnd5 = 936;
constexpr int kObjectText = 1004, kPersonalAccount = 1535;
constexpr int kMessagePartMin = 15;

bool isFrame(const QByteArray& reply, quint8 command)
{
    return reply.size() >= 9 && reply.at(0) == '$' && reply.at(1) == char(1) && quint8(reply.at(4)) == command;
}

}  // namespace

qint64 ServiceDownload::rowOf(QSqlDatabase& local, const obj& o)
{
    if (o.row_id > 0)
        return o.row_id;
    QSqlQuery q(local);
    q.prepare(QStringLiteral("SELECT id FROM gps_objects WHERE id_obj=? ORDER BY id LIMIT 1"));
    q.addBindValue(o.id_obj);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

void ServiceDownload::runV5(QSqlDatabase& local)
{
    if (m_job.choice.sync && !syncV5(local))
        return;
    if (m_job.choice.loadData)
        messagesV5(local);
    else
        m_out.reachedEnd = true;
}

// ---- objects ------------------------------------------------------------

bool ServiceDownload::syncV5(QSqlDatabase& local)
{
    QVector<qint32> before;
    for (const all_obj& a : m_objects.allObjects)
        before << a.obj.id_obj;
    if (m_job.usePersonalAccount && !get_objects2(*m_sock, m_objects, local, *m_report)) {
        m_sink.failure(m_job.text(kPersonalAccount) + QStringLiteral(" (login: \"") + m_job.service.login
                       + QStringLiteral("\", password: \"") + m_job.service.password + QStringLiteral("\")"));
    }
    QVector<qint32> inserted;
    for (const all_obj& a : m_objects.allObjects)
        if (!before.contains(a.obj.id_obj))
            inserted << a.obj.id_obj;

    const int total = m_objects.size();
    m_sink.progress(0, total);
    m_sink.breakButton(true);
    QVector<qint32> updated;
    for (int i = 0; i < total; ++i) {
        obj& o = m_objects.allObjects[size_t(i)].obj;
        if (!o.active)
            continue;
        log(m_job.text(kLogin5) + QString::number(o.id_obj) + QLatin1Char(':') + o.name);
        if (aut_service2(*m_sock, o, false, *m_report)) {
            if (!settingsV5(local, o))
                return false;
            parametersV5(local, o);
            updated << o.id_obj;
        }
        m_sink.progress(i + 1, total);
        if (breakPressed()) {
            m_out.broken = true;
            m_sock->close_sock();
            return false;
        }
    }
    m_sock->close_sock();
    QVector<obj> changed;
    for (qint32 id : updated) {
        const int at = m_objects.ind_from_id_obj(id);
        if (at >= 0)
            changed << m_objects.allObjects[size_t(at)].obj;
    }
    m_sink.objectsSynced(changed, inserted);
    renameV5(local);
    log(kSyncDone);
    m_out.synced = true;
    m_sink.progress(0, 0);
    return true;
}

bool ServiceDownload::settingsV5(QSqlDatabase& local, obj& o)
{
    log(kSettingsAsk);
    m_sock->txPayload.clear();
    if (!m_sock->send_buf2(1)) {
        failed(QStringLiteral("запрос настроек не отправлен"), false);
        return false;
    }
    const QByteArray reply = m_sock->read_bytes(false, m_job.seconds.object);
    const bool accepted = !reply.isEmpty() && valid_packet(reply, m_job.devicePassword) && isFrame(reply, 2);
    if (!accepted) {
        // The settings did not come: a new login for what follows.
        m_sock->close_sock();
        if (!aut_service2(*m_sock, o, false, *m_report)) {
            failed(QStringLiteral("повторная авторизация не выполнена"), false);
            return false;
        }
        return true;
    }
    const QByteArray record = reply.mid(kServiceV5Header, be16_at(reply, 5));
    load_hard_blb(record, o.hard);
    QSqlQuery q(local);
    q.prepare(QStringLiteral("UPDATE gps_objects SET hard=? WHERE id=?"));
    q.addBindValue(record);
    q.addBindValue(rowOf(local, o));
    if (!q.exec())
        log(QStringLiteral("Настройки прибора не сохранены: ") + q.lastError().text());
    log(kSettingsGot);
    return true;
}

void ServiceDownload::parametersV5(QSqlDatabase& local, obj& o)
{
    log(kParamsAsk);
    m_sock->txPayload = QByteArray(1, char(0x10));
    if (!m_sock->send_buf2(33))
        return;
    const QByteArray reply = m_sock->read_bytes(false, m_job.seconds.object);
    ServiceParameters p;
    if (reply.isEmpty() || !valid_packet(reply, m_job.devicePassword) || !parse_parameters(reply, &p)) {
        if (!reply.isEmpty())
            log(QStringLiteral("Параметры объекта не разобраны: ") + QString::number(o.id_obj));
        return;
    }
    o.name = p.name;
    o.description = p.description;
    o.gos_number = p.plate;
    o.charge_fuel = double(p.chargeFuel);
    o.minfuel1 = p.minfuel;
    o.maxfuel1 = p.maxfuel;
    o.capacity1 = p.capacity;
    o.maxspeed = p.maxspeed;
    o.imeis = p.imeis.left(obj::kImeiLength);
    o.drivers = readDriversBlob(p.drivers);
    for (driv& d : o.drivers)
        d.selected = true;
    const MergedOptions merged = merge_service_options(p.options, o, m_groups);
    if (merged.hasGroups && !m_groupsRebuilt) {
        m_groupsRebuilt = true;
        m_groups = merged.groups;
        QSqlQuery g(local);
        if (g.exec(QStringLiteral("DELETE FROM sgroups_objects"))) {
            for (const GroupRow& row : m_groups) {
                g.prepare(QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (?, ?)"));
                g.addBindValue(row.id);
                g.addBindValue(row.name);
                g.exec();
            }
        }
    }
    if (merged.newId != o.id_obj)
        m_newIds.insert(o.id_obj, merged.newId);

    QStringList sets{QStringLiteral("name=?"), QStringLiteral("description=?"), QStringLiteral("client=?")};
    QVariantList binds{p.name, o.description, p.client};
    if (p.full) {
        sets << QStringLiteral("gos_number=?") << QStringLiteral("charge_fuel=?") << QStringLiteral("minfuel=?")
             << QStringLiteral("maxfuel=?") << QStringLiteral("capacity=?") << QStringLiteral("maxspeed=?");
        binds << p.plate << double(p.chargeFuel) << p.minfuel << p.maxfuel << p.capacity << p.maxspeed;
    }
    sets << QStringLiteral("imeis=?") << QStringLiteral("drivers=?") << QStringLiteral("options=?")
         << QStringLiteral("id_group=?");
    binds << o.imeis << p.drivers << merged.text << o.id_group;
    QSqlQuery q(local);
    q.prepare(QStringLiteral("UPDATE gps_objects SET ") + sets.join(QStringLiteral(", "))
              + QStringLiteral(" WHERE id=?"));
    for (const QVariant& b : binds)
        q.addBindValue(b);
    q.addBindValue(rowOf(local, o));
    if (!q.exec())
        log(QStringLiteral("Параметры объекта не сохранены: ") + q.lastError().text());
    log(kParamsGot);
    log(kDisconnect5);
}

void ServiceDownload::renameV5(QSqlDatabase& local)
{
    for (auto it = m_newIds.cbegin(); it != m_newIds.cend(); ++it) {
        const qint32 oldId = it.key();
        const qint32 newId = it.value();
        const int at = m_objects.ind_from_id_obj(oldId);
        if (at < 0 || !m_objects.allObjects[size_t(at)].obj.active)
            continue;
        QSqlQuery taken(local);
        taken.prepare(QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE id_obj=?"));
        taken.addBindValue(newId);
        if (!taken.exec() || !taken.next() || taken.value(0).toLongLong() > 0)
            continue;
        log(m_job.text(kObjectText) + QLatin1Char(' ') + QString::number(oldId) + QStringLiteral(" => ")
            + QString::number(newId));
        QSqlQuery rename(local);
        if (!rename.exec(QStringLiteral("RENAME TABLE sgps_coords%1 TO sgps_coords%2").arg(oldId).arg(newId))) {
            const QString line = QStringLiteral("Таблица сообщений объекта %1 не переименована, номер объекта "
                                                "оставлен: ")
                                     .arg(oldId)
                + rename.lastError().text();
            log(line);
            m_sink.failure(line);
            continue;
        }
        obj& o = m_objects.allObjects[size_t(at)].obj;
        const qint64 row = rowOf(local, o);
        QSqlQuery up(local);
        up.prepare(QStringLiteral("UPDATE gps_objects SET id_obj=? WHERE id=?"));
        up.addBindValue(newId);
        up.addBindValue(row);
        if (!up.exec()) {
            log(QStringLiteral("Номер объекта не изменен: ") + up.lastError().text());
            continue;
        }
        o.id_obj = o.new_id_obj = newId;
        m_objects.allObjects[size_t(at)].last.id_obj = newId;
        m_objects.reindex();
        if (refresh_f_level(m_objects, at))
            save_f_level(local, row, m_objects.sel);
        m_sink.objectRenamed(oldId, newId);
    }
    m_newIds.clear();
}

// ---- messages -----------------------------------------------------------

void ServiceDownload::storeCounter(QSqlDatabase& local, int index)
{
    if (!m_objects.valid(index))
        return;
    const obj& o = m_objects.allObjects[size_t(index)].obj;
    if (refresh_f_level(m_objects, index)) {
        QString why;
        if (!save_f_level(local, rowOf(local, o), m_objects.sel, &why))
            log(QStringLiteral("Счетчик объекта не сохранен: ") + why);
    }
}

void ServiceDownload::messagesV5(QSqlDatabase& local)
{
    m_batch->counterMoved = [this](qint64 id) {
        if (m_job.choice.kind == DownloadChoiceKind::Period || !m_objects.valid(m_current))
            return;
        obj& o = m_objects.allObjects[size_t(m_current)].obj;
        if (id > o.rec_counter) {
            o.rec_counter = qint32(id);
            if (!m_counted.contains(o.id_obj))
                m_counted << o.id_obj;
        }
    };
    const int total = m_objects.size();
    m_sink.progress(0, total);
    m_sink.breakButton(true);
    DownloadState state;
    bool go = true;
    for (int i = 0; i < total && go; ++i) {
        const obj& o = m_objects.allObjects[size_t(i)].obj;
        if (!o.active && !m_job.loadInactiveObjects)
            continue;
        if (m_job.choice.kind == DownloadChoiceKind::NewForObject && o.id_obj != m_job.choice.objectId)
            continue;
        go = objectMessagesV5(local, i, state);
        m_sink.progress(i + 1, total);
    }
    m_current = -1;
    QVector<obj> changed;
    for (qint32 id : m_counted) {
        const int at = m_objects.ind_from_id_obj(id);
        if (at >= 0)
            changed << m_objects.allObjects[size_t(at)].obj;
    }
    if (!changed.isEmpty())
        m_sink.objectsSynced(changed, {});
    if (go) {
        log(kDisconnectEnd5);
        m_out.reachedEnd = true;
    }
}

bool ServiceDownload::objectMessagesV5(QSqlDatabase& local, int i, DownloadState& state)
{
    m_current = i;
    const obj o = m_objects.allObjects[size_t(i)].obj;
    log(m_job.text(kMsgLogin) + QString::number(o.id_obj) + QLatin1Char(':') + o.name);
    if (!aut_service2(*m_sock, o, false, *m_report))
        return true;  // this object is skipped
    {
        QSqlQuery t(local);
        t.exec(perObjectTableStatement(o.id_obj));
    }
    m_batch->setPerObject(local, o.id_obj);
    state.objectId = o.id_obj;
    const bool compressed = m_job.useCompression;
    m_sock->txPayload = v5MessageRequest(m_job, o.rec_counter, m_job.pageSize, compressed);
    log(kMsgAsk);
    if (!m_sock->send_buf2(33)) {
        failed(QStringLiteral("запрос сообщений не отправлен"), false);
        return false;
    }
    QByteArray reply = m_sock->read_bytes(compressed, m_job.seconds.firstV5);
    if (reply.isEmpty() || !isFrame(reply, 33)) {
        failed(QStringLiteral("нет ответа на запрос сообщений"), true);
        return false;
    }
    const qint64 count = be32_at(reply, 8);
    if (count < 1) {
        m_sock->txPayload.clear();
        if (m_sock->send_buf2(0))
            m_sock->read_bytes(false, m_job.seconds.object);
        else
            m_sock->close_sock();
        log(kNoMessages5);
        return true;
    }
    log(m_job.text(kMsgCount) + QString::number(count));
    qint64 received = 0;
    qint64 shown = count;
    while (reply.size() >= kMessagePartMin) {
        const V5Records part = split_v5_reply(reply);
        if (part.cut) {
            flush();
            storeCounter(local, i);
            failed(QStringLiteral("запись сообщения выходит за конец ответа"), true);
            return false;
        }
        for (const V5Record& r : part.records)
            takePacket(r.id, r.packet, state);
        m_sock->txPayload.clear();
        if (!m_sock->send_buf2(0)) {
            flush();
            storeCounter(local, i);
            failed(QStringLiteral("подтверждение не отправлено"), true);
            return false;
        }
        reply = m_sock->read_bytes(compressed, m_job.seconds.object);
        if (reply.isEmpty()) {
            flush();
            storeCounter(local, i);
            failed(QStringLiteral("нет ответа на подтверждение"), true);
            return false;
        }
        received += part.records.size();
        shown = std::max(shown, received);
        log(m_job.text(kTaken5) + QString::number(received) + m_job.text(kOf5) + QString::number(shown)
                + m_job.text(kPackets5),
            false);
        if (breakPressed() || reply == "BREAK") {
            flush();
            storeCounter(local, i);
            m_out.broken = true;
            return false;
        }
        if (m_batch->waitingRows() >= DownloadBatch::kRowsPerStatement && !flush()) {
            storeCounter(local, i);
            m_out.exchangeFailed = true;
            return false;
        }
    }
    const bool stored = flush();
    storeCounter(local, i);
    if (!stored) {
        m_out.exchangeFailed = true;
        return false;
    }
    return true;
}

}  // namespace corvane
