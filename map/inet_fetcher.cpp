/*
 * Fetches an address over HTTP, decides whether the answer is what was asked for, and stores it as
 * a file. GetInetFile() builds the request, and get() sends it with a size cap attached. When the
 * reply ends, onReplyFinished() turns it into a plain InetReply, which a worker passes to
 * judgeAnswer() and, if it is accepted, writes to disk. The verdict then comes back to the fetch,
 * and finish() announces it. The fetch and its worker share the dropped_ flag, through which an
 * abort reaches a job already running.
 */
#include "map/inet_fetcher.h"

#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamReader>

#include "map/tile_cache.h"
#include "platform/capped_reply.h"
#include "platform/worker_call.h"

namespace corvane {

namespace {

// The web address inside the user agent.
constexpr char kBrowserMakerAddress[] = "http://www.bsalsa.com/";

// The system's proxy configuration, except for the local machine.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || (!address.isNull() && address.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

// The last `n` bytes of a body.
QByteArrayView tail(const QByteArray& body, qsizetype n)
{
    // A body shorter than n is taken whole: 10 bytes with n = 64 start at 0, not at -54. The view
    // points into the body, which must outlive it.
    const qsizetype from = qMax<qsizetype>(0, body.size() - n);
    return QByteArrayView(body.constData() + from, body.size() - from);
}

}  // namespace

QString inetUserAgent()
{
    return QStringLiteral(
               "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; Trident/4.0; MRA 5.2 (build "
               "02415); Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1) ; ")
           + QStringLiteral("EmbeddedWB 14.52 from: ") + QLatin1String(kBrowserMakerAddress)
           + QStringLiteral(
               " EmbeddedWB 14.52; InfoPath.2; .NET CLR 2.0.50727; .NET CLR 3.0.04506.590; .NET "
               "CLR 3.0.04506.648; ")
           + QStringLiteral(".NET CLR 3.5.21022; .NET CLR 3.0.4506.2152; .NET CLR 3.5.30729)");
}

BodyCheck bodyCheckForExtension(const QString& extension)
{
    // Any other ending, an empty one included, gets the picture check.
    if (extension.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return BodyCheck::Xml;
    return BodyCheck::Image;
}

namespace {

// The signature says what the picture is; its end marker says it arrived
// whole (a cut-off JPEG still decodes, grey at the bottom).
bool arrivedWhole(const QByteArray& body)
{
    // The end marker is looked for within the last 64 bytes rather than at the very end, so a few
    // stray bytes after the picture do not reject it. A format without one of these three
    // signatures is refused even if Qt could decode it.
    if (body.startsWith("\x89PNG\r\n\x1a\n"))
        return tail(body, 64).contains("IEND");
    if (body.startsWith("\xff\xd8\xff"))
        return tail(body, 64).contains("\xff\xd9");
    if (body.startsWith("GIF87a") || body.startsWith("GIF89a"))
        return tail(body, 64).contains('\x3b');
    return false;
}

}  // namespace

bool isCompleteImage(const QByteArray& body)
{
    // The marker test runs first, so a cut-off body is refused without the cost of decoding it.
    return arrivedWhole(body) && !QImage::fromData(body).isNull();
}

QImage pictureOfAnswer(const InetReply& answer)
{
    // These conditions mirror the Image path of judgeAnswer() and have to change together with it.
    if (!answer.transferred || answer.status < 200 || answer.status > 299 || !arrivedWhole(answer.body))
        return QImage();
    return QImage::fromData(answer.body);
}

bool isXmlDocument(const QByteArray& body)
{
    QXmlStreamReader xml(body);
    bool sawRoot = false;
    // Reading goes on to the end after the root is found, because a cut-off document shows its
    // error only there: "<a><b/>" has a root but ends with an error. An empty body has no root and
    // fails as well.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && !sawRoot) {
            sawRoot = true;
            if (xml.name().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0)
                return false;  // an XHTML page, not the provider's data
        }
    }
    return sawRoot && !xml.hasError();
}

InetFetcher::InetFetcher(const Settings& settings)
    : settings_(settings), manager_(std::make_unique<QNetworkAccessManager>())
{
    manager_->setProxyFactory(new SystemProxyFactory);  // the manager owns it
}

InetFetcher::~InetFetcher() = default;

QNetworkAccessManager& InetFetcher::manager() { return *manager_; }

QString InetFetcher::effectiveUrl(const QString& url) const
{
    // The two texts are joined as they are, with no separator or escaping, so the prefix must end
    // where an address can follow.
    return settings_.useAnonymizer ? settings_.anonymizerUrl + url : url;
}

bool InetFetcher::prepareRequest(const QString& url, QNetworkRequest& request,
                                 QString* error, bool viaAnonymizer) const
{
    const QUrl target(viaAnonymizer ? effectiveUrl(url) : url);
    // QUrl accepts a relative address such as "tiles/1.png" as valid, hence the separate test for
    // a scheme. On failure `request` is left untouched.
    if (!target.isValid() || target.scheme().isEmpty()) {
        if (error)
            *error = QStringLiteral("неверный адрес");
        return false;
    }
    request = QNetworkRequest(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, inetUserAgent());
    // Two separate switches: this one keeps the answer from being read from a cache, the next
    // keeps it from being saved to one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs_);
    return true;
}

InetReply readFinishedReply(QNetworkReply& reply, int timeoutMs)
{
    InetReply result;
    result.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    CappedReply* capped = CappedReply::of(reply);
    if (capped)
        result.body = capped->takeBody();
    else if (reply.isOpen())
        result.body = reply.readAll();
    // The cap and the deadline are examined before the reply's general error, so the message names
    // the limit that was passed. Both return with `transferred` still false, which judgeAnswer()
    // treats as Failed.
    if (capped && capped->tooLarge()) {
        result.error = answerTooLargeText(capped->cap());
        return result;
    }
    if (capped && capped->timedOut()) {
        result.error = answerTooLateText(capped->deadlineMs());
        result.timedOut = true;
        return result;
    }
    // The status alone does not prove a whole answer: a 404 read to its end reports an error in
    // the content range, while a 404 whose connection broke reports a network error and falls
    // through to the last branches.
    const QNetworkReply::NetworkError error = reply.error();
    // An HTTP error status still delivers its whole body; anything else
    // (refused, timed out, cut off) is no answer at all.
    const bool httpError =
        result.status >= 400
        && ((error >= QNetworkReply::ContentAccessDenied
             && error <= QNetworkReply::UnknownContentError)
            || (error >= QNetworkReply::InternalServerError
                && error <= QNetworkReply::UnknownServerError));
    if (error == QNetworkReply::NoError || httpError) {
        result.transferred = true;
        if (result.status < 200 || result.status > 299)
            result.error = QStringLiteral("HTTP %1").arg(result.status);
    } else if (error == QNetworkReply::OperationCanceledError
               || error == QNetworkReply::TimeoutError) {
        // Divided as a double to keep fractions: 30000 gives 30 and 1500 gives 1.5.
        result.error = QStringLiteral("нет ответа %1 с").arg(timeoutMs / 1000.0);
        result.timedOut = true;
    } else {
        result.error = reply.errorString();
    }
    return result;
}

FetchResult judgeAnswer(const InetReply& reply, BodyCheck check, QString* why)
{
    // Used for success too, where it clears `why`, so a caller's old text does not linger.
    auto fail = [why](FetchResult r, const QString& reason) {
        if (why)
            *why = reason;
        return r;
    };
    if (!reply.transferred)
        return fail(FetchResult::Failed, reply.error);
    const bool ok2xx = reply.status >= 200 && reply.status <= 299;
    // With BodyCheck::Any the 2xx status is enough, and even an empty body is stored.
    bool usable = ok2xx;
    if (usable && check == BodyCheck::Image)
        usable = isCompleteImage(reply.body);
    else if (usable && check == BodyCheck::Xml)
        usable = isXmlDocument(reply.body);
    if (usable)
        return fail(FetchResult::Stored, QString());
    if (reply.status == 404)
        return fail(FetchResult::NotFound, reply.error);
    // Reached only by bodies that were not accepted above, so a good file containing these words
    // is not affected. A 200 page saying "Tile not found" ends here as NotFound, not as Page.
    if (containsNotFound(reply.body))
        return fail(FetchResult::NotFound, QStringLiteral("блока нет на сервере"));
    // An error status is a failed fetch whatever its body: most tile servers
    // answer a tile they do not have with a "Not Found" page.
    if (!ok2xx)
        return fail(FetchResult::Failed, reply.error);
    if (check != BodyCheck::Any && isHtmlPage(reply.body))
        return fail(FetchResult::Page, QStringLiteral("вместо блока получена веб-страница"));
    return fail(FetchResult::Failed, QStringLiteral("ответ не является блоком карты"));
}

QString tileNotLoadedLine(const QString& url, const QString& why)
{
    // Joined with + because an address may contain sequences such as %20, which a chained arg()
    // would take for a place marker.
    return QStringLiteral("Блок карты не загружен: ") + url + QStringLiteral(" (") + why + QLatin1Char(')');
}

QString tilesNotLoadedLine(int failed, int total)
{
    return QStringLiteral("Не загружено блоков карты: %1 из %2").arg(failed).arg(total);
}

InetFileFetch::InetFileFetch(QString file, BodyCheck check, int timeoutMs, QObject* parent)
    : QObject(parent), file_(std::move(file)), check_(check), timeoutMs_(timeoutMs)
{
}

InetFileFetch::~InetFileFetch() { abort(); }

void abortReply(QPointer<QNetworkReply>& current, QObject* owner)
{
    if (!current)
        return;
    QNetworkReply* reply = current;
    current.clear();
    // Disconnected before abort(), which emits finished() at once and would otherwise call back
    // into the owner. The reply is deleted later because this may run inside one of its own
    // signals.
    reply->disconnect(owner);
    reply->abort();
    reply->deleteLater();
}

void InetFileFetch::abort()
{
    // Set even when no transfer is open: reply_ is already empty while the worker checks and
    // writes.
    dropped_->store(true);
    abortReply(reply_, this);
}

void InetFileFetch::setDeadline(int ms)
{
    // Once the answer is in, it is being checked: that ends soon.
    if (reply_)
        if (CappedReply* capped = CappedReply::of(*reply_))
            capped->setDeadline(ms);
}

void InetFileFetch::start(QNetworkReply* reply)
{
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, &InetFileFetch::onReplyFinished);
}

// The queued call has this object as its context, so it is discarded if the fetch is deleted
// before the event loop reaches it.
void InetFileFetch::fail(const QString& why)
{
    // After the caller has connected: the end always comes by the signal.
    QMetaObject::invokeMethod(
        this, [this, why] { finish(FetchResult::Failed, why); }, Qt::QueuedConnection);
}

void InetFileFetch::onReplyFinished()
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    // From here abort() and setDeadline() no longer touch the reply. It stays readable below,
    // since deleteLater() takes effect only once control is back in the event loop.
    reply_.clear();
    reply->deleteLater();
    const InetReply answer = readFinishedReply(*reply, timeoutMs_);
    timedOut_ = answer.timedOut;
    // Judging a picture decodes it: on a worker, as is the write, so that no
    // answer stops the window. The fetch ends when the worker has.
    struct Verdict {
        FetchResult result;
        QString why;
    };
    // The job captures copies and the shared flag but not `this`, because the fetch may be deleted
    // while the worker runs.
    startOnWorker(
        this,
        [answer, check = check_, file = file_, dropped = dropped_] {
            QString why;
            const FetchResult verdict = judgeAnswer(answer, check, &why);
            // A dropped fetch can return Stored here with no file written; the receiver below
            // discards that verdict because the flag is set.
            if (verdict != FetchResult::Stored || dropped->load())
                return Verdict{verdict, why};
            QSaveFile out(file);
            // The flag is read once more between the write and commit(), the last moment at which
            // the old file can be kept. Without commit(), QSaveFile throws its temporary file
            // away.
            if (!out.open(QIODevice::WriteOnly) || out.write(answer.body) != answer.body.size() || dropped->load()
                || !out.commit())
                return Verdict{FetchResult::Failed, out.errorString()};
            return Verdict{FetchResult::Stored, QString()};
        },
        [this](Verdict v) {
            if (!dropped_->load())
                finish(v.result, v.why);
        });
}

void InetFileFetch::finish(FetchResult result, const QString& error)
{
    // The first end wins. All fields are set before the signal so that slots can read them, and
    // nothing follows the emit, since a slot may dispose of the fetch.
    if (finished_)
        return;
    finished_ = true;
    result_ = result;
    error_ = error;
    emit finished(result);
}

InetFileFetch* InetFetcher::GetInetFile(const QString& url, const QString& file, BodyCheck check,
                                        QObject* parent)
{
    // Created before the address is checked, so the caller gets an object to connect to in either
    // case.
    auto* fetch = new InetFileFetch(file, check, timeoutMs_, parent);
    QNetworkRequest request;
    QString error;
    if (!prepareRequest(url, request, &error))
        fetch->fail(error);
    else
        fetch->start(get(request, kTileAnswerCapBytes));
    return fetch;
}

QNetworkReply* InetFetcher::get(const QNetworkRequest& request, qint64 capBytes, int deadlineMs)
{
    QNetworkReply* reply = manager_->get(request);
    // Attached right after sending, before the event loop can deliver any of the body, so the cap
    // covers the answer from its first byte. With deadlineMs = 0 just the no-progress timeout of
    // the request applies.
    CappedReply* capped = CappedReply::attach(reply, capBytes);
    if (deadlineMs > 0)
        capped->setDeadline(deadlineMs);
    return reply;
}

}  // namespace corvane
