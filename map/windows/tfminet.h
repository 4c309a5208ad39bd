#pragma once
// The browser window "Internet": shows the page at the address in edUrl, so
// that the user can read (and answer) what a tile server sent instead of a
// tile. The page is fetched through the program's one HTTP client (same user
// agent and cookies) and shown as rich text: nothing else is loaded (no
// pictures, styles or scripts) and nothing runs. A link hands the address to
// the system's browser for a page that needs more.
#include <QDialog>
#include <QPointer>
#include <QNetworkReply>
#include <QTextBrowser>

class QLabel;
class QLineEdit;

class QPushButton;

namespace corvane {

class InetFetcher;

// A page view that loads no resource of its own.
class InetPageView : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

class TfmInet : public QDialog {
    Q_OBJECT
public:
    // The largest page the browser window reads.
    static constexpr qint64 kPageCapBytes = 4LL * 1024 * 1024;
    // The longest the page may take, however the server trickles it.
    static constexpr int kPageDeadlineMs = 60000;

    explicit TfmInet(QWidget* parent = nullptr);
    ~TfmInet() override;

    // The client pages are fetched with; without one nothing is fetched.
    void setFetcher(InetFetcher* inet);

    // Fetches and shows the page at `url` (an empty address shows an empty
    // page); edUrl keeps the address.
    void navigate(const QString& url);
    // Fetches the shown page again ("Обновить").
    void reload();
    // True while a page is being fetched.
    bool loading() const { return reply_ != nullptr; }
    // The address of the page shown or being fetched.
    QString currentUrl() const { return current_; }

    // The address of the page shown.
    QLineEdit* edUrl = nullptr;
    InetPageView* wbInet = nullptr;
    QPushButton* btRefresh = nullptr;  // "Обновить"
    QPushButton* btBreak = nullptr;    // "Прервать"
    QPushButton* btClose = nullptr;    // "Закрыть"
    QLabel* lbExternal = nullptr;      // the link to the system's browser
    QLabel* lbStatus = nullptr;        // why a page is not shown

signals:
    // "Прервать": the download that opened the window is to stop.
    void breakPressed();
    // A line for the status log (a bad address, a failed or undecodable page).
    void statusLine(const QString& line);
    // A fetch ended (shown or not).
    void pageFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void abortFetch();
    void onFinished(QNetworkReply* reply);
    void fail(const QString& why);

    InetFetcher* inet_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QString current_;
};

// The text of a page body: by the charset of its Content-Type or its meta
// tag, else UTF-8. False when the bytes are not valid in that encoding.
bool decodePage(const QByteArray& body, const QByteArray& contentType, QString& text);

}  // namespace corvane
