#include "app/update_check.h"

#include "app/updater_launch.h"
#include "map/inet_fetcher.h"
#include "platform/appdir.h"
#include "platform/reachability.h"
#include "shell/app.h"
#include "shell/message_balloon.h"
#include "shell/update_versions.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace corvane {

UpdateCheck::UpdateCheck(App& app, QObject* parent)
    : QObject(parent), app_(app), fetcher_(std::make_unique<InetFetcher>(app.settings))
{
    baseUrl = qEnvironmentVariableIsSet("CORVANE_UPDATE_BASE_URL") ? qEnvironmentVariable("CORVANE_UPDATE_BASE_URL")
                                                                  : QString::fromLatin1(kUpdateBaseUrl);
}

UpdateCheck::~UpdateCheck()
{
    if (reply_)
        reply_->abort();
}

void UpdateCheck::checking_updates(int manual)
{
    if (isRunning())
        return;  // the answer of the check under way comes first
    const bool byHand = manual != 0;
    const QUrl base(baseUrl);
    const QString host = base.host();
    if (app_.settings.pingBeforeConnect) {
        const quint16 port = quint16(base.port(base.scheme() == u"https" ? 443 : 80));
        const bool answers = probe ? probe(host, port)
                                   : Reachability::askKeepingEventsAlive(
                                         [port](const QString& h) { return Reachability::ping(h, 1000, port); }, host);
        if (!answers) {
            fail(byHand, QStringLiteral("сервер обновлений %1 не отвечает").arg(host));
            return;
        }
    }
    QNetworkRequest request;
    QString why;
    if (!fetcher_->prepareRequest(baseUrl + QLatin1String(kUpdateVersionPath), request, &why, false)) {
        fail(byHand, why);
        return;
    }
    reply_ = fetcher_->manager().get(request);
    connect(reply_.data(), &QNetworkReply::finished, this, [this, byHand] { onVersionFile(byHand); });
}

void UpdateCheck::onVersionFile(bool manual)
{
    QNetworkReply* reply = reply_.data();
    reply_.clear();
    if (!reply)
        return;
    reply->deleteLater();
    const InetReply answer = readFinishedReply(*reply, fetcher_->transferTimeout());
    if (!answer.transferred || !answer.error.isEmpty()) {
        fail(manual, QStringLiteral("файл версий не получен: %1").arg(answer.error));
        emit finished();
        return;
    }
    VersionFile file;
    QString why;
    if (!parseVersionFile(answer.body, &file, &why)) {
        fail(manual, why);
        emit finished();
        return;
    }
    const QDate own = versionDate(app_.programVersion);
    const QDate release = versionDate(file.release);
    const QDate beta = versionDate(file.beta);
    MessageBalloon& balloon = app_.balloon;
    const QString title = QString::fromUtf8(kTitleChecked);
    if (own >= release && own >= beta) {
        if (manual)
            balloon.ask(title, noUpdatesText(file), BalloonKind::Information, BalloonButtons::Ok);
        emit finished();
        return;
    }
    if (own < release
        && MessageBalloon::confirmed(balloon.ask(title,
                                                 releaseQuestion(file, baseUrl + QLatin1String(kUpdateReleasePath),
                                                                 app_.programVersion),
                                                 BalloonKind::Confirmation, BalloonButtons::YesNo))) {
        handOver(false);
        emit finished();
        return;
    }
    if (own < beta
        && MessageBalloon::confirmed(
            balloon.ask(title, betaQuestion(file, baseUrl + QLatin1String(kUpdateBetaPath), app_.programVersion),
                        BalloonKind::Confirmation, BalloonButtons::YesNo)))
        handOver(true);
    emit finished();
}

void UpdateCheck::fail(bool manual, const QString& why)
{
    app_.Memo_Lines_Add(QStringLiteral("Проверка обновлений не выполнена: ") + why);
    if (manual)
        app_.balloon.ask(QString::fromUtf8(kTitleErrorLower),
                         QStringLiteral("Проверка обновлений не выполнена: ") + why, BalloonKind::Error,
                         BalloonButtons::Ok);
}

void UpdateCheck::handOver(bool beta)
{
    QString why;
    if (!startUpdater(appDir(), beta, launch, &why))
        app_.Memo_Lines_Add(QStringLiteral("Обновление не начато: ") + why);
}

}  // namespace corvane
