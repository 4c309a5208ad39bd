#pragma once
// The viewer of a web-camera bookmark: the camera's snapshot, fetched again
// every five seconds while the viewer is open. The camera's host is probed
// first; a host that does not answer (or a link without one) gives the error
// picture. The snapshot is fetched without waiting (a transfer stalled for
// about ten seconds is given up) into memory, decoded on a worker and shown
// stretched; an answer that is not a whole picture empties the picture.
//
// Once the camera has given a picture, a refresh that gets none (the host
// silent, the transfer failed or given up, an answer that is no picture)
// keeps that last picture and says under it since when the camera does not
// answer; the next picture that comes takes the line away.
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QNetworkReply;
class QPushButton;
class QTimer;

namespace corvane {

class InetFetcher;
struct Settings;

class TfmWebCam : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 5000;
    static constexpr int kTransferTimeoutMs = 10000;
    // The largest camera picture read: a full-size JPEG frame is a few MiB.
    static constexpr qint64 kPictureCapBytes = 8LL * 1024 * 1024;
    // The longest one snapshot may take, however the camera trickles it.
    static constexpr int kPictureDeadlineMs = 30000;

    explicit TfmWebCam(QWidget* parent = nullptr);
    ~TfmWebCam() override;

    // The host a link names ("http://h:81/p" and "https://h/p" give h);
    // empty for a link that is no http or https address.
    static QString cameraHost(const QString& link);
    // The error picture of that size: black, with the two lines of text
    // outlined in black, green inside.
    static QImage errorPicture(QSize size);

    // The proxy and user agent of the program's downloads.
    void setSettings(const Settings& settings);
    // Set by the opener before the viewer is shown.
    QString link;
    QString camera;
    // Whether a host answers; by default a ping while the window goes on.
    std::function<bool(const QString& host)> probe;

    // One refresh: the probe, then the fetch (its end restarts the timer).
    void refresh_scr();
    // From the request until its picture is decoded (or the refresh stopped).
    bool fetching() const { return !reply_.isNull() || decoding_; }
    // The snapshot has arrived and is being decoded on a worker.
    bool decoding() const { return decoding_; }
    // The picture shown (null when empty).
    QImage picture() const { return picture_; }
    QTimer* timer() const { return timer_; }

    QLabel* pgr = nullptr;
    QLabel* Image = nullptr;
    // "Камера не отвечает с ...": shown only while the camera is silent.
    QLabel* lbSilent = nullptr;
    // The moment the camera last stopped answering (invalid while it answers).
    QDateTime silentSince() const { return silentSince_; }
    QPushButton* TeButton1 = nullptr;

signals:
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void onFetched();
    void showPicture(const QImage& image);
    // A refresh that brought a picture, or none; `fallback` is shown when
    // the camera has given no picture yet.
    void answered(const QImage& image);
    void silent(const QImage& fallback);
    void stop();

    std::unique_ptr<InetFetcher> fetcher_;
    QTimer* timer_ = nullptr;
    QPointer<QNetworkReply> reply_;
    // The answer's picture is being decoded on a worker; its result is
    // taken only while decodeRefresh_ is still the one it was started with.
    bool decoding_ = false;
    quint64 decodeRefresh_ = 0;
    QImage picture_;
    bool cameraPicture_ = false;  // picture_ came from the camera
    QDateTime silentSince_;
};

}  // namespace corvane
