/*
 * Fetches a file over HTTP with several replies writing into one open file, each at its own
 * offset. start() and resume() prepare m_state and go through open(), which sends the HEAD
 * request. Its answer in onHeadDone() decides between keeping the loaded parts and making new
 * ones, and startParts() sends a GET for each unfinished part. onData() writes and counts the
 * bytes; onPartDone() reports the result once no reply is running. Qt signals drive all of this,
 * so an event loop must run.
 */
#include "updater/multipart_download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace corvane::updater {
namespace {

// Counted over all parts together in m_unsaved. After a kill, a resume fetches again roughly what
// arrived since the last save.
constexpr qint64 kSaveEveryBytes = 256 * 1024;

// The prefix keeps the two kinds of validator from comparing equal. The result is empty when the
// server sends neither header.
QByteArray validatorOf(QNetworkReply* r)
{
    const QByteArray etag = r->rawHeader("ETag");
    if (!etag.isEmpty())
        return "etag:" + etag;
    const QByteArray modified = r->rawHeader("Last-Modified");
    if (!modified.isEmpty())
        return "modified:" + modified;
    return {};
}

}  // namespace

MultipartDownload::MultipartDownload(QObject* parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
{
    // Redirects are followed, except from https down to http.
    m_nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

MultipartDownload::~MultipartDownload()
{
    stopTransfers();
}

bool MultipartDownload::open(const QUrl& url, const QString& target, const QString& statePath, bool truncate,
                             QString* error)
{
    stopTransfers();
    m_url = url;
    m_statePath = statePath;
    m_file.close();
    m_file.setFileName(target);
    if (!m_file.open(truncate ? QIODevice::ReadWrite | QIODevice::Truncate : QIODevice::ReadWrite)) {
        *error = QStringLiteral("EFCreateError: ") + m_file.errorString();
        return false;
    }
    m_running = true;
    m_clock.start();
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_head = m_nam->head(request);
    connect(m_head, &QNetworkReply::finished, this, &MultipartDownload::onHeadDone);
    emit display(QStringLiteral("Соединение с %1").arg(m_url.toString()));
    return true;
}

bool MultipartDownload::start(const QUrl& url, const QString& target, const QString& statePath, QString* error)
{
    m_resume = false;
    QFile::remove(statePath);
    // Cleared before open(), whose stopTransfers() would otherwise save the parts of a download
    // still running and bring a state file back.
    m_state = {};
    return open(url, target, statePath, true, error);
}

bool MultipartDownload::resume(const QUrl& url, const QString& target, const QString& statePath, QString* error)
{
    // A loaded state is only a candidate: onHeadDone() checks it against the server's answer
    // before keeping its parts.
    m_resume = DownloadState::load(statePath, &m_state);
    return open(url, target, statePath, false, error);
}

void MultipartDownload::onHeadDone()
{
    QNetworkReply* head = m_head;
    if (!head)
        return;
    head->deleteLater();
    m_head = nullptr;
    const int status = head->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = head->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Status 0 means no HTTP answer came, so the network error text is reported. A 404 also sets
    // error(), but it has a status and takes the next branch.
    if (head->error() != QNetworkReply::NoError && status == 0) {
        m_running = false;
        m_file.close();
        emit display(head->errorString());
        emit requestDone(0, head->errorString());
        return;
    }
    if (status != 200) {
        m_running = false;
        m_file.close();
        emit requestDone(status, reason);
        return;
    }
    const QVariant length = head->header(QNetworkRequest::ContentLengthHeader);
    // Without a Content-Length the size is 0, which rules out ranges and keeps percent() at 0.
    const qint64 size = length.isValid() ? length.toLongLong() : 0;
    const QByteArray validator = validatorOf(head);
    const bool ranged = size > 0 && head->rawHeader("Accept-Ranges").contains("bytes");
    if (size > 0)
        emit display(QStringLiteral("HeaderEnd ContentLength=%1").arg(size));

    const QString url = m_url.toString();
    // The target is stretched to its full size before the parts start, so any other local size
    // means the saved offsets do not describe this file.
    if (m_resume && ranged && m_state.matches(url, size, validator) && m_file.size() == size) {
        emit display(QStringLiteral("Продолжение загрузки с %1 байт").arg(m_state.bytesDone()));
    } else {
        if (m_resume)
            emit display(QStringLiteral("Файл на сервере изменился или загрузка не может быть продолжена: загрузка начата заново"));
        m_state = {};
        m_state.url = url;
        m_state.size = size;
        m_state.validator = validator;
        // Cutting to zero drops the old bytes; stretching to the full size then lets each part
        // write at its own offset.
        m_file.resize(0);
        if (ranged) {
            m_file.resize(size);
            m_state.parts = DownloadState::split(size, m_partCount);
        } else {
            // An end of -1 marks an open-ended part, whose data onData() does not cap.
            m_state.parts = {DownloadPart{0, -1, 0}};
        }
    }
    m_startBytes = m_state.bytesDone();
    m_state.save(m_statePath);
    startParts(ranged);
}

void MultipartDownload::startParts(bool ranged)
{
    for (int i = 0; i < m_state.parts.size(); ++i) {
        const DownloadPart& p = m_state.parts.at(i);
        emit segmentAdded(i, p.from, p.to, p.from + p.done);
        if (p.finished())
            continue;
        QNetworkRequest request(m_url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        // A part from 100 to 199 with 40 bytes done asks for "bytes=140-199".
        if (ranged)
            request.setRawHeader("Range", "bytes=" + QByteArray::number(p.from + p.done) + '-' + QByteArray::number(p.to));
        auto* t = new Transfer;
        t->part = i;
        t->ranged = ranged;
        t->reply = m_nam->get(request);
        connect(t->reply, &QNetworkReply::readyRead, this, [this, t] { onData(t); });
        connect(t->reply, &QNetworkReply::finished, this, [this, t] { onPartDone(t); });
        m_transfers.append(t);
    }
    // With every part already finished no reply will ever signal the end, so it is reported here.
    if (m_transfers.isEmpty()) {
        m_running = false;
        m_file.close();
        emit requestDone(200, QStringLiteral("OK"));
    }
}

double MultipartDownload::percent() const
{
    return m_state.size > 0 ? 100.0 * double(m_state.bytesDone()) / double(m_state.size) : 0.0;
}

void MultipartDownload::onData(Transfer* t)
{
    QNetworkReply* r = t->reply;
    if (!r)
        return;
    t->status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 200 answer to a Range request carries the whole file from byte 0, which would land at the
    // wrong offset.
    const bool ok = t->ranged ? t->status == 206 : t->status == 200;
    if (!ok) {
        r->readAll();
        t->failed = true;
        return;
    }
    DownloadPart& p = m_state.parts[t->part];
    QByteArray data = r->readAll();
    // Keeps a part from running into its neighbour: with a length of 100 and 90 done, a chunk of
    // 16 bytes is cut to 10.
    if (p.to >= 0 && p.done + data.size() > p.length())
        data.truncate(p.length() - p.done);
    if (data.isEmpty())
        return;
    // The parts share one file position, so each write seeks first. The reason is set before
    // abort(), because abort() can run onPartDone() and delete t; t must not be used after it.
    if (!m_file.seek(p.from + p.done) || m_file.write(data) != data.size()) {
        t->failed = true;
        t->reason = m_file.errorString();
        r->abort();
        return;
    }
    p.done += data.size();
    m_unsaved += data.size();
    if (m_unsaved >= kSaveEveryBytes) {
        // Flushed before the save, so that the state does not count bytes still held in QFile's
        // buffer.
        m_file.flush();
        m_state.save(m_statePath);
        m_unsaved = 0;
    }
    const double pc = percent();
    emit positionChanged(t->part, p.from + p.done, int(pc + 0.5));
    const qint64 ms = qMax<qint64>(m_clock.elapsed(), 1);
    // Bits per millisecond equal kilobits per second: 500000 bytes in 2000 ms give 2000. Bytes
    // from an earlier run are left out through m_startBytes.
    const double kbps = double(m_state.bytesDone() - m_startBytes) * 8.0 / double(ms);
    emit stats(m_state.bytesDone(), pc, kbps, ms);
}

void MultipartDownload::onPartDone(Transfer* t)
{
    QNetworkReply* r = t->reply;
    if (r) {
        if (r->bytesAvailable() > 0)
            onData(t);
        t->status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (t->reason.isEmpty())
            t->reason = r->error() != QNetworkReply::NoError
                            ? r->errorString()
                            : r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (r->error() != QNetworkReply::NoError)
            t->failed = true;
        r->deleteLater();
    }
    if (!m_running)
        return;
    // The reply of a part that ended earlier may already be deleted, which leaves its QPointer
    // null.
    for (const Transfer* other : std::as_const(m_transfers))
        if (other->reply && other->reply->isRunning())
            return;
    // Every part has ended.
    m_running = false;
    m_file.flush();
    m_file.close();
    m_state.save(m_statePath);
    int status = 200;
    QString reason = QStringLiteral("OK");
    for (const Transfer* x : std::as_const(m_transfers)) {
        if (x->failed) {
            status = x->status == 206 ? 200 : x->status;
            reason = x->reason;
            break;
        }
    }
    qDeleteAll(m_transfers);
    m_transfers.clear();
    emit requestDone(status, reason);
}

void MultipartDownload::stopTransfers()
{
    const bool wasRunning = m_running;
    m_running = false;
    if (m_head) {
        m_head->abort();
        m_head->deleteLater();
        m_head = nullptr;
    }
    for (Transfer* t : std::as_const(m_transfers)) {
        if (t->reply) {
            // Disconnected before abort(), whose finished signal would otherwise enter
            // onPartDone() while this loop walks the list.
            t->reply->disconnect(this);
            t->reply->abort();
            t->reply->deleteLater();
        }
    }
    qDeleteAll(m_transfers);
    m_transfers.clear();
    // While a new download still waits for its HEAD answer there are no parts, and nothing is
    // saved.
    if (wasRunning && !m_state.parts.isEmpty()) {
        m_file.flush();
        m_state.save(m_statePath);
    }
    m_file.close();
}

void MultipartDownload::pause()
{
    stopTransfers();
    emit display(QStringLiteral("Загрузка приостановлена"));
}

void MultipartDownload::abort()
{
    stopTransfers();
    emit display(QStringLiteral("Загрузка прервана"));
}

}  // namespace corvane::updater
