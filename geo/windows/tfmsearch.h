#pragma once
// The internet place search ("Поиск в интернет"): the text is sent to the
// chosen service, its answer read from memory, the places listed and the
// map centred on the first; choosing another entry centres on it.
#include <QDialog>

#include <memory>
#include <vector>

#include "geo/place_search.h"

class QLineEdit;
class QListWidget;
class QNetworkReply;
class QPushButton;
class QRadioButton;

namespace corvane {

class App;
class InetFetcher;

// Where the search moves the map (the map wiring).
class PlaceSearchMap {
public:
    virtual ~PlaceSearchMap() = default;
    // curLon and curLat take the place, the map is redrawn.
    virtual void centreOn(double lon, double lat) = 0;
};

class TfmSearch : public QDialog {
    Q_OBJECT
public:
    // The largest search answer read: a list of places is tens of KiB.
    static constexpr qint64 kAnswerCapBytes = 2LL * 1024 * 1024;
    // The longest the answer may take, however the server trickles it.
    static constexpr int kAnswerDeadlineMs = 30000;

    explicit TfmSearch(QWidget* parent = nullptr);
    ~TfmSearch() override;

    // The balloon, the status log and the download settings of `app`.
    void attach(App& app, PlaceSearchMap& map);

    PlaceService service() const;
    // Enter or "Искать": a non-empty text starts the search.
    void search();
    bool searching() const { return reply_ != nullptr; }
    void lbItemSelected(int k);
    // internetSearchResults
    const std::vector<srcs>& results() const { return results_; }

    QLineEdit* edSearch = nullptr;
    QRadioButton* chGoogle = nullptr;
    QRadioButton* chYandex = nullptr;
    QRadioButton* chWiki = nullptr;
    QListWidget* lb = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;
    QPushButton* btExportGoogle = nullptr;

signals:
    // A search ended (found, nothing found or failed).
    void searchFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void answered(QNetworkReply* reply, PlaceService service);
    void failed(const QString& why);
    void abortSearch();

    App* app_ = nullptr;
    PlaceSearchMap* map_ = nullptr;
    std::unique_ptr<InetFetcher> fetcher_;
    QNetworkReply* reply_ = nullptr;
    std::vector<srcs> results_;
};

}  // namespace corvane
