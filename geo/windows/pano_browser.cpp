#include "geo/windows/pano_browser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextDocument>

#include "map/inet_fetcher.h"
#include "platform/worker_call.h"

namespace corvane {

PanoBrowser::PanoBrowser(InetFetcher& fetcher, QWidget* parent) : QTextBrowser(parent), fetcher_(&fetcher)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &PanoBrowser::linkClicked);
}

PanoBrowser::~PanoBrowser() { stopLoading(); }

void PanoBrowser::showPage(const QString& html, const QUrl& base)
{
    stopLoading();
    html_ = html;
    base_ = base;
    asked_ = 0;
    arrived_ = 0;
    document()->setBaseUrl(base);
    setHtml(html);
    reportProgress();
}

void PanoBrowser::stopLoading()
{
    ++page_;  // pictures being decoded are dropped
    const auto replies = replies_;
    replies_.clear();
    for (const QPointer<QNetworkReply>& r : replies)
        if (r) {
            r->disconnect(this);
            r->abort();
            r->deleteLater();
        }
}

void PanoBrowser::reloadPage()
{
    pictures_.clear();
    showPage(html_, base_);
}

QVariant PanoBrowser::loadResource(int type, const QUrl& name)
{
    const QUrl url = base_.isValid() && name.isRelative() ? base_.resolved(name) : name;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return {};  // no local files, no other schemes
    if (type != QTextDocument::ImageResource)
        return {};  // style sheets and the like stay out
    const auto found = pictures_.constFind(url);
    if (found != pictures_.constEnd())
        return found.value();
    if (replies_.contains(url))
        return {};
    QNetworkRequest request;
    if (!fetcher_->prepareRequest(url.toString(), request, nullptr))
        return {};
    QNetworkReply* reply = fetcher_->get(request, kPictureCapBytes, kPictureDeadlineMs);
    replies_.insert(url, reply);
    ++asked_;
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { pictureArrived(reply, url); });
    reportProgress();
    return {};
}

void PanoBrowser::pictureArrived(QNetworkReply* reply, const QUrl& url)
{
    reply->deleteLater();
    const InetReply answer = readFinishedReply(*reply, fetcher_->transferTimeout());
    // A photo of several MiB takes a while to decode: on a worker. The
    // picture stays among the pending ones until it is decoded; one
    // decoded after the page was left (stopLoading) is dropped.
    const quint64 page = page_;
    startOnWorker(
        this, [answer] { return pictureOfAnswer(answer); },
        [this, page, url](const QImage& image) {
            if (page == page_)
                pictureDecoded(url, image);
        });
}

void PanoBrowser::pictureDecoded(const QUrl& url, const QImage& image)
{
    replies_.remove(url);
    ++arrived_;
    pictures_.insert(url, image);  // an empty picture is not asked for again
    if (!image.isNull()) {
        document()->addResource(QTextDocument::ImageResource, url, image);
        document()->markContentsDirty(0, document()->characterCount());
        viewport()->update();
    }
    reportProgress();
    if (replies_.isEmpty())
        emit picturesLoaded();
}

void PanoBrowser::reportProgress()
{
    emit progressChanged(asked_ == 0 ? 100 : arrived_ * 100 / asked_);
}

}  // namespace corvane
