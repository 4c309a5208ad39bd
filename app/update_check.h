#pragma once
// The update check: at start-up (when checkUpdates is set) and from the about
// box. The version file of the update server is read into memory and handed
// to shell/update_offer.h, which compares the versions, asks and hands over;
// this class sends the request and answers for the program (the status log,
// the balloon, the updater carried among the resources).
#include "shell/startup_parts.h"
#include "shell/update_offer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkReply;

namespace corvane {

class App;
class InetFetcher;

class UpdateCheck : public QObject, public StartupUpdates, private UpdateOfferHost {
    Q_OBJECT
public:
    // The largest version file read: two lines of a few dozen characters.
    static constexpr qint64 kVersionAnswerCapBytes = 64 * 1024;
    // The longest the version file may take, however the server trickles it.
    static constexpr int kVersionAnswerDeadlineMs = 30000;

    explicit UpdateCheck(App& app, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // manual 0: at start-up, the absence of updates is not reported and a
    // failure only goes to the status log.
    void checking_updates(int manual) override;
    bool isRunning() const { return !reply_.isNull(); }

    // The update server: kUpdateBaseUrl unless CORVANE_UPDATE_BASE_URL names
    // another (tests and staging servers).
    QString baseUrl;
    // Whether the update host answers; by default a ping while the window
    // goes on with its events.
    std::function<bool(const QString& host, quint16 port)> probe;
    // Starts the updater's command line; by default detached.
    std::function<bool(const QString& commandLine)> launch;

signals:
    void finished();

private:
    void onVersionFile(bool manual);
    void log(const QString& line) override;
    int ask(const QString& title, const QString& text, BalloonKind kind, BalloonButtons buttons) override;
    bool startUpdater(bool beta, QString* why) override;

    App& app_;
    std::unique_ptr<InetFetcher> fetcher_;
    QPointer<QNetworkReply> reply_;
    // A check by hand was asked while a start-up check ran: that one
    // reports as the manual one.
    bool manualAsked_ = false;
};

}  // namespace corvane
