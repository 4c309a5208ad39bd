/*
 * Fetches the version file of the update server without blocking the window and passes its text to
 * answerVersionFile, which calls back through log, ask and startUpdater. A check goes from
 * checking_updates, with an optional probe of the host, through the network reply to
 * onVersionFile. The pending reply doubles as the running flag, so one request is under way at a
 * time and a second call joins it.
 */
#include "app/update_check.h"

#include "map/inet_fetcher.h"
#include "platform/appdir.h"
#include "platform/reachability.h"
#include "shell/app.h"
#include "shell/message_balloon.h"
#include "shell/update_versions.h"
#include "shell/updater_unpack.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

// The resource of the updater archive is compiled into its own object.
static void initUpdaterResource()
{
    // The macro declares an outside function, so it has to be used outside any namespace; that is
    // why this helper stands before corvane.
    Q_INIT_RESOURCE(updater);
}

namespace corvane {

UpdateCheck::UpdateCheck(App& app, QObject* parent)
    : QObject(parent), app_(app), fetcher_(std::make_unique<InetFetcher>(app.settings))
{
    baseUrl = qEnvironmentVariableIsSet("CORVANE_UPDATE_BASE_URL") ? qEnvironmentVariable("CORVANE_UPDATE_BASE_URL")
                                                                  : QString::fromLatin1(kUpdateBaseUrl);
}

UpdateCheck::~UpdateCheck()
{
    // The pointer is null once an answer has been taken, so this concerns a request still in
    // flight.
    if (reply_)
        reply_->abort();
}

void UpdateCheck::checking_updates(int manual)
{
    const bool byHand = manual != 0;
    if (isRunning()) {
        // The check under way answers; asked by hand, it reports as a
        // manual check does (a start-up check alone is silent when there
        // is nothing new).
        if (byHand && !manualAsked_) {
            manualAsked_ = true;
            app_.Memo_Lines_Add(QStringLiteral("Проверка обновлений уже идёт: её ответ будет показан"));
        }
        return;
    }
    manualAsked_ = false;
    const QUrl base(baseUrl);
    const QString host = base.host();
    if (app_.settings.pingBeforeConnect) {
        // A port written in the address wins over the scheme's default: https without a port gives
        // 443, other schemes give 80, and an address ending in :8080 gives 8080.
        const quint16 port = quint16(base.port(base.scheme() == u"https" ? 443 : 80));
        const bool answers = probe ? probe(host, port)
                                   : Reachability::askKeepingEventsAlive(
                                         [port](const QString& h) { return Reachability::ping(h, 1000, port); }, host);
        if (!answers) {
            updateCheckFailed(*this, byHand, QStringLiteral("сервер обновлений %1 не отвечает").arg(host));
            return;
        }
    }
    QNetworkRequest request;
    QString why;
    if (!fetcher_->prepareRequest(baseUrl + QLatin1String(kUpdateVersionPath), request, &why, false)) {
        updateCheckFailed(*this, byHand, why);
        return;
    }
    reply_ = fetcher_->get(request, kVersionAnswerCapBytes, kVersionAnswerDeadlineMs);
    // byHand is fixed when the request starts, but manualAsked_ is read when the reply finishes,
    // so a manual request made in between still turns a silent check into a reporting one.
    connect(reply_.data(), &QNetworkReply::finished, this, [this, byHand] { onVersionFile(byHand || manualAsked_); });
}

void UpdateCheck::onVersionFile(bool manual)
{
    QNetworkReply* reply = reply_.data();
    // Cleared before the answer is handled, so isRunning is already false while messages are shown
    // and when finished is emitted.
    reply_.clear();
    if (!reply)
        return;
    // The reply is still emitting its signal here, so its deletion waits for the event loop; the
    // local pointer stays usable until then.
    reply->deleteLater();
    const InetReply answer = readFinishedReply(*reply, fetcher_->transferTimeout());
    if (!answer.transferred || !answer.error.isEmpty())
        updateCheckFailed(*this, manual, QStringLiteral("файл версий не получен: %1").arg(answer.error));
    else
        answerVersionFile(*this, answer.body, {baseUrl, app_.programVersion, manual});
    emit finished();
}

void UpdateCheck::log(const QString& line)
{
    app_.Memo_Lines_Add(line);
}

int UpdateCheck::ask(const QString& title, const QString& text, BalloonKind kind, BalloonButtons buttons)
{
    return app_.balloon.ask(title, text, kind, buttons);
}

bool UpdateCheck::startUpdater(bool beta, QString* why)
{
    // An empty archive (the resource missing) is refused by the unpacking.
    initUpdaterResource();
    QFile resource(QStringLiteral(":/updater/updater.zip"));
    const QByteArray packed = resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
    // The qualified name picks the free function; the plain name would find this member first.
    return corvane::startUpdater(packed, appDir(), beta, launch, why);
}

}  // namespace corvane
