#pragma once
// The exchange menu of the bookmarks panel (pmExpImpBook): the whole table
// written as an SQL table file and such a file read back (the tree and the
// cache then rebuilt). Neither checks a right.
#include <QObject>
#include <QString>

namespace corvane {

class App;
class BookmarkDatabase;
class BookmarksPanel;
class TfmImportKml;

class BookmarkExchange : public QObject {
    Q_OBJECT
public:
    BookmarkExchange(App& app, BookmarksPanel& panel, BookmarkDatabase& database, QObject* parent = nullptr);

    // itBookExportClick: every row of bookmarks into a file (chosen with
    // the save dialog when `file` is empty). False when cancelled or failed.
    bool itBookExportClick(const QString& file = QString());
    // itBookImportClick: a file's statements run (chosen with the open
    // dialog when `file` is empty), then the tree, the cache and the map
    // rebuilt. False when nothing ran or a statement failed.
    bool itBookImportClick(const QString& file = QString());
    // KMLGoogleEarth1Click: the KML import dialog, modally.
    void KMLGoogleEarth1Click();
    void setKmlDialog(TfmImportKml* dialog);
    // KMZ1Click: every bookmark with a position into a KMZ file (chosen
    // with the save dialog when `file` is empty). False when cancelled or
    // failed (the failure told in the status log).
    bool KMZ1Click(const QString& file = QString());

private:
    App& app_;
    BookmarksPanel& panel_;
    BookmarkDatabase& database_;
    TfmImportKml* kml_ = nullptr;
};

}  // namespace corvane
