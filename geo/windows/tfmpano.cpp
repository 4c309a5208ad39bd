#include "geo/windows/tfmpano.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "geo/windows/pano_browser.h"
#include "map/inet_fetcher.h"
#include "shell/settings.h"

namespace corvane {

namespace {

const Settings& panoDefaultSettings()
{
    static const Settings s;
    return s;
}

QPushButton* button(QWidget* parent, QLayout* row, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}

}  // namespace

TfmPano::TfmPano(QWidget* parent)
    : QDialog(parent), fetcher_(std::make_unique<InetFetcher>(panoDefaultSettings()))
{
    setObjectName(QStringLiteral("fmPano"));
    setWindowTitle(QStringLiteral("Panoramio"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    resize(792, 566);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btObjects = button(this, bar, "btObjects", QStringLiteral("Назад"));
    AdvGlowButton1 = button(this, bar, "AdvGlowButton1", QStringLiteral("Вперед"));
    AdvGlowButton2 = button(this, bar, "AdvGlowButton2", QStringLiteral("Стоп"));
    AdvGlowButton3 = button(this, bar, "AdvGlowButton3", QStringLiteral("Обновить"));
    edUrl = new QLineEdit(this);
    edUrl->setObjectName(QStringLiteral("edUrl"));
    bar->addWidget(edUrl, 1);
    AdvGlowButton4 = button(this, bar, "AdvGlowButton4", QStringLiteral("Закрыть"));
    layout->addLayout(bar);
    auto* split = new QSplitter(this);
    lb = new QListWidget(split);
    lb->setObjectName(QStringLiteral("lb"));
    web = new PanoBrowser(*fetcher_, split);
    web->setObjectName(QStringLiteral("web"));
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    indPb = new QProgressBar(this);
    indPb->setObjectName(QStringLiteral("indPb"));
    indPb->setRange(0, 100);
    indPb->hide();
    layout->addWidget(indPb);

    openExternal = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    connect(lb, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != selected_)
            lbItemSelected(row);
    });
    connect(edUrl, &QLineEdit::returnPressed, this, [this] { openAddress(edUrl->text()); });
    connect(btObjects, &QPushButton::clicked, this, &TfmPano::btObjectsClick);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TfmPano::AdvGlowButton1Click);
    connect(AdvGlowButton2, &QPushButton::clicked, this, &TfmPano::AdvGlowButton2Click);
    connect(AdvGlowButton3, &QPushButton::clicked, this, &TfmPano::AdvGlowButton3Click);
    connect(AdvGlowButton4, &QPushButton::clicked, this, &QDialog::reject);
    connect(web, &PanoBrowser::progressChanged, this, &TfmPano::webProgressChange);
    connect(web, &PanoBrowser::linkClicked, this, [this](const QUrl& url) {
        if (openExternal && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            openExternal(url);
    });
}

TfmPano::~TfmPano() { stopPage(); }

void TfmPano::setSettings(const Settings& settings)
{
    web->stopLoading();
    stopPage();
    fetcher_ = std::make_unique<InetFetcher>(settings);
    web->setFetcher(*fetcher_);
}

void TfmPano::showPhotos(std::vector<pano> photos)
{
    photos_ = std::move(photos);
    selected_ = -1;
    history_.clear();
    at_ = -1;
    lb->clear();
    for (const pano& p : photos_)
        lb->addItem(p.name + QStringLiteral(" (") + p.snippet + QLatin1Char(')'));
    if (photos_.empty())
        return;
    lb->setCurrentRow(0);
    if (selected_ != 0)
        lbItemSelected(0);
}

void TfmPano::lbItemSelected(int k)
{
    if (k < 0 || k >= int(photos_.size()))
        return;
    selected_ = k;
    go({QString(), photos_[size_t(k)].description.join(QLatin1Char('\n'))});
}

void TfmPano::go(Page page)
{
    stopPage();
    if (at_ + 1 < int(history_.size()))
        history_.erase(history_.begin() + (at_ + 1), history_.end());
    history_.push_back(std::move(page));
    at_ = int(history_.size()) - 1;
    display(history_.back());
}

void TfmPano::display(const Page& page)
{
    edUrl->setText(page.address);
    web->showPage(page.html, page.address.isEmpty() ? QUrl() : QUrl(page.address));
    emit pageShown();
}

void TfmPano::openAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    stopPage();
    QNetworkRequest request;
    if (!fetcher_->prepareRequest(url.toString(), request, nullptr))
        return;
    page_ = fetcher_->get(request, kPageCapBytes, kPageDeadlineMs);
    QNetworkReply* reply = page_;
    const QString shown = url.toString();
    connect(reply, &QNetworkReply::finished, this, [this, reply, shown] { pageArrived(reply, shown); });
    webProgressChange(1);
}

void TfmPano::pageArrived(QNetworkReply* reply, const QString& address)
{
    if (reply != page_)
        return;
    page_ = nullptr;
    reply->deleteLater();
    const InetReply answer = readFinishedReply(*reply, fetcher_->transferTimeout());
    webProgressChange(100);
    if (!answer.transferred || answer.status < 200 || answer.status >= 300)
        return;
    go({address, QString::fromUtf8(answer.body)});
}

void TfmPano::stopPage()
{
    if (QNetworkReply* reply = page_) {
        page_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TfmPano::btObjectsClick()
{
    if (at_ > 0)
        display(history_[size_t(--at_)]);
}

void TfmPano::AdvGlowButton1Click()
{
    if (at_ + 1 < int(history_.size()))
        display(history_[size_t(++at_)]);
}

void TfmPano::AdvGlowButton2Click()
{
    stopPage();
    web->stopLoading();
    webProgressChange(100);
}

void TfmPano::AdvGlowButton3Click()
{
    if (at_ >= 0)
        web->reloadPage();
}

void TfmPano::webProgressChange(int percent)
{
    indPb->setValue(percent);
    indPb->setVisible(percent >= 1 && percent <= 99);
}

void TfmPano::done(int result)
{
    stopPage();
    web->stopLoading();
    QDialog::done(result);
}

}  // namespace corvane
