/*
 * Shows a camera's snapshots in a repeating cycle: refresh_scr() probes the host and starts the
 * fetch, onFetched() passes the answer to a worker for decoding, and answered() or silent()
 * updates the window. The timer is stopped for the length of a cycle and started again at its end,
 * so cycles do not overlap and the interval counts from the end of the last one. stop() breaks the
 * cycle at any stage. Showing the window starts it afresh, and closing the window or changing the
 * settings stops it.
 */
#include "geo/windows/tfmwebcam.h"

#include "map/inet_fetcher.h"
#include "platform/reachability.h"
#include "platform/worker_call.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Created at first use and kept until the program ends, so a viewer that was given no settings
// still has a Settings object that outlives it.
const Settings& webCamDefaultSettings()
{
    static const Settings s;
    return s;
}

// Outlined text: eight times in black around the point, once in green on it.
void outlinedText(QPainter& p, const QPoint& at, const QString& text)
{
    p.setPen(Qt::black);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                p.drawText(at + QPoint(dx, dy), text);
    p.setPen(QColor(0, 255, 0));
    p.drawText(at, text);
}

}  // namespace

TfmWebCam::TfmWebCam(QWidget* parent)
    : QDialog(parent), fetcher_(std::make_unique<InetFetcher>(webCamDefaultSettings()))
{
    setObjectName(QStringLiteral("fmWebCam"));
    setWindowTitle(QStringLiteral("WEB-камера"));
    resize(657, 561);
    auto* layout = new QVBoxLayout(this);
    pgr = new QLabel(this);
    pgr->setObjectName(QStringLiteral("pgr"));
    layout->addWidget(pgr);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setScaledContents(true);
    Image->setMinimumSize(320, 240);
    // The label ignores the pixmap's size hint, so a large frame is scaled to the window and does
    // not stretch the window to its own size.
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(Image, 1);
    lbSilent = new QLabel(this);
    lbSilent->setObjectName(QStringLiteral("lbSilent"));
    lbSilent->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    lbSilent->hide();
    layout->addWidget(lbSilent);
    TeButton1 = new QPushButton(QStringLiteral("Закрыть"), this);
    TeButton1->setObjectName(QStringLiteral("TeButton1"));
    layout->addWidget(TeButton1, 0, Qt::AlignRight);
    connect(TeButton1, &QPushButton::clicked, this, &QDialog::reject);
    fetcher_->setTransferTimeout(kTransferTimeoutMs);
    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &TfmWebCam::refresh_scr);
}

TfmWebCam::~TfmWebCam()
{
    stop();
}

// The running request belongs to the old fetcher, so it is stopped before that fetcher is
// destroyed. The timer stays stopped as well until the next show or a direct refresh_scr().
void TfmWebCam::setSettings(const Settings& settings)
{
    stop();
    fetcher_ = std::make_unique<InetFetcher>(settings);
    fetcher_->setTransferTimeout(kTransferTimeoutMs);
}

QString TfmWebCam::cameraHost(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return {};
    return url.host();
}

QImage TfmWebCam::errorPicture(QSize size)
{
    QImage image(size.isValid() ? size : QSize(640, 480), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    p.setFont(font);
    // The points are the top left of each line, as the texts were placed.
    const int ascent = p.fontMetrics().ascent();
    // drawText() places the baseline, so the font's ascent is added to turn the top of the line
    // into the baseline below it.
    outlinedText(p, QPoint(58, 65 + ascent), restr(1415));
    outlinedText(p, QPoint(88, 110 + ascent), restr(1416));
    return image;
}

// Clears what an earlier camera left behind. With cameraPicture_ false, a first failure may show
// the error picture instead of keeping a frame from the previous link.
void TfmWebCam::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    pgr->setText(restr(1414) + camera + QLatin1Char('"'));
    cameraPicture_ = false;
    silentSince_ = QDateTime();
    lbSilent->hide();
    showPicture(QImage());
    refresh_scr();
}

// QDialog brings OK, Cancel and the window's close button here, so the cycle ends whichever way
// the viewer is closed.
void TfmWebCam::done(int result)
{
    stop();
    QDialog::done(result);
}

void TfmWebCam::stop()
{
    if (timer_)
        timer_->stop();
    if (decoding_) {
        decoding_ = false;
        // A decoding already on the worker is not interrupted. Raising the number makes its result
        // stale: one started as 5 finds 6 and is dropped.
        ++decodeRefresh_;
    }
    if (QNetworkReply* reply = reply_.data()) {
        // abort() emits finished at once. Forgetting and disconnecting the reply first keeps that
        // signal from entering onFetched() as if a picture had come.
        reply_.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TfmWebCam::refresh_scr()
{
    if (fetching())
        return;
    // The probe lets events run while no reply exists yet, so fetching() is still false. A stopped
    // timer keeps a tick from starting a second refresh in that time.
    timer_->stop();
    const QString host = cameraHost(link);
    const bool answers = !host.isEmpty()
                         && (probe ? probe(host)
                                   : Reachability::askKeepingEventsAlive(
                                         [](const QString& h) { return Reachability::ping(h, 3000); }, host));
    if (!isVisible())
        return;  // closed while the probe ran
    if (!answers) {
        silent(errorPicture(Image->size()));
        timer_->start();
        emit refreshed();
        return;
    }
    QNetworkRequest request;
    // A link that can't be made into a request ends the cycle like a silent host, and the timer
    // still starts so that the next round tries again.
    if (!fetcher_->prepareRequest(link.trimmed(), request, nullptr, false)) {
        silent(errorPicture(Image->size()));
        timer_->start();
        emit refreshed();
        return;
    }
    reply_ = fetcher_->get(request, kPictureCapBytes, kPictureDeadlineMs);
    connect(reply_.data(), &QNetworkReply::finished, this, &TfmWebCam::onFetched);
}

void TfmWebCam::onFetched()
{
    QNetworkReply* reply = reply_.data();
    reply_.clear();
    if (!reply)
        return;
    reply->deleteLater();
    // The answer is read into a value of its own, and the worker's function captures a copy, so
    // decoding does not touch the reply, which is about to be deleted.
    const InetReply answer = readFinishedReply(*reply, fetcher_->transferTimeout());
    // A camera frame of several MiB takes a while to decode: on a worker,
    // the window going on meanwhile. A refresh stopped meanwhile (the
    // viewer closed) drops the picture.
    const quint64 refresh = ++decodeRefresh_;
    decoding_ = true;
    startOnWorker(
        this, [answer] { return pictureOfAnswer(answer); },
        [this, refresh](const QImage& image) {
            // A stopped or newer refresh owns the state now, so a stale result must leave
            // decoding_, the timer and the picture alone.
            if (refresh != decodeRefresh_)
                return;
            decoding_ = false;
            if (!image.isNull())
                answered(image);
            else
                silent(QImage());
            if (isVisible())
                timer_->start();
            emit refreshed();
        });
}

void TfmWebCam::answered(const QImage& image)
{
    cameraPicture_ = true;
    silentSince_ = QDateTime();
    lbSilent->hide();
    showPicture(image);
}

// Before the first frame the fallback is shown, and a null one empties the picture; afterwards the
// last frame stays. The time is set at the first failure and kept through the following ones. It
// is shown without a date on the same day only: a silence that began at 23:58 gets its date after
// midnight.
void TfmWebCam::silent(const QImage& fallback)
{
    if (!cameraPicture_)
        showPicture(fallback);
    if (!silentSince_.isValid())
        silentSince_ = QDateTime::currentDateTime();
    const QString since = silentSince_.date() == QDate::currentDate()
                              ? silentSince_.toString(QStringLiteral("HH:mm:ss"))
                              : silentSince_.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    lbSilent->setText(Language::instance()
                          .windowText(objectName(), QStringLiteral("silent.format"),
                                      QStringLiteral("Камера не отвечает с %1"))
                          .arg(since));
    lbSilent->show();
}

// picture_ keeps the image at its own size for picture(), while the label scales only what it
// displays.
void TfmWebCam::showPicture(const QImage& image)
{
    picture_ = image;
    Image->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

}  // namespace corvane
