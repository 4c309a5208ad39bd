#pragma once
// What the update check makes of the update server's version file: the
// program's own version date compared with the release's and the beta's,
// the question for the newer one (the release first; declined, the beta's),
// the hand-over to the updater on consent, and one status-log line for
// every outcome. A check that could not be made is logged, and reported in
// a balloon only when it was asked by hand.
#include "shell/message_balloon.h"

#include <QByteArray>
#include <QString>

namespace corvane {

// What the check needs of the running program.
class UpdateOfferHost {
public:
    virtual ~UpdateOfferHost() = default;
    // A line of the status log.
    virtual void log(const QString& line) = 0;
    // The message balloon's answer (MessageBalloon::Result).
    virtual int ask(const QString& title, const QString& text, BalloonKind kind, BalloonButtons buttons) = 0;
    // The updater unpacked and started, with "beta" for the beta version.
    // False with *why when it was not started.
    virtual bool startUpdater(bool beta, QString* why) = 0;
};

struct UpdateCheckRun {
    QString baseUrl;      // the update server, for the archives' addresses
    QString ownVersion;   // the running program's version text
    bool manual = false;  // from the about box: the absence of updates is said
};

// The check could not be made: the log line, and for a manual check the
// error balloon.
void updateCheckFailed(UpdateOfferHost& host, bool manual, const QString& why);

// The version file `body` arrived: decides, asks and hands over.
void answerVersionFile(UpdateOfferHost& host, const QByteArray& body, const UpdateCheckRun& run);

}  // namespace corvane
