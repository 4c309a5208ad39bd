#pragma once
// The panorama viewer's browser: a QTextBrowser (HTML without scripts) that
// loads the remote pictures of a page through QNetworkAccessManager, keeps
// them in memory and never follows a link by itself: a link the user clicks
// is handed on by linkClicked.
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane {

class InetFetcher;

class PanoBrowser : public QTextBrowser {
    Q_OBJECT
public:
    // The largest picture of a page read: a panorama photo is a few MiB.
    static constexpr qint64 kPictureCapBytes = 8LL * 1024 * 1024;
    // The longest one picture may take, however the server trickles it.
    static constexpr int kPictureDeadlineMs = 60000;

    PanoBrowser(InetFetcher& fetcher, QWidget* parent = nullptr);
    ~PanoBrowser() override;

    // The fetcher of later downloads (the program's settings).
    void setFetcher(InetFetcher& fetcher)
    {
        stopLoading();
        fetcher_ = &fetcher;
    }

    // Shows `html`, its relative addresses taken against `base`.
    void showPage(const QString& html, const QUrl& base = {});
    // Aborts the picture downloads.
    void stopLoading();
    // Forgets the pictures and shows the page again.
    void reloadPage();
    int pendingPictures() const { return int(replies_.size()); }

    QVariant loadResource(int type, const QUrl& name) override;

signals:
    void linkClicked(const QUrl& url);
    // Pictures loaded of those asked for since the page was shown, 0..100.
    void progressChanged(int percent);
    void picturesLoaded();

private:
    void pictureArrived(QNetworkReply* reply, const QUrl& url);
    void pictureDecoded(const QUrl& url, const QImage& image);
    void reportProgress();

    InetFetcher* fetcher_;
    QString html_;
    QUrl base_;
    QHash<QUrl, QImage> pictures_;
    // The pictures asked for and not yet decoded: their transfer, null
    // once it has ended and the picture is decoded on a worker.
    QHash<QUrl, QPointer<QNetworkReply>> replies_;
    // Counts stopLoading(): a decode started before the last one is dropped.
    quint64 page_ = 0;
    int asked_ = 0;
    int arrived_ = 0;
};

}  // namespace corvane
