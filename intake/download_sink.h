#pragma once
// What a download's worker hands to the main thread while it runs
// (DownloadSink; DownloadWorker relays each call as a queued signal) and
// what it leaves when it ends (DownloadOutcome).
#include "data/objects.h"
#include "intake/mess_auto.h"
#include "intake/snapshot_objects.h"

#include <QMetaType>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace corvane {

class DownloadSink {
public:
    virtual ~DownloadSink() = default;
    // A status-log line: appended, or in place of the last line.
    virtual void status(const QString& line, bool append) = 0;
    // The progress bar of status-bar panel 0 (maximum 0: hidden).
    virtual void progress(int position, int maximum) = 0;
    // The break button of status-bar panel 1.
    virtual void breakButton(bool shown) = 0;
    // Every message up to this source id is stored: the counter moves.
    virtual void counter(qint64 lastMessageId) = 0;
    // The objects a synchronisation wrote: the updated ones as written,
    // and the numbers of those it added to the directory.
    virtual void objectsSynced(const QVector<obj>& updated, const QVector<qint32>& inserted) = 0;
    // Mode 6: an object took the id the service gave it (its message
    // table was renamed).
    virtual void objectRenamed(qint32 oldId, qint32 newId) = 0;
    // Live states the decoders changed, by object number.
    virtual void liveStates(const LiveUpdates& updates) = 0;
    // Entries for the incoming-messages window.
    virtual void messages(const mess_auto_array& entries) = 0;
    // A failure the error panel shows too.
    virtual void failure(const QString& text) = 0;
};

// A message box the main thread shows when the worker has ended.
struct DownloadBox {
    QString title;
    QString text;
    bool error = true;  // false: a warning
};

struct DownloadOutcome {
    int rows = 0;               // rows stored
    bool reachedEnd = false;    // the source's sequence ran to its end (the common end follows)
    bool broken = false;        // ended by the break button
    bool remoteUnreachable = false;
    bool linkLost = false;      // the remote database went away midway
    bool synced = false;        // the objects were synchronised
    bool linkFailed = false;    // the service exchange failed (the link lamp)
    bool exchangeFailed = false;  // result -1: a reply of the service's messages did not come
    qint32 remoteUserId = -1;   // mode 0: the service user logged in (-1: none)
    QVector<DownloadBox> boxes;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::DownloadOutcome)
