#pragma once
// The program's one HTTP GET: tiles, the update check and the place search
// all fetch through it. It sends the fixed browser user agent, never answers
// from a cache, puts the anonymizer prefix in front of the address when that
// setting is on and uses the system's proxy configuration (loopback
// addresses go direct).
//
// A transfer that makes no progress for 30 s is given up. Every answer is
// read with a cap that fits what is asked for (CappedReply): a tile file at
// most kTileAnswerCapBytes, the other readers their own caps; a larger
// answer is refused as soon as its Content-Length or its body passes the
// cap, without being read whole. A file is written only from a complete 2xx
// answer whose body passes the check asked for, through a temporary file
// that is renamed over the target, so an error page, a cut-off transfer or
// a failed write never replaces what is stored. The check (which decodes a
// picture) and the write run on a worker thread, not on the main thread.
//
// A fetch never waits: it announces its end by a signal, so the window and
// its timers go on meanwhile and nothing runs inside a nested event loop.
#include <QByteArray>
#include <QFileInfo>
#include <QObject>
#include <QImage>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

#include "shell/settings.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace corvane {

// The user agent every request carries.
QString inetUserAgent();

// What a body must look like to be stored.
enum class BodyCheck {
    Any,    // anything (update files, search answers)
    Image,  // a complete PNG, JPEG or GIF picture that decodes
    Xml,    // a well-formed XML document that is not a web page
};
// Image for the picture extensions (jpg, png, gif), Xml for xml.
BodyCheck bodyCheckForExtension(const QString& extension);

bool isCompleteImage(const QByteArray& body);
bool isXmlDocument(const QByteArray& body);

enum class FetchResult {
    Stored,  // the file now holds the answer
    Page,    // the server sent a web page (status 2xx) instead; nothing was written
    NotFound,  // the server does not have it (HTTP 404, or an answer saying
               // "not found" in any letter case); nothing was written, and
               // asking again will not help
    Failed,  // no usable answer (unreachable, error status, timeout, cut off,
             // wrong content, write failure); nothing was written
};

struct InetReply {
    bool transferred = false;  // a complete answer arrived
    int status = 0;            // HTTP status, 0 when none
    QByteArray body;
    QString error;  // why the answer is not usable, empty when it is
    bool timedOut = false;  // none came within the transfer's time limit
};

// What a finished reply delivered. An HTTP error status still counts as a
// whole answer (with its status as the error); a refused, timed-out or
// cut-off transfer is none, and neither is one refused by the reply's cap
// (answerTooLargeText). timeoutMs names the limit in the error text.
InetReply readFinishedReply(QNetworkReply& reply, int timeoutMs);

// The picture of an answer that judgeAnswer(answer, BodyCheck::Image) would
// store, decoded once; a null image for any other answer. Decoding a large
// picture takes long: readers call it on a worker (startOnWorker).
QImage pictureOfAnswer(const InetReply& answer);

// Whether an answer may be stored under `check`: Stored for a 2xx answer
// whose body passes the check; NotFound for a 404 or an answer that says
// "not found" (judged before the page test: such a page asks nothing of the
// user); Page for a 2xx web page where a tile or data file was expected (a
// provider asking something of the user); Failed otherwise, an error status
// with a page included. The reason goes to `why`.
FetchResult judgeAnswer(const InetReply& reply, BodyCheck check, QString* why = nullptr);

// Status lines of a download run: the first tile that ended without a file
// (with the reason), and the count at the end when more than one failed.
QString tileNotLoadedLine(const QString& url, const QString& why);
QString tilesNotLoadedLine(int failed, int total);

// One file being fetched (InetFetcher::GetInetFile). It ends exactly once,
// with `finished`, unless it is aborted or deleted first; deleting it
// aborts the transfer and writes nothing.
class InetFileFetch : public QObject {
    Q_OBJECT
public:
    ~InetFileFetch() override;

    bool isFinished() const { return finished_; }
    FetchResult result() const { return result_; }
    // Why the result is not Stored; empty when it is.
    QString error() const { return error_; }
    // It ended because a time limit passed (no progress, or the deadline).
    bool timedOut() const { return timedOut_; }
    // Ends the transfer without a result and without the signal.
    void abort();
    // A total limit from now for the answer (not only "no progress"): a
    // transfer not ended by then is closed and the fetch ends Failed, with
    // timedOut() (CappedReply::setDeadline).
    void setDeadline(int ms);

signals:
    void finished(corvane::FetchResult result);

private:
    friend class InetFetcher;
    InetFileFetch(QString file, BodyCheck check, int timeoutMs, QObject* parent);
    void start(QNetworkReply* reply);
    void fail(const QString& why);
    void onReplyFinished();
    void finish(FetchResult result, const QString& error);

    QString file_;
    BodyCheck check_;
    int timeoutMs_;
    QPointer<QNetworkReply> reply_;
    // Set when the fetch is aborted while its answer is checked and written
    // on the worker: the file is then left as it was.
    std::shared_ptr<std::atomic_bool> dropped_ = std::make_shared<std::atomic_bool>(false);
    bool finished_ = false;
    FetchResult result_ = FetchResult::Failed;
    QString error_;
    bool timedOut_ = false;
};

// Ends the transfer `current` holds, if any, without its signals reaching
// `owner`, and lets it go; `current` is cleared first.
void abortReply(QPointer<QNetworkReply>& current, QObject* owner);

class InetFetcher {
public:
    explicit InetFetcher(const Settings& settings);
    ~InetFetcher();
    InetFetcher(const InetFetcher&) = delete;
    InetFetcher& operator=(const InetFetcher&) = delete;

    static constexpr int kDefaultTransferTimeoutMs = 30000;
    // The largest answer a tile file (a picture or a data tile) is read to:
    // a 256-pixel tile is tens of KiB; 4 MiB leaves room for any real one.
    static constexpr qint64 kTileAnswerCapBytes = 4LL * 1024 * 1024;
    // Longest time without progress before a transfer is given up.
    void setTransferTimeout(int ms) { timeoutMs_ = ms; }
    int transferTimeout() const { return timeoutMs_; }

    // The address actually requested: with the anonymizer prefix when on.
    QString effectiveUrl(const QString& url) const;

    // The request every fetch sends for `url`: the effective address, the
    // fixed user agent, no cache, the transfer timeout. False (the reason in
    // `error`) when the address is not a usable URL. Without the anonymizer
    // (the program's own update traffic) the address is taken as it is.
    bool prepareRequest(const QString& url, QNetworkRequest& request, QString* error,
                        bool viaAnonymizer = true) const;

    // Sends `request` (made by prepareRequest) and reads its answer with a
    // cap of `capBytes` and, when deadlineMs > 0, a total time limit
    // (CappedReply); readFinishedReply gives the body or says why not.
    QNetworkReply* get(const QNetworkRequest& request, qint64 capBytes, int deadlineMs = 0);

    // Starts fetching `url` into `file` (see the comment at the top); the
    // fetch belongs to `parent`. An address that is no URL fails too, by the
    // same signal after the caller has connected to it.
    InetFileFetch* GetInetFile(const QString& url, const QString& file,
                               BodyCheck check = BodyCheck::Any, QObject* parent = nullptr);

    // The one fetch under way of a downloader that fetches a file at a time
    // (the tile and area downloads): starts `url` into `file`, checked by the
    // file's ending, as `current`, and calls `done(result, error)` on
    // `owner`'s thread when it ends, unless `current` was cleared or points
    // to a later fetch by then (a fetch given up is dropped). The fetch
    // deletes itself once it has ended.
    template <class Done>
    void fetchCurrent(const QString& url, const QString& file, QObject* owner, QPointer<InetFileFetch>& current,
                      Done done)
    {
        InetFileFetch* f = GetInetFile(url, file, bodyCheckForExtension(QFileInfo(file).suffix()), owner);
        current = f;
        QObject::connect(f, &InetFileFetch::finished, owner,
                         [f, &current, done = std::move(done)](FetchResult result) mutable {
                             f->deleteLater();
                             if (f != current)
                                 return;
                             current.clear();
                             done(result, f->error());
                         });
    }

    // The manager, so that a browser window can share its cookies.
    QNetworkAccessManager& manager();

private:
    const Settings& settings_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    int timeoutMs_ = kDefaultTransferTimeoutMs;
};

}  // namespace corvane
