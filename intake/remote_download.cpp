/*
 * Copies objects and GPS messages from a remote database into the local store, reading either a
 * service database, where each user has a table of binary packets, or the plain message table of
 * another workstation. run() opens both databases, then goes through login (service only), object
 * synchronisation and the paged download, and a step that returns false stops the ones after it.
 * login() has to come first because it sets m_uid and m_objectsQuery, from which the later steps
 * build their queries. Messages collect in m_batch and live states in m_live, and both are flushed
 * once per page. Progress, failures and results reach the caller through m_sink and m_out.
 */
#include "intake/remote_download.h"

#include "data/connection.h"
#include "intake/day_time.h"
#include "intake/download_batch.h"
#include "intake/local_download_store.h"
#include "intake/object_sync.h"
#include "intake/packet_decoder.h"
#include "intake/remote_unreachable_text.h"
#include "intake/snapshot_objects.h"
#include "intake/stored_row_state.h"
#include "shell/daycount.h"
#include "shell/local_time.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <cmath>
#include <optional>

namespace corvane {

namespace {

// Named texts: both modes lay their texts out alike from these bases.
constexpr int kConnectService = 867;   // "Подключение к удаленной базе"
constexpr int kCheckPassword = 868;    // "Проверка пароля"
constexpr int kDownloadNoUserTitle = 869, kDownloadNoUser = 870;
constexpr int kDownloadBadPasswordTitle = 871, kDownloadBadPassword = 872;
constexpr int kDownloadNoObjectsTitle = 873, kDownloadNoObjects = 874;
constexpr int kConnectWorkstation = 904;  // "Подключение к базе другого компьютера"
constexpr int kEmptyDirectoryTitle = 905, kEmptyDirectory = 906;

// Accepts "12", "-3.5", "5." and "1.5E-7"; rejects an empty text, ".5" and "1,5". The expression
// is built once, on first use.
const QRegularExpression& numberPattern()
{
    static const QRegularExpression re(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?$"));
    return re;
}

}  // namespace

// Each member is the first number of a consecutive run. For the service, sync 875 covers 875 to
// 877 and messages 878 covers 878 to 886, so the offsets used below must match the order of the
// texts.
struct RemoteDownload::Texts {
    int sync;      // "Синхронизация объектов", then "Объект", "синхронизирован"
    int messages;  // "Запрос сообщений", then the eight after it
};

// m_uid reads m_job, not `job`: the base class is initialised first and `job` has been moved from
// by then.
RemoteDownload::RemoteDownload(DownloadJob job, DownloadSink& sink, const std::atomic_bool& breakFlag,
                               QString remoteName)
    : DownloadRun(std::move(job), sink, breakFlag),
      m_uid(m_job.remoteUserId),
      m_remoteName(remoteName.isEmpty() ? ConnectionFactory::uniqueName(QStringLiteral("download_remote"))
                                        : std::move(remoteName))
{
}

RemoteDownload::~RemoteDownload() = default;

// Marks the link as lost and reports one line to both the log and the sink. It judges silence by
// m_asked, so a new remote statement needs asking() right before its exec, or the elapsed time
// would belong to an earlier one.
void RemoteDownload::remoteLost(const QString& why)
{
    m_out.linkLost = true;
    // The client library ends a read at its bound with a lost link; the
    // time the statement took tells that case from a link that broke.
    constexpr qint64 kEarlyMs = 200;  // the bound is kept to within a tick
    // A timeout of 30 s gives 30000 ms, so a failure after 29800 ms or more counts as silence and
    // an earlier one as a broken link. A timeout of 0 is raised to 1 s.
    const qint64 boundMs = qint64(std::max(1, m_job.remote.readTimeoutSeconds)) * 1000;
    const bool silent = m_job.remote.limitReads && m_asked.isValid() && m_asked.elapsed() >= boundMs - kEarlyMs;
    QString reason = why;
    if (silent) {
        const QString text = m_job.remoteSilentText.isEmpty() ? QString::fromUtf8(kRemoteSilentText)
                                                              : m_job.remoteSilentText;
        reason = text + QStringLiteral(" (") + why + QLatin1Char(')');
    }
    const QString line = QStringLiteral("Связь с удаленной базой прервана: ") + reason;
    log(line);
    m_sink.failure(line);
}

// Runs the whole download and returns its outcome. A mode whose source is not a remote database
// returns at once, with nothing opened.
DownloadOutcome RemoteDownload::run()
{
    const SourceKind& source = sourceKind(m_job.mode);
    if (source.channel() != SourceChannel::RemoteDatabase)
        return m_out;
    const bool service = source.readsServiceDatabase();
    const Texts texts = service ? Texts{875, 878} : Texts{907, 910};
    log(service ? kConnectService : kConnectWorkstation);

    // The block below limits the life of the remote handle: Qt requires that no QSqlDatabase copy
    // or query is still alive when a connection is removed, and the connection is closed right
    // after the block.
    const QString& remoteName = m_remoteName;
    {
        QString why;
        QSqlDatabase remote = ConnectionFactory(m_job.remote).openThreadConnection(remoteName, &why);
        if (!remote.isOpen()) {
            m_out.remoteUnreachable = true;
            log(m_job.text(kRemoteUnreachable) + QStringLiteral(" (") + why + QLatin1Char(')'));
            box(kRemoteTitle, kRemoteUnreachable);
            return m_out;
        }
        // m_batch and m_sync are passed in here and dereferenced only after isOpen() succeeds, so
        // code that uses them belongs inside that branch.
        LocalDownloadStore local(m_job.local, QStringLiteral("download_local"), m_sink, m_objects, m_batch, m_sync);
        if (local.isOpen()) {
            m_batch->counterMoved = [this](qint64 id) {
                const auto kind = m_job.choice.kind;
                // Other choices fetch a selected part of the messages and must not move the
                // download position.
                if (kind != DownloadChoiceKind::NewData && kind != DownloadChoiceKind::All)
                    return;
                // With the counter at 500, an id of 200 is ignored for NewData but taken for All,
                // which reads the table from the start and so may set the counter back.
                if (id > m_counter || kind == DownloadChoiceKind::All) {
                    m_counter = id;
                    m_sink.counter(id);
                }
            };
            bool go = service ? login(remote) : true;
            if (go && m_job.choice.sync)
                go = synchronise(remote, local.db(), texts);
            // Without message loading the run is complete at this point; otherwise download()
            // decides whether the end was reached.
            if (go && m_job.choice.loadData)
                download(remote, local.db(), texts);
            else if (go)
                m_out.reachedEnd = true;
        }
    }
    ConnectionFactory::closeThreadConnection(remoteName);
    finish({{m_nullValues, QStringLiteral("Пустых значений (взяты значения по умолчанию): %1")},
            {m_badValues, QStringLiteral("Значений, которые не разобраны (пропущены): %1")},
            {m_skipped, skippedPacketsText()}});
    m_out.remoteUserId = m_uid;
    return m_out;
}

// Finds the user by name, compares the password and makes sure that at least one object belongs to
// the user. A refusal shows a box, while a failed query is reported as a lost link.
bool RemoteDownload::login(QSqlDatabase& remote)
{
    // A user number supplied with the job makes the queries unnecessary, except before a
    // synchronisation, which needs the m_objectsQuery built below.
    if (m_uid >= 0 && !m_job.choice.sync)
        return true;
    log(kCheckPassword);
    QSqlQuery q(remote);
    q.prepare(QStringLiteral("SELECT uid, pwd FROM service_users WHERE name=?"));
    q.addBindValue(m_job.serviceLogin);
    asking();
    if (!q.exec()) {
        remoteLost(q.lastError().text());
        return false;
    }
    if (!q.next()) {
        box(kDownloadNoUserTitle, kDownloadNoUser);
        return false;
    }
    if (q.value(1).toString() != m_job.servicePassword) {
        box(kDownloadBadPasswordTitle, kDownloadBadPassword);
        return false;
    }
    bool ok = false;
    const qint32 uid = q.value(0).toInt(&ok);
    if (!ok) {
        log(QStringLiteral("Номер пользователя на сервере не разобран: ") + q.value(0).toString().left(40));
        return false;
    }
    // The filter is written for the local column name id_obj, while the service table calls it
    // oid: "id_obj=5 or id_obj=7" becomes " and (oid=5 or oid=7)". The parentheses keep an "or"
    // from reaching past the owner condition. replace() works in place, hence the copy.
    QString filter;
    if (!m_job.userFilter.isEmpty())
        filter = QStringLiteral(" and (") + QString(m_job.userFilter).replace(QStringLiteral("id_obj"), QStringLiteral("oid"))
            + QLatin1Char(')');
    // The filter is appended after arg(), so a percent sign in it is not taken for a placeholder.
    m_objectsQuery = QStringLiteral("SELECT * FROM objects WHERE owner=%1").arg(uid) + filter;
    QSqlQuery o(remote);
    asking();
    // One row is enough to prove that objects exist. The LIMIT is not stored in m_objectsQuery,
    // which synchronise() runs in full.
    if (!o.exec(m_objectsQuery + QStringLiteral(" LIMIT 1"))) {
        remoteLost(o.lastError().text());
        return false;
    }
    if (!o.next()) {
        box(kDownloadNoObjectsTitle, kDownloadNoObjects);
        return false;
    }
    // Assigned only after the checks have passed, so a failed login leaves the earlier number in
    // place.
    m_uid = uid;
    return true;
}

// Reads the remote object list and passes it row by row to m_sync. An empty list or a failed query
// returns false and stops the run; a single object that fails does not.
bool RemoteDownload::synchronise(QSqlDatabase& remote, QSqlDatabase&, const Texts& t)
{
    const bool service = sourceKind(m_job.mode).readsServiceDatabase();
    QString sql;
    if (service) {
        sql = m_objectsQuery.isEmpty() ? QStringLiteral("SELECT * FROM objects WHERE owner=%1").arg(m_uid)
                                       : m_objectsQuery;
    } else {
        sql = QStringLiteral("SELECT * FROM gps_objects");
        if (!m_job.userFilter.isEmpty())
            sql += QStringLiteral(" where ") + m_job.userFilter;
        sql += QStringLiteral(" order by id_obj");
    }
    QSqlQuery q(remote);
    q.setForwardOnly(true);
    asking();
    if (!q.exec(sql)) {
        remoteLost(q.lastError().text());
        return false;
    }
    // The rows are copied out first, which gives the total for the progress display and finishes
    // the remote read before local work begins.
    QVector<QSqlRecord> rows;
    while (q.next())
        rows.append(q.record());
    if (rows.isEmpty()) {
        if (service) {
            box(kDownloadNoObjectsTitle, kDownloadNoObjects);
        } else {
            box(kEmptyDirectoryTitle, kEmptyDirectory);
        }
        return false;
    }
    log(t.sync);
    m_sink.progress(0, int(rows.size()));
    const QString key = service ? QStringLiteral("oid") : QStringLiteral("id_obj");
    int done = 0;
    for (const QSqlRecord& row : rows) {
        QString why;
        // A failure is reported and the loop goes on. An inactive object gets no log line but
        // still counts as progress, so the display reaches its total.
        const SyncOutcome r = m_sync->sync(row, key, &why);
        if (r == SyncOutcome::Failed) {
            const QString line = QStringLiteral("Объект не синхронизирован: ") + why;
            log(line);
            m_sink.failure(line);
        } else if (r != SyncOutcome::Inactive) {
            log(m_job.text(t.sync + 1) + row.value(key).toString() + m_job.text(t.sync + 2), false);
        }
        m_sink.progress(++done, int(rows.size()));
    }
    m_nullValues += m_sync->nullValues();
    m_badValues += m_sync->badValues();
    // Updated objects are looked up after the loop and sent whole, leaving out ids no longer in
    // the list; inserted ones are sent as ids only.
    QVector<obj> updated;
    for (qint32 id : m_sync->updatedIds()) {
        const int at = m_objects.ind_from_id_obj(id);
        if (at >= 0)
            updated.append(m_objects.allObjects[size_t(at)].obj);
    }
    m_sink.objectsSynced(updated, m_sync->insertedIds());
    m_out.synced = true;
    return true;
}

// Counts the matching messages, then fetches them in pages ordered by id and stores each page
// before asking for the next. The count serves the display and the empty case; the paging does not
// depend on it.
void RemoteDownload::download(QSqlDatabase& remote, QSqlDatabase&, const Texts& t)
{
    const bool service = sourceKind(m_job.mode).readsServiceDatabase();
    // User 12 reads from table "user12".
    const QString table = service ? QStringLiteral("user%1").arg(m_uid) : QStringLiteral("gps_coords");
    ConditionInput ci;
    ci.mode = m_job.mode;
    ci.choice = m_job.choice;
    ci.lastMessageId = m_job.lastMessageId;
    ci.tzOffset = m_job.tzOffset;
    ci.seasonalTime = m_job.seasonalTime;
    ci.localNow = m_job.localNow;
    const QString condition = downloadCondition(ci);

    log(t.messages);
    qint64 count = 0;
    {
        QSqlQuery c(remote);
        asking();
        if (c.exec(QStringLiteral("SELECT count(*) AS cnt FROM ") + table
                   + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition))
            && c.next()) {
            count = c.value(0).toLongLong();
        } else if (isLostLinkError(c.lastError().nativeErrorCode())) {
            // A lost link ends the download here. Another error is logged and leaves count at 0,
            // which leads to the return below.
            remoteLost(c.lastError().text());
            return;
        } else {
            log(QStringLiteral("Сообщения не сосчитаны: ") + c.lastError().text());
        }
    }
    if (count <= 0) {
        log(t.messages + 1);
        // Runs marked autoTracking or downloadRetry get only the log lines, with no box.
        if (!m_job.autoTracking && !m_job.downloadRetry)
            box(t.messages + 2, t.messages + 3, false);
        log(t.messages + 4);
        return;
    }
    log(m_job.text(t.messages + 5) + QString::number(count));
    m_sink.progress(0, int(std::min<qint64>(count, INT_MAX)));
    m_sink.breakButton(true);

    // takeServiceRow and takeWorkstationRow read these columns by position, so a change of order
    // here must be repeated there.
    const QString columns = service ? QStringLiteral("id, oid, data")
                                    : QStringLiteral("id, id_obj, `date`, `time`, lat, lon, height, speed, message, "
                                                     "satellite, starter, online");
    IntakeContext ctx;
    ctx.tzOffset = m_job.tzOffset;
    ctx.dataSource = m_job.mode;
    ctx.objects = m_live.get();
    ctx.messLogOn = m_job.messLogOn;
    const bool seasonal = m_job.seasonalTime;
    ctx.correctDate = [seasonal](double t) { return correct_date(t, seasonal); };
    ctx.addtotable = &m_entries;
    // Lives outside the page loop because values carried from one record to the next must also
    // cross a page border.
    DownloadState state;

    // Id of the last row read. Continuing with "id>4210" instead of an offset means that rows
    // added or deleted meanwhile cannot shift the pages.
    std::optional<qint64> after;
    qint64 received = 0;
    // At least 1: with a page of 0 the test n < page could never hold and the loop would not end.
    const int page = std::max(1, m_job.pageSize);
    for (int k = 1;; ++k) {
        QString where = condition;
        if (after)
            where = (where.isEmpty() ? QString() : where + QStringLiteral(" AND ")) + QStringLiteral("id>%1").arg(*after);
        QSqlQuery q(remote);
        q.setForwardOnly(true);
        asking();
        if (!q.exec(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table
                    + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
                    + QStringLiteral(" ORDER BY id LIMIT %1").arg(page))) {
            remoteLost(q.lastError().text());
            break;
        }
        int n = 0;
        while (q.next()) {
            ++n;
            const QSqlRecord row = q.record();
            // Moves on for skipped rows as well; otherwise a full page of unreadable rows would be
            // requested again and again.
            after = row.value(0).toLongLong();
            const bool took = service ? takeServiceRow(row, state, ctx) : takeWorkstationRow(row);
            if (!took) {
                ++m_skipped;
                // The empty list still tells the batch about this id, although it has no message
                // to store.
                m_batch->add(*after, {});
            }
        }
        // next() also returns false on an error, so this check separates a broken read from the
        // end of the page. It leaves the loop before finish_batch.
        if (q.lastError().isValid()) {
            remoteLost(q.lastError().text());
            break;
        }
        received += n;
        QString why;
        const bool stored = m_batch->finish_batch(&why);
        // Live states and message entries are passed on before the storage result is examined, so
        // the sink receives them even when storing failed.
        const LiveUpdates live = m_live->takeChanges();
        if (!live.isEmpty())
            m_sink.liveStates(live);
        if (!m_entries.isEmpty()) {
            m_sink.messages(m_entries);
            m_entries.clear();
        }
        m_out.rows = int(m_batch->storedRows());
        if (!stored) {
            const QString line = QStringLiteral("Сообщения не сохранены, загрузка остановлена: ") + why;
            log(line);
            m_sink.failure(line);
            break;
        }
        // Rows can arrive after the count was taken: with 1000 counted and 1003 received, the
        // display stays at 1000 of 1000.
        log(m_job.text(t.messages + 6) + QString::number(std::min(received, count)) + m_job.text(t.messages + 7)
                + QString::number(count) + m_job.text(t.messages + 8),
            false);
        m_sink.progress(int(std::min(received, count)), int(std::min<qint64>(count, INT_MAX)));
        // The break flag is tested only between pages, after storing, so a stop never splits a
        // page. On the last page it wins over reachedEnd.
        if (m_break.load()) {
            m_out.broken = true;
            break;
        }
        // A short page is the last one. If 2000 rows are read in pages of 1000, a third, empty
        // page ends the loop.
        if (n < page) {
            m_out.reachedEnd = true;
            break;
        }
    }
}

// Turns one message row of the other workstation into exactly one local row. Object number, date
// and time are required, and the row is refused without them; the remaining columns fall back to
// defaults.
bool RemoteDownload::takeWorkstationRow(const QSqlRecord& row)
{
    // Values by their column: text as it came when it is a number, the
    // column's default when it is NULL or is not a number.
    auto number = [&](int at, const QString& fallback) {
        const QVariant v = row.value(at);
        if (v.isNull()) {
            ++m_nullValues;
            return fallback;
        }
        const QString t = v.toString().trimmed();
        if (!numberPattern().match(t).hasMatch()) {
            ++m_badValues;
            return fallback;
        }
        return t;
    };
    bool idOk = false;
    const qint32 idObj = row.value(1).toString().trimmed().toInt(&idOk);
    const QDate date = row.value(2).toDate();
    const QVariant timeValue = row.value(3);
    // The time may arrive as text that toTime() does not read; the second attempt also accepts a
    // one-digit hour such as "7:05:09".
    QTime time = timeValue.toTime();
    if (!time.isValid())
        time = QTime::fromString(timeValue.toString(), QStringLiteral("H:mm:ss"));
    if (!idOk || !date.isValid() || !time.isValid()) {
        ++m_badValues;
        return false;
    }
    // Day count plus the fraction of the day: 06:00 is 21600000 ms, which adds 0.25.
    const double moment = EncodeDate(date.year(), date.month(), date.day()) + time.msecsSinceStartOfDay() / 86400000.0;
    const double now = local_now_days();
    pending_row r;
    r.id_obj = QString::number(idObj);
    r.recvTime = now;
    r.datetime = receive_text(now);
    r.msgTime = moment;
    r.date = dec_date(moment);
    // Formatted from the parsed time, not from `moment`, so rounding of the day fraction cannot
    // change the seconds.
    r.time = time.toString(QStringLiteral("HH:mm:ss"));
    const QString null = QStringLiteral("NULL");
    r.lat = number(4, null);
    r.lon = number(5, null);
    r.height = number(6, null);
    r.speed = number(7, null);
    r.message = number(8, null);
    r.satellite = number(9, QStringLiteral("0"));
    r.starter = number(10, QStringLiteral("0"));
    r.online = number(11, QStringLiteral("1"));
    // These three are not among the selected columns, so they get fixed values.
    r.system = QStringLiteral("0");
    r.angle = QStringLiteral("-1");
    r.sim = QStringLiteral("0");
    workstationLiveState(r, moment, row);
    m_batch->add(row.value(0).toLongLong(), PendingRows{r});
    return true;
}

// Derives the live state from the same row that goes to the batch; the database record is not
// used.
void RemoteDownload::workstationLiveState(const pending_row& r, double moment, const QSqlRecord&)
{
    apply_stored_row(*m_live, r, moment);
}

// Decodes the packet in one service row. It may yield several messages, which all go to the batch
// under the id of that row. A NULL or empty packet, or one without a usable message, returns false
// and is counted as skipped.
bool RemoteDownload::takeServiceRow(const QSqlRecord& row, DownloadState& state, const IntakeContext& ctx)
{
    const QVariant data = row.value(2);
    // A separate byte array is needed because decode_packet changes its input while descrambling.
    QByteArray packet = data.toByteArray();
    if (data.isNull() || packet.isEmpty())
        return false;
    PendingRows rows;
    decode_packet(packet, rows, state, ctx);
    if (rows.isEmpty())
        return false;
    m_batch->add(row.value(0).toLongLong(), std::move(rows));
    return true;
}

}  // namespace corvane
