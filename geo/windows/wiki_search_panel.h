#pragma once
// The panel "WikiMapia - поиск" inside paWiki: a text, the search button,
// the progress bar while the cached Wikimapia files are searched, and the
// list of the places found as "(zoom) name". A click on a place hands its
// position and zoom on.
#include <QWidget>

#include <vector>

#include "geo/wiki_search.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace corvane {

class WikiSearchPanel : public QWidget {
    Q_OBJECT
public:
    // cacheRoot: the data root's "cache/" with trailing '/'.
    explicit WikiSearchPanel(QString cacheRoot, QWidget* parent = nullptr);
    // The panel filling the main window's floating frame paWiki, which grows
    // to hold it where it is smaller.
    static WikiSearchPanel* placeIn(QFrame& host, QString cacheRoot);

    // btSearchWikiClick / Enter in edSearchWiki.
    void btSearchWikiClick();
    // Ends a search in progress.
    void cancelSearch();
    bool searching() const { return search_.running(); }

    const std::vector<srcs>& wikiSearchResults() const { return results_; }

    QLabel* lbCaption = nullptr;
    QLineEdit* edSearchWiki = nullptr;
    QPushButton* btSearchWiki = nullptr;
    QProgressBar* pbWiki = nullptr;
    QListWidget* lb = nullptr;

signals:
    // lbItemSelected: the map is to go there.
    void placeChosen(double lon, double lat, int zoom);
    void searchFinished();

private:
    void showRunning(bool on);

    QString cacheRoot_;
    WikiSearch search_;
    std::vector<srcs> results_;
};

}  // namespace corvane
