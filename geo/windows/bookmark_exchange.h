#pragma once
// The exchange menu of the bookmarks panel (pmExpImpBook): the whole table
// written as an SQL table file and such a file read back (the tree and the
// cache then rebuilt). Neither checks a right. The KMZ export runs on its
// store's worker; the menu item waits meanwhile.
#include "geo/kmz_export_store.h"

#include <QObject>
#include <QString>

namespace corvane {

class App;
class BookmarkDatabase;
class ConnectionSource;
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
    // Where the KMZ export and the KML import take their connection (it
    // must outlive this).
    void setConnections(ConnectionSource* connections);
    // KMZ1Click: every bookmark with a position into a KMZ file (chosen
    // with the save dialog when `file` is empty), written on the store's
    // worker; the outcome is told in the status log when it answers
    // (kmzStore().exported). False when cancelled or not started.
    bool KMZ1Click(const QString& file = QString());
    const KmzExportStore& kmzStore() const { return kmz_; }

private:
    App& app_;
    BookmarksPanel& panel_;
    BookmarkDatabase& database_;
    TfmImportKml* kml_ = nullptr;
    ConnectionSource* connections_ = nullptr;
    KmzExportStore kmz_;
};

}  // namespace corvane
