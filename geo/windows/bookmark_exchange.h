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

private:
    App& app_;
    BookmarksPanel& panel_;
    BookmarkDatabase& database_;
};

}  // namespace corvane
