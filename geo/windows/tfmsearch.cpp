#include "geo/windows/tfmsearch.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "map/inet_fetcher.h"
#include "shell/app.h"
#include "shell/language.h"

namespace corvane {

TfmSearch::TfmSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSearch"));
    setWindowTitle(QStringLiteral("Поиск в интернет"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Введите название искомого места "), this);
    box->setObjectName(QStringLiteral("gbSearch"));
    auto* boxLayout = new QVBoxLayout(box);
    edSearch = new QLineEdit(box);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    boxLayout->addWidget(edSearch);
    auto* services = new QHBoxLayout;
    chGoogle = new QRadioButton(QStringLiteral("Google"), box);
    chGoogle->setObjectName(QStringLiteral("chGoogle"));
    chYandex = new QRadioButton(QStringLiteral("Yandex"), box);
    chYandex->setObjectName(QStringLiteral("chYandex"));
    chWiki = new QRadioButton(QStringLiteral("WikiMapia"), box);
    chWiki->setObjectName(QStringLiteral("chWiki"));
    chGoogle->setChecked(true);
    services->addWidget(chGoogle);
    services->addWidget(chYandex);
    services->addWidget(chWiki);
    boxLayout->addLayout(services);
    layout->addWidget(box);
    auto* listLabel = new QLabel(QStringLiteral("Список найденных мест:"), this);
    listLabel->setObjectName(QStringLiteral("lbList"));
    layout->addWidget(listLabel);
    lb = new QListWidget(this);
    lb->setObjectName(QStringLiteral("lb"));
    layout->addWidget(lb, 1);
    auto* buttons = new QHBoxLayout;
    AdvGlowButton1 = new QPushButton(QStringLiteral("Искать"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton1->setAutoDefault(false);
    btExportGoogle = new QPushButton(QStringLiteral("Закрыть"), this);
    btExportGoogle->setObjectName(QStringLiteral("btExportGoogle"));
    btExportGoogle->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(btExportGoogle);
    layout->addLayout(buttons);
    resize(360, 420);

    connect(edSearch, &QLineEdit::returnPressed, this, &TfmSearch::search);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TfmSearch::search);
    connect(btExportGoogle, &QPushButton::clicked, this, &QDialog::reject);
    connect(lb, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lbItemSelected(row);
    });
}

TfmSearch::~TfmSearch() { abortSearch(); }

void TfmSearch::attach(App& app, PlaceSearchMap& map)
{
    abortSearch();
    app_ = &app;
    map_ = &map;
    fetcher_ = std::make_unique<InetFetcher>(app.settings);
}

PlaceService TfmSearch::service() const
{
    if (chYandex->isChecked())
        return PlaceService::MapPage;
    if (chWiki->isChecked())
        return PlaceService::Wikimapia;
    return PlaceService::Geocoder;
}

void TfmSearch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edSearch->setCursorPosition(0);
    edSearch->setFocus();
}

void TfmSearch::done(int result)
{
    abortSearch();
    QDialog::done(result);
}

void TfmSearch::abortSearch()
{
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TfmSearch::search()
{
    const QString text = edSearch->text();
    if (text.isEmpty() || !fetcher_ || searching())
        return;
    hide();
    lb->clear();
    results_.clear();
    const PlaceService chosen = service();
    QNetworkRequest request;
    QString why;
    if (!fetcher_->prepareRequest(placeSearchUrl(chosen, text), request, &why)) {
        failed(why);
        return;
    }
    reply_ = fetcher_->get(request, kAnswerCapBytes, kAnswerDeadlineMs);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::finished, this, [this, reply, chosen] { answered(reply, chosen); });
}

void TfmSearch::answered(QNetworkReply* reply, PlaceService chosen)
{
    if (reply != reply_)
        return;
    reply_ = nullptr;
    reply->deleteLater();
    const InetReply answer = readFinishedReply(*reply, fetcher_->transferTimeout());
    QString why;
    if (judgeAnswer(answer, BodyCheck::Any, &why) != FetchResult::Stored) {
        failed(why.isEmpty() ? answer.error : why);
        return;
    }
    PlaceReadResult r = readPlaceAnswer(chosen, answer.body);
    if (!r.ok)
        app_->statusLog.Memo_Lines_Add(QStringLiteral("Ответ поиска прочитан не до конца: ") + r.error);
    results_ = std::move(r.places);
    if (results_.empty()) {
        close();
        app_->balloon.ask(restr(1326), restr(1327), BalloonKind::Error, BalloonButtons::Ok);
        emit searchFinished();
        return;
    }
    lb->blockSignals(true);
    for (const srcs& place : results_)
        lb->addItem(place.name);
    lb->setCurrentRow(0);
    lb->blockSignals(false);
    lbItemSelected(0);
    app_->balloon.ask(restr(1328), restr(1329) + QString::number(results_.size()) + restr(1330),
                      BalloonKind::Information, BalloonButtons::Ok);
    show();
    emit searchFinished();
}

void TfmSearch::failed(const QString& why)
{
    app_->statusLog.Memo_Lines_Add(QStringLiteral("Поиск в интернет не выполнен: ") + why);
    show();
    app_->balloon.ask(restr(1326), why.isEmpty() ? restr(1416) : restr(1416) + QStringLiteral(" (") + why + QLatin1Char(')'),
                      BalloonKind::Error, BalloonButtons::Ok);
    emit searchFinished();
}

void TfmSearch::lbItemSelected(int k)
{
    if (k < 0 || k >= int(results_.size()) || !map_)
        return;
    map_->centreOn(results_[size_t(k)].lon, results_[size_t(k)].lat);
}

}  // namespace corvane
