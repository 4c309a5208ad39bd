#pragma once
// The update check: at start-up (when checkUpdates is set) and from the about
// box. The version file of the update server is read into memory; the
// program's own version date is compared with the release's and the beta's,
// and on the user's consent the program hands over to the updater.
#include "shell/startup_parts.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkReply;

namespace corvane {

class App;
class InetFetcher;

class UpdateCheck : public QObject, public StartupUpdates {
    Q_OBJECT
public:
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
    void fail(bool manual, const QString& why);
    // False (and a log line) when the updater was not started.
    bool handOver(bool beta);

    App& app_;
    std::unique_ptr<InetFetcher> fetcher_;
    QPointer<QNetworkReply> reply_;
    // A check by hand was asked while a start-up check ran: that one
    // reports as the manual one.
    bool manualAsked_ = false;
};

}  // namespace corvane
