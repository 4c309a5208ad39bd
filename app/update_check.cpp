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
    connect(reply_.data(), &QNetworkReply::finished, this, [this, byHand] { onVersionFile(byHand || manualAsked_); });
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
    if (!own.isValid()) {
        fail(manual, QStringLiteral("версия программы \"%1\" не оканчивается датой").arg(app_.programVersion));
        emit finished();
        return;
    }
    const QDate release = versionDate(file.release);
    const QDate beta = versionDate(file.beta);
    MessageBalloon& balloon = app_.balloon;
    const QString title = QString::fromUtf8(kTitleChecked);
    const QString versions = QStringLiteral("версия v%1, beta-версия v%2, установлена v%3")
                                 .arg(file.release, file.beta, app_.programVersion);
    if (own >= release && own >= beta) {
        app_.Memo_Lines_Add(QStringLiteral("Проверка обновлений: обновлений нет (%1)").arg(versions));
        if (manual)
            balloon.ask(title, noUpdatesText(file), BalloonKind::Information, BalloonButtons::Ok);
        emit finished();
        return;
    }
    QString outcome = QStringLiteral("обновление отложено");
    if (own < release
        && MessageBalloon::confirmed(balloon.ask(title,
                                                 releaseQuestion(file, baseUrl + QLatin1String(kUpdateReleasePath),
                                                                 app_.programVersion),
                                                 BalloonKind::Confirmation, BalloonButtons::YesNo))) {
        outcome = handOver(false) ? QStringLiteral("обновление начато") : QStringLiteral("обновление не начато");
    } else if (own < beta
               && MessageBalloon::confirmed(balloon.ask(
                   title, betaQuestion(file, baseUrl + QLatin1String(kUpdateBetaPath), app_.programVersion),
                   BalloonKind::Confirmation, BalloonButtons::YesNo))) {
        outcome = handOver(true) ? QStringLiteral("обновление до beta-версии начато")
                                 : QStringLiteral("обновление не начато");
    }
    app_.Memo_Lines_Add(QStringLiteral("Проверка обновлений: на сайте есть обновление (%1): %2").arg(versions, outcome));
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

bool UpdateCheck::handOver(bool beta)
{
    QString why;
    if (startUpdater(appDir(), beta, launch, &why))
        return true;
    app_.Memo_Lines_Add(QStringLiteral("Обновление не начато: ") + why);
    return false;
}

}  // namespace corvane
