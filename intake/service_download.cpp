/*
 * Carries out one download over the service connection. run() opens the local store, creates the
 * socket and enters the branch for the source's generation; in generation 1 the login comes first,
 * then the objects, then the message pages, all on the same socket. takePacket() turns device
 * packets into rows that wait in m_batch until flush() stores them and publishes the live states
 * and log entries gathered meanwhile. The steps record how they ended in m_out, and the branches
 * return to run(), which closes the socket and calls finish().
 */
#include "intake/service_download.h"

#include "data/connection.h"
#include "intake/day_time.h"
#include "intake/download_batch.h"
#include "intake/local_download_store.h"
#include "intake/object_sync.h"
#include "intake/packet_decoder.h"
#include "intake/service_frames.h"
#include "intake/service_login.h"
#include "intake/service_replies.h"
#include "intake/service_requests.h"
#include "intake/service_sock.h"
#include "intake/snapshot_objects.h"
#include "shell/codings.h"
#include "shell/local_time.h"

#include <QSqlField>
#include <QSqlRecord>

namespace corvane {

namespace {

// Named texts of mode 1.
constexpr int kLogin1 = 888;
constexpr int kNoObjectsTitle = 889, kNoObjects = 890;
constexpr int kSync1 = 891, kObject1 = 892, kSynced1 = 893;
constexpr int kRequest1 = 894, kNoMessages1 = 895, kNoMessagesTitle = 896, kNoMessagesBox = 897;
constexpr int kDisconnect1 = 898, kCount1 = 899, kTaken1 = 900, kOf1 = 901, kPackets1 = 902;
constexpr int kDisconnectEnd1 = 903;

const QByteArray kBreak = QByteArrayLiteral("BREAK");

QSqlRecord objectRecord(const ServiceObjectV1& o)
{
    QSqlRecord r;
    auto add = [&r](const char* name, const QVariant& v) {
        QSqlField f(QString::fromLatin1(name), v.metaType());
        f.setValue(v);
        r.append(f);
    };
    add("oid", o.id);
    add("name", o.name);
    add("gos_number", o.plate);
    // Rounds to seven significant digits by way of text, so a value widened to 0.10000000149 goes
    // on as 0.1.
    add("charge_fuel", QString::number(double(o.chargeFuel), 'g', 7).toDouble());
    add("description", o.description);
    add("drivers", o.drivers);
    add("minfuel", o.minfuel);
    add("maxfuel", o.maxfuel);
    add("capacity", o.capacity);
    add("maxspeed", o.maxspeed);
    add("options", o.options);
    return r;
}

}  // namespace

// The service client's lines go to the status log, its errors to the
// errors panel; its balloons wait for the main thread as boxes.
class ServiceDownload::Report : public ServiceReport {
public:
    Report(DownloadSink& sink, DownloadOutcome& out) : sink_(sink), out_(out) {}
    void status(const QString& line) override { sink_.status(line, true); }
    void errorLine(const QString& line) override { sink_.failure(line); }
    void balloon(const QString& title, const QString& text) override
    {
        out_.boxes.append(DownloadBox{title, text, true});
    }

private:
    DownloadSink& sink_;
    DownloadOutcome& out_;
};

ServiceDownload::ServiceDownload(DownloadJob job, DownloadSink& sink, const std::atomic_bool& breakFlag,
                                 std::shared_ptr<ServiceControl> control)
    : DownloadRun(std::move(job), sink, breakFlag), m_control(std::move(control))
{
    if (!m_control)
        m_control = std::make_shared<ServiceControl>();
    m_report = std::make_unique<Report>(m_sink, m_out);
    m_ctx = std::make_unique<IntakeContext>();
    m_ctx->tzOffset = m_job.tzOffset;
    m_ctx->dataSource = m_job.mode;
    m_ctx->objects = m_live.get();
    m_ctx->messLogOn = m_job.messLogOn;
    const bool seasonal = m_job.seasonalTime;
    m_ctx->correctDate = [seasonal](double t) { return correct_date(t, seasonal); };
    m_ctx->addtotable = &m_entries;
}

// Defined here because the header only forward-declares the types held by unique_ptr, and
// destroying them needs the full definitions.
ServiceDownload::~ServiceDownload() = default;

bool ServiceDownload::breakPressed() const { return m_break.load() || m_control->breakRequested(); }

// An empty why closes the connection without a log line, as after a break request. Callers that
// may hold waiting rows call flush() first, since nothing here stores them.
void ServiceDownload::failed(const QString& why, bool exchange)
{
    m_out.linkFailed = true;
    if (exchange)
        m_out.exchangeFailed = true;
    if (!why.isEmpty()) {
        const QString line = QStringLiteral("Обмен с удаленным сервисом прерван: ") + why;
        log(line);
        m_sink.failure(line);
    }
    if (m_sock)
        m_sock->close_sock();
}

DownloadOutcome ServiceDownload::run()
{
    const SourceKind& source = sourceKind(m_job.mode);
    if (source.channel() != SourceChannel::Service)
        return m_out;
    const bool v1 = source.serviceGeneration() == 1;
    {
        // The inner block destroys the local store before finish() runs; m_batch and m_sync are
        // handed over here and used by the generation branches.
        LocalDownloadStore local(m_job.local, QStringLiteral("service_local"), m_sink, m_objects, m_batch, m_sync);
        if (local.isOpen()) {
            m_sock = std::make_unique<ServiceSock>(m_job.service, m_control);
            if (v1)
                runV1(local.db());
            else
                runV5(local.db());
            m_sock->close_sock();
        }
    }
    finish({{m_skipped, skippedPacketsText()},
            {m_refused16, QStringLiteral("Пакетов с 16-байтовыми записями без номера объекта (не записаны): %1")}});
    return m_out;
}

// ---- shared -------------------------------------------------------------

void ServiceDownload::takePacket(quint32 sourceId, QByteArray device, DownloadState& state)
{
    PendingRows rows;
    if (state.objectId <= 0 && packet_kind(device) == PacketKind::Records16) {
        // Its records do not say whose they are, and no object is being
        // downloaded (mode 1): they are refused, not stored under id 0.
        ++m_refused16;
    } else {
        // An empty packet, or one that fails the device password check, leaves rows empty and is
        // counted as skipped below, like a packet that decodes to nothing.
        if (!device.isEmpty() && (m_job.ignoreDevicePassword || valid_packet(device, m_job.devicePassword)))
            decode_packet(device, rows, state, *m_ctx);
        if (rows.isEmpty())
            ++m_skipped;
    }
    // Added even when rows is empty, so the batch is given the id of a skipped or refused packet
    // too.
    m_batch->add(sourceId, std::move(rows));
}

void ServiceDownload::publish()
{
    const LiveUpdates live = m_live->takeChanges();
    if (!live.isEmpty())
        m_sink.liveStates(live);
    if (!m_entries.isEmpty()) {
        m_sink.messages(m_entries);
        m_entries.clear();
    }
}

bool ServiceDownload::flush()
{
    QString why;
    // Even when storing fails, the row count is taken over and publish() runs, so live states and
    // entries collected so far reach the sink either way.
    const bool stored = m_batch->finish_batch(&why);
    m_out.rows = int(m_batch->storedRows());
    publish();
    if (!stored) {
        const QString line = QStringLiteral("Сообщения не сохранены, загрузка остановлена: ") + why;
        log(line);
        m_sink.failure(line);
    }
    return stored;
}

// ---- mode 1 -------------------------------------------------------------

void ServiceDownload::runV1(QSqlDatabase&)
{
    // The counter only rises: with m_counter at 120, id 118 is ignored, while 125 is taken and
    // reported.
    m_batch->counterMoved = [this](qint64 id) {
        if (m_job.choice.kind == DownloadChoiceKind::Period || id <= m_counter)
            return;
        m_counter = id;
        m_sink.counter(id);
    };
    log(kLogin1);
    m_sink.breakButton(true);
    if (!aut_service(*m_sock, *m_report)) {
        m_out.linkFailed = true;
        return;
    }
    if (m_job.choice.sync && !syncV1())
        return;
    if (m_job.choice.loadData)
        messagesV1();
    else
        m_out.reachedEnd = true;
}

bool ServiceDownload::takeObjectV1(const ServiceObjectV1& o)
{
    // syncV1() ignores the result, so an object outside the user's list, or one that fails to
    // synchronise, does not stop those after it.
    if (m_job.limitObjects && !m_job.userObjects.contains(o.id))
        return false;
    QString why;
    const SyncOutcome r = m_sync->sync(objectRecord(o), QStringLiteral("oid"), &why);
    if (r == SyncOutcome::Failed) {
        const QString line = QStringLiteral("Объект не синхронизирован: ") + why;
        log(line);
        m_sink.failure(line);
        return false;
    }
    if (r != SyncOutcome::Inactive)
        log(m_job.text(kObject1) + QString::number(o.id) + m_job.text(kSynced1), false);
    return true;
}

bool ServiceDownload::syncV1()
{
    m_sock->txPayload = QByteArray(1, char(0x10));
    if (!m_sock->send_buf("GET")) {
        failed(QStringLiteral("запрос объектов не отправлен"), false);
        return false;
    }
    QByteArray reply = m_sock->read_bytes(false, m_job.seconds.object);
    if (reply.isEmpty() || reply == kBreak) {
        failed(reply.isEmpty() ? QStringLiteral("нет ответа на запрос объектов") : QString(), false);
        return false;
    }
    // Six bytes leave no room for the count at offset 4 and a record, so this answer means there
    // are no objects.
    if (reply.size() == 6) {
        m_sock->close_sock();
        box(kNoObjectsTitle, kNoObjects, true, true);
        m_sink.breakButton(false);
        return false;
    }
    // Capped because the progress is kept in an int: a count of 3000000000 would turn negative,
    // and becomes 2147483647 instead.
    const int total = int(std::min<quint32>(be32_at(reply, 4), INT_MAX));
    log(kSync1);
    m_sink.progress(0, total);
    int done = 0;
    bool ok = true;
    // Each pass handles the record in hand, then RCV with an empty payload asks for the next; a
    // six-byte reply ends the list.
    while (reply.size() > 6) {
        ServiceObjectV1 o;
        if (!parse_object_v1(reply, &o)) {
            failed(QStringLiteral("запись объекта не разобрана"), false);
            ok = false;
            break;
        }
        takeObjectV1(o);
        m_sock->txPayload.clear();
        if (!m_sock->send_buf("RCV")) {
            failed(QStringLiteral("запрос следующего объекта не отправлен"), false);
            ok = false;
            break;
        }
        reply = m_sock->read_bytes(false, m_job.seconds.object);
        if (reply.isEmpty()) {
            failed(QStringLiteral("нет ответа на запрос следующего объекта"), false);
            ok = false;
            break;
        }
        m_sink.progress(++done, total);
    }
    // Runs after a failure in the loop as well, so objects synchronised before it still reach the
    // sink.
    QVector<obj> updated;
    for (qint32 id : m_sync->updatedIds()) {
        const int at = m_objects.ind_from_id_obj(id);
        if (at >= 0)
            updated.append(m_objects.allObjects[size_t(at)].obj);
    }
    if (!updated.isEmpty() || !m_sync->insertedIds().isEmpty())
        m_sink.objectsSynced(updated, m_sync->insertedIds());
    m_out.synced = m_out.synced || ok;
    m_sink.progress(0, 0);
    return ok;
}

void ServiceDownload::messagesV1()
{
    m_sock->txPayload = v1MessageRequest(m_job, m_job.lastMessageId);
    log(kRequest1);
    if (!m_sock->send_buf("GET")) {
        failed(QStringLiteral("запрос сообщений не отправлен"), false);
        return;
    }
    QByteArray reply = m_sock->read_bytes(true, m_job.seconds.firstV1);
    if (reply.isEmpty()) {
        failed(QStringLiteral("нет ответа на запрос сообщений"), true);
        return;
    }
    if (reply == kBreak) {
        m_out.broken = true;
        return;
    }
    // An answer without packets is a finished download, not a failure; the box is held back on a
    // retry, while the log line appears either way.
    if (reply.size() == 6) {
        m_sock->close_sock();
        log(kNoMessages1);
        if (!m_job.downloadRetry)
            box(kNoMessagesTitle, kNoMessagesBox, false);
        m_sink.breakButton(false);
        log(kDisconnect1);
        m_out.reachedEnd = true;
        return;
    }
    const quint32 total = be32_at(reply, 4);
    const int shownTotal = int(std::min<quint32>(total, INT_MAX));
    m_sink.progress(0, shownTotal);
    m_sink.breakButton(true);
    log(m_job.text(kCount1) + QString::number(total));

    DownloadState state;
    qint64 received = 0;
    // The size travels in one byte: 300 is sent as 255 and 0 as 1, while an unclamped 256 would be
    // sent as 0.
    const int page = std::clamp(m_job.pageSize, 1, 255);
    for (;;) {
        const QVector<QByteArray> packets = split_get_packets(reply);
        // The page must end in a $GET packet whose last two bytes are the CRC of all before them:
        // for 100 bytes, the first 98 are summed and compared with bytes 98 and 99. On a mismatch
        // the page is dropped, but rows waiting from earlier pages are stored.
        if (packets.isEmpty() || !packets.last().startsWith("$GET") || packets.last().size() < 6
            || calc_crc16(packets.last().constData(), packets.last().size() - 2)
                != be16_at(packets.last(), packets.last().size() - 2)) {
            flush();
            failed(QStringLiteral("страница сообщений повреждена"), true);
            return;
        }
        received += packets.size();
        // received counts every packet split off, so the shown number is capped: 121 of 120 reads
        // as 120.
        log(m_job.text(kTaken1) + QString::number(std::min<qint64>(received, total)) + m_job.text(kOf1)
                + QString::number(total) + m_job.text(kPackets1),
            false);
        for (const QByteArray& p : packets) {
            if (p.size() <= 6)
                continue;
            const GetPacket g = read_get_packet(p);
            takePacket(g.id, g.device, state);
        }
        // Rows gather over several pages: with 500 to a statement, 480 wait for the next page and
        // 510 are stored now. When storing fails, no further page is requested; flush() has
        // already logged the reason, so only the flag is set.
        if (m_batch->waitingRows() >= DownloadBatch::kRowsPerStatement && !flush()) {
            m_out.exchangeFailed = true;
            return;
        }
        m_sink.progress(int(std::min<qint64>(received, shownTotal)), shownTotal);
        // Tested between pages, once the current one is decoded, so its rows are stored before
        // leaving.
        if (breakPressed()) {
            flush();
            m_out.broken = true;
            return;
        }
        m_sock->txPayload = QByteArray(1, char(page));
        if (!m_sock->send_buf("RCV")) {
            flush();
            failed(QStringLiteral("запрос страницы не отправлен"), true);
            return;
        }
        reply = m_sock->read_bytes(true, m_job.seconds.page);
        if (reply.isEmpty()) {
            flush();
            failed(QStringLiteral("нет ответа на запрос страницы"), true);
            return;
        }
        // Must come before the size test: BREAK is five bytes long and would otherwise pass for
        // the end of the messages and set reachedEnd.
        if (reply == kBreak) {
            flush();
            m_out.broken = true;
            return;
        }
        if (reply.size() <= 6)
            break;
    }
    // Stores the remainder that did not fill a statement; reachedEnd is set only once this
    // succeeds.
    if (!flush()) {
        m_out.exchangeFailed = true;
        return;
    }
    log(kDisconnectEnd1);
    m_out.reachedEnd = true;
}

}  // namespace corvane
