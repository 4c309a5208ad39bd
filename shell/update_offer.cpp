/*
 * Turns a downloaded version file into a decision: no update, a question to the user, or the start
 * of the updater. answerVersionFile parses the body, compares dates and asks through the host,
 * while a body or an own version that cannot be used ends in updateCheckFailed. The functions keep
 * no state; log, balloon and updater are reached through UpdateOfferHost.
 */
#include "shell/update_offer.h"

#include "shell/update_versions.h"

namespace corvane {
namespace {

// The updater started; false (and a log line) when it was not.
bool handOver(UpdateOfferHost& host, bool beta)
{
    QString why;
    if (host.startUpdater(beta, &why))
        return true;
    host.log(QStringLiteral("Обновление не начато: ") + why);
    return false;
}

bool confirmed(UpdateOfferHost& host, const QString& title, const QString& text)
{
    return MessageBalloon::confirmed(host.ask(title, text, BalloonKind::Confirmation, BalloonButtons::YesNo));
}

}  // namespace

void updateCheckFailed(UpdateOfferHost& host, bool manual, const QString& why)
{
    host.log(QStringLiteral("Проверка обновлений не выполнена: ") + why);
    if (manual)
        host.ask(QString::fromUtf8(kTitleErrorLower), QStringLiteral("Проверка обновлений не выполнена: ") + why,
                 BalloonKind::Error, BalloonButtons::Ok);
}

void answerVersionFile(UpdateOfferHost& host, const QByteArray& body, const UpdateCheckRun& run)
{
    VersionFile file;
    QString why;
    if (!parseVersionFile(body, &file, &why)) {
        updateCheckFailed(host, run.manual, why);
        return;
    }
    const QDate own = versionDate(run.ownVersion);
    // An invalid QDate sorts before the valid ones, so without this test a program with an
    // unreadable version would be offered an update.
    if (!own.isValid()) {
        updateCheckFailed(host, run.manual,
                          QStringLiteral("версия программы \"%1\" не оканчивается датой").arg(run.ownVersion));
        return;
    }
    const QDate release = versionDate(file.release);
    const QDate beta = versionDate(file.beta);
    const QString title = QString::fromUtf8(kTitleChecked);
    const QString versions =
        QStringLiteral("версия v%1, beta-версия v%2, установлена v%3").arg(file.release, file.beta, run.ownVersion);
    // Both dates are valid here, as parseVersionFile has checked them. Equal dates count as up to
    // date.
    if (own >= release && own >= beta) {
        host.log(QStringLiteral("Проверка обновлений: обновлений нет (%1)").arg(versions));
        if (run.manual)
            host.ask(title, noUpdatesText(file), BalloonKind::Information, BalloonButtons::Ok);
        return;
    }
    QString outcome = QStringLiteral("обновление отложено");
    // With own 01.10, release 15.10 and beta 20.10 of one year, the release is offered first and
    // the beta only after a refusal. With own 16.10 the first question is skipped. Once the
    // release is accepted the beta is not offered, even if the updater fails to start.
    if (own < release
        && confirmed(host, title,
                     releaseQuestion(file, run.baseUrl + QLatin1String(kUpdateReleasePath), run.ownVersion))) {
        outcome = handOver(host, false) ? QStringLiteral("обновление начато") : QStringLiteral("обновление не начато");
    } else if (own < beta
               && confirmed(host, title,
                            betaQuestion(file, run.baseUrl + QLatin1String(kUpdateBetaPath), run.ownVersion))) {
        outcome = handOver(host, true) ? QStringLiteral("обновление до beta-версии начато")
                                       : QStringLiteral("обновление не начато");
    }
    host.log(QStringLiteral("Проверка обновлений: на сайте есть обновление (%1): %2").arg(versions, outcome));
}

}  // namespace corvane
