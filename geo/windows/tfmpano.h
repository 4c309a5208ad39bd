#pragma once
// The viewer of the photo points picked on the map: the list "name
// (snippet)", the chosen photo's description page in a browser without
// scripts (remote pictures loaded into memory, nothing written to disk),
// back, forward, stop, reload and close. A link opens in the system browser
// only when the user clicks it.
#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "geo/photo_reader.h"

class QLineEdit;
class QListWidget;
class QNetworkReply;
class QProgressBar;
class QPushButton;

namespace corvane {

class InetFetcher;
class PanoBrowser;
struct Settings;

class TfmPano : public QDialog {
    Q_OBJECT
public:
    // The largest page read (its pictures are read by the browser).
    static constexpr qint64 kPageCapBytes = 4LL * 1024 * 1024;
    // The longest the page may take, however the server trickles it.
    static constexpr int kPageDeadlineMs = 60000;

    explicit TfmPano(QWidget* parent = nullptr);
    ~TfmPano() override;

    // The proxy and user agent of the program's downloads.
    void setSettings(const Settings& settings);

    // clickedPhotoPoints: the list is filled and entry 0 shown.
    void showPhotos(std::vector<pano> photos);
    const std::vector<pano>& clickedPhotoPoints() const { return photos_; }

    void lbItemSelected(int k);
    // Enter in edUrl: the typed http or https page is fetched and shown.
    void openAddress(const QString& address);
    void btObjectsClick();        // back
    void AdvGlowButton1Click();   // forward
    void AdvGlowButton2Click();   // stop
    void AdvGlowButton3Click();   // reload

    // Opens a clicked link; by default in the system browser (tests replace it).
    std::function<void(const QUrl&)> openExternal;

    QListWidget* lb = nullptr;
    PanoBrowser* web = nullptr;
    QLineEdit* edUrl = nullptr;
    QProgressBar* indPb = nullptr;
    QPushButton* btObjects = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;
    QPushButton* AdvGlowButton3 = nullptr;
    QPushButton* AdvGlowButton4 = nullptr;

signals:
    void pageShown();

protected:
    void done(int result) override;

private:
    struct Page {
        QString address;  // empty for a photo's description
        QString html;
    };
    void go(Page page);
    void display(const Page& page);
    void webProgressChange(int percent);
    void pageArrived(QNetworkReply* reply, const QString& address);
    void stopPage();

    std::unique_ptr<InetFetcher> fetcher_;
    std::vector<pano> photos_;
    std::vector<Page> history_;
    int at_ = -1;
    int selected_ = -1;  // the list entry shown last
    QNetworkReply* page_ = nullptr;
};

}  // namespace corvane
