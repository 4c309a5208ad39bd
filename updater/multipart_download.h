#pragma once
// Downloads one file in several parts at once into one pre-sized file, with
// pause and resume through the state file. A first HEAD request gives the
// size, whether the server takes Range requests and the validator (ETag or
// Last-Modified); without a size or Range support the file comes in one
// part and cannot be resumed. It reports the size as the line
// "HeaderEnd ContentLength=<n>" and ends every run that was not paused or
// aborted with requestDone(status, reason): 200 when every part arrived.
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "updater/download_state.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane::updater {

class MultipartDownload : public QObject {
    Q_OBJECT
public:
    explicit MultipartDownload(QObject* parent = nullptr);
    ~MultipartDownload() override;

    void setPartCount(int n) { m_partCount = n; }

    // A new download into `target` (truncated). False with *error when the
    // file cannot be opened.
    bool start(const QUrl& url, const QString& target, const QString& statePath, QString* error);
    // Goes on from the state file when it matches the server's file, else
    // starts over.
    bool resume(const QUrl& url, const QString& target, const QString& statePath, QString* error);
    // Stops the transfers and keeps the state for a resume.
    void pause();
    // Stops the transfers.
    void abort();

    bool isRunning() const { return m_running; }
    qint64 size() const { return m_state.size; }
    qint64 bytesReceived() const { return m_state.bytesDone(); }

signals:
    void display(const QString& line);
    void segmentAdded(int part, qint64 from, qint64 to, qint64 position);
    void positionChanged(int part, qint64 position, int percent);
    void stats(qint64 bytes, double percent, double kbps, qint64 elapsedMs);
    void requestDone(int status, const QString& reason);

private:
    struct Transfer {
        QPointer<QNetworkReply> reply;
        int part = 0;
        bool ranged = false;
        int status = 0;
        QString reason;
        bool failed = false;
    };
    bool open(const QUrl& url, const QString& target, const QString& statePath, bool truncate, QString* error);
    void onHeadDone();
    void startParts(bool ranged);
    void onData(Transfer* t);
    void onPartDone(Transfer* t);
    void stopTransfers();
    double percent() const;

    QNetworkAccessManager* m_nam;
    int m_partCount = 3;
    QUrl m_url;
    QString m_statePath;
    QFile m_file;
    bool m_resume = false;
    bool m_running = false;
    DownloadState m_state;
    QPointer<QNetworkReply> m_head;
    QList<Transfer*> m_transfers;
    QElapsedTimer m_clock;
    qint64 m_startBytes = 0;
    qint64 m_unsaved = 0;
};

}  // namespace corvane::updater
