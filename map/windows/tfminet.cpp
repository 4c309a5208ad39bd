/*
 * Fetches one page at a time for a small dialog and shows it as rich or plain text. Showing the
 * dialog, clicking a link, pressing Enter in the address line and refreshing all end in
 * navigate(), which drops a running fetch and starts the next one. onFinished() then takes the
 * reply, has decodePage() turn its bytes into text and fills the view. reply_ holds the fetch in
 * progress and current_ its address, which fail() puts into its message.
 */
#include "map/windows/tfminet.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "map/inet_fetcher.h"
#include "map/tile_cache.h"
#include "shell/cp1251.h"

namespace corvane {

namespace {

// The charset named in a Content-Type value or a page's meta tag.
QByteArray charsetOf(const QByteArray& text)
{
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the search works before the encoding is known. A
    // value with charset="Windows-1251" gives windows-1251, unquoted and in lower case; no match
    // gives an empty array.
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

}  // namespace

bool decodePage(const QByteArray& body, const QByteArray& contentType, QString& text)
{
    QByteArray charset = charsetOf(contentType);
    // The header's charset wins. The page's own tag is looked for in the first 2048 bytes, and
    // only when the header names none.
    if (charset.isEmpty())
        charset = charsetOf(body.left(2048));
    if (charset == "windows-1251" || charset == "cp1251" || charset == "win-1251") {
        text = fromCp1251(body);
        return true;
    }
    QStringDecoder decoder(charset.isEmpty() ? QByteArray("utf-8") : charset);
    // A charset name that Qt has no decoder for is read as UTF-8 instead of being refused.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    // Errors show up during decoding, so hasError() is asked afterwards; text is filled even when
    // the result is false.
    text = decoder.decode(body);
    return !decoder.hasError();
}

QVariant InetPageView::loadResource(int, const QUrl&)
{
    return QVariant();  // pictures, styles and frames stay where they are
}

TfmInet::TfmInet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmInet"));
    setWindowTitle(QStringLiteral("Internet"));
    resize(680, 518);
    auto* layout = new QVBoxLayout(this);
    wbInet = new InetPageView(this);
    wbInet->setObjectName(QStringLiteral("wbInet"));
    // The view then follows no link by itself but still emits anchorClicked, which the handler
    // below turns into a navigate() call.
    wbInet->setOpenLinks(false);
    layout->addWidget(wbInet, 1);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->hide();
    layout->addWidget(lbStatus);

    auto* bottom = new QHBoxLayout;
    edUrl = new QLineEdit(this);
    edUrl->setObjectName(QStringLiteral("edUrl"));
    bottom->addWidget(edUrl, 1);
    lbExternal = new QLabel(this);
    lbExternal->setObjectName(QStringLiteral("lbExternal"));
    // The "#" just makes the text a link so that linkActivated fires; the handler takes the
    // address from edUrl, and opens it only if it has a scheme.
    lbExternal->setText(QStringLiteral("<a href=\"#\">В обозревателе</a>"));
    lbExternal->setToolTip(QStringLiteral("Открыть страницу в обозревателе системы"));
    bottom->addWidget(lbExternal);
    btRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    btBreak = new QPushButton(QStringLiteral("Прервать"), this);
    btBreak->setObjectName(QStringLiteral("btBreak"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    for (QPushButton* b : {btRefresh, btBreak, btClose}) {
        b->setAutoDefault(false);  // Enter belongs to the address line
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    connect(edUrl, &QLineEdit::returnPressed, this, [this] { navigate(edUrl->text()); });
    connect(btRefresh, &QPushButton::clicked, this, &TfmInet::reload);
    connect(btBreak, &QPushButton::clicked, this, [this] {
        emit breakPressed();
        reject();
    });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(wbInet, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // Relative links are resolved against the current address: "b.html" on a page at /x/a.html
        // leads to /x/b.html.
        const QUrl target = QUrl(current_).resolved(link);
        if (target.isValid())
            navigate(target.toString());
    });
    connect(lbExternal, &QLabel::linkActivated, this, [this] {
        const QUrl target(edUrl->text().trimmed());
        if (target.isValid() && !target.scheme().isEmpty())
            QDesktopServices::openUrl(target);
    });
}

TfmInet::~TfmInet() { abortFetch(); }

void TfmInet::setFetcher(InetFetcher* inet)
{
    // A running reply came from the previous client, so it is ended before the pointer changes.
    abortFetch();
    inet_ = inet;
}

void TfmInet::abortFetch()
{
    abortReply(reply_, this);
}

void TfmInet::fail(const QString& why)
{
    // current_ must already hold the failed address. pageFinished is left to the callers, which
    // emit it after this.
    const QString line = QStringLiteral("Страница не показана: ") + current_
                         + QStringLiteral(" (") + why + QLatin1Char(')');
    lbStatus->setText(line);
    lbStatus->show();
    emit statusLine(line);
}

void TfmInet::navigate(const QString& url)
{
    // The old fetch goes first, so its reply cannot fill the view after current_ has changed.
    abortFetch();
    current_ = url.trimmed();
    if (edUrl->text() != current_)
        edUrl->setText(current_);
    wbInet->clear();
    lbStatus->hide();
    // An empty address leaves a blank view and ends without pageFinished.
    if (current_.isEmpty())
        return;
    if (!inet_) {
        fail(QStringLiteral("нет связи"));
        emit pageFinished();
        return;
    }
    const QUrl address(current_);
    QNetworkRequest request;
    // This default stands when the first two checks fail; prepareRequest() gets its address so
    // that it can give its own reason.
    QString error = QStringLiteral("неверный адрес");
    if (!address.isValid() || address.host().isEmpty()
        || !inet_->prepareRequest(current_, request, &error)) {
        fail(error);
        emit pageFinished();
        return;
    }
    QNetworkReply* reply = inet_->get(request, kPageCapBytes, kPageDeadlineMs);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

// Once a page has been asked for, current_ wins over text typed into edUrl but not entered, and
// navigate() puts it back into the line.
void TfmInet::reload() { navigate(current_.isEmpty() ? edUrl->text() : current_); }

void TfmInet::onFinished(QNetworkReply* reply)
{
    // A reply that is no longer the current one must not touch the view or the status line.
    if (reply != reply_)
        return;
    // Cleared before the signals below, so loading() is already false for their listeners.
    reply_.clear();
    // This runs inside the reply's own finished signal, so deletion waits for the event loop; the
    // body and headers are still read from it below.
    reply->deleteLater();
    const InetReply answer = readFinishedReply(*reply, inet_ ? inet_->transferTimeout() : 0);
    if (!answer.transferred) {
        fail(answer.error);
        emit pageFinished();
        return;
    }
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    QString text;
    if (!decodePage(answer.body, contentType, text)) {
        fail(QStringLiteral("текст страницы не читается"));
        emit pageFinished();
        return;
    }
    // Any one sign of markup is enough. Without one the text goes in as plain, so that line breaks
    // and angle brackets show as they are.
    const bool html = contentType.toLower().contains("html") || isHtmlPage(answer.body)
                      || Qt::mightBeRichText(text);
    if (html)
        wbInet->setHtml(text);
    else
        wbInet->setPlainText(text);
    emit pageFinished();
}

void TfmInet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow: the page of the address the caller put in.
    wbInet->setFocus();
    navigate(edUrl->text());
}

void TfmInet::hideEvent(QHideEvent* event)
{
    // A hidden window keeps no fetch running; the next show event starts again from edUrl.
    abortFetch();
    QDialog::hideEvent(event);
}

}  // namespace corvane
