/*
 * Builds the search input, the progress bar and the result list, and drives one WikiSearch through
 * its signals. A click or Enter clears the old results and starts the search; filesCounted sets
 * the bar's range, progress moves it, found appends places and finished brings the input back. A
 * list row's number doubles as the index of its place in results_.
 */
#include "geo/windows/wiki_search_panel.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

WikiSearchPanel::WikiSearchPanel(QString cacheRoot, QWidget* parent)
    : QWidget(parent), cacheRoot_(std::move(cacheRoot))
{
    setObjectName(QStringLiteral("WikiSearchPanel"));
    auto* v = new QVBoxLayout(this);
    lbCaption = new QLabel(QStringLiteral("WikiMapia - поиск"), this);
    lbCaption->setObjectName(QStringLiteral("lbWikiCaption"));
    v->addWidget(lbCaption);
    edSearchWiki = new QLineEdit(this);
    edSearchWiki->setObjectName(QStringLiteral("edSearchWiki"));
    v->addWidget(edSearchWiki);
    btSearchWiki = new QPushButton(QStringLiteral("Искать"), this);
    btSearchWiki->setObjectName(QStringLiteral("btSearchWiki"));
    btSearchWiki->setToolTip(QStringLiteral("Поиск"));
    v->addWidget(btSearchWiki);
    pbWiki = new QProgressBar(this);
    pbWiki->setObjectName(QStringLiteral("pbWiki"));
    pbWiki->hide();
    v->addWidget(pbWiki);
    lb = new QListWidget(this);
    lb->setObjectName(QStringLiteral("lb"));
    v->addWidget(lb, 1);

    connect(btSearchWiki, &QPushButton::clicked, this, &WikiSearchPanel::btSearchWikiClick);
    connect(edSearchWiki, &QLineEdit::returnPressed, this, &WikiSearchPanel::btSearchWikiClick);
    connect(lb, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int k = lb->row(item);
        if (k >= 0 && k < int(results_.size()))
            emit placeChosen(results_[size_t(k)].lon, results_[size_t(k)].lat,
                             results_[size_t(k)].zoom);
    });
    connect(&search_, &WikiSearch::filesCounted, this, [this](int files) {
        pbWiki->setRange(0, files);
        pbWiki->setValue(0);
    });
    connect(&search_, &WikiSearch::found, this, [this](const std::vector<srcs>& found) {
        for (const srcs& r : found) {
            // Both grow in the same step and order; sorting or filtering the list alone would send
            // a click to the wrong place.
            results_.push_back(r);
            lb->addItem(QStringLiteral("(%1) %2").arg(r.zoom).arg(r.name));
        }
    });
    connect(&search_, &WikiSearch::progress, this, [this](int done) { pbWiki->setValue(done); });
    connect(&search_, &WikiSearch::finished, this, [this](bool) {
        showRunning(false);
        emit searchFinished();
    });
}

// The input and the bar swap places: while the input is hidden, neither Enter nor the button can
// start a second search.
void WikiSearchPanel::showRunning(bool on)
{
    edSearchWiki->setVisible(!on);
    btSearchWiki->setVisible(!on);
    pbWiki->setVisible(on);
}

void WikiSearchPanel::btSearchWikiClick()
{
    results_.clear();
    lb->clear();
    // An empty range makes the bar a busy indicator until filesCounted gives the number of files.
    pbWiki->setRange(0, 0);
    pbWiki->setValue(0);
    showRunning(true);
    search_.start(cacheRoot_, edSearchWiki->text());
}

void WikiSearchPanel::cancelSearch() { search_.cancel(); }

WikiSearchPanel* WikiSearchPanel::placeIn(QFrame& host, QString cacheRoot)
{
    auto* panel = new WikiSearchPanel(std::move(cacheRoot), &host);
    if (!host.layout())
        new QVBoxLayout(&host);
    host.layout()->addWidget(panel);
    // One side being too small raises both to at least 220 by 320: 150 x 300 becomes 220 x 320,
    // while 200 x 240 stays as it is.
    if (host.width() < 200 || host.height() < 240)
        host.resize(qMax(host.width(), 220), qMax(host.height(), 320));
    return panel;
}

}  // namespace corvane
