#pragma once
// The editing operations of the bookmarks panel: add group and subgroup,
// add a bookmark (at the map's centre from the button, at the clicked
// point from the map's menu), edit, delete, copy, cut, paste and the move
// by drag and drop. Each checks the bookmark right first; all but adding
// a bookmark and copying only pin an unpinned panel. The table is written
// through bookmark_edit and bookmark_clipboard; the tree is rebuilt with
// its open groups kept, the cache rebuilt and the map redrawn through the
// program's seams.
#include "geo/bookmark_clipboard.h"
#include "geo/windows/modal_steps.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>

class QDialog;

namespace corvane {

class App;
class Bookmarks;
class BookmarksPanel;
class TfmAddGroupP;
class TfmAddP;
class SignPictures;

// The connection the bookmarks are kept on.
class BookmarkDatabase {
public:
    virtual ~BookmarkDatabase() = default;
    virtual QSqlDatabase db() const = 0;
    virtual bool connected() const = 0;
};

class BookmarkEditor : public QObject {
    Q_OBJECT
public:
    BookmarkEditor(App& app, Bookmarks& bookmarks, BookmarksPanel& panel, BookmarkDatabase& database,
                   BookmarkClipboard& clipboard, QObject* parent = nullptr);

    // The dialogs the creation table made (made here when not given).
    void setDialogs(TfmAddGroupP* group, TfmAddP* editor);
    void setSignPictures(const SignPictures* signs) { signs_ = signs; }

    // -- operations --
    void btAddGroupClick(int tag);
    // btAddBookMarkClick / N2Click: a bookmark at (lon, lat) made at `zoom`.
    void btAddBookMarkClick(double lon, double lat, int zoom);
    void btEditClick();
    void btDeleteClick();
    void btCopyClick();
    void btCutClick();
    void btPasteClick();
    // tvBookMarksDragDrop: `dragged` dropped on `target`; false when refused.
    bool moveNode(int dragged, int target);

    TfmAddGroupP* groupDialog() const;
    TfmAddP* editorDialog() const;

    // Shows a dialog modally and gives its result; tests answer instead.
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }

private:
    bool allowed(bool pinFirst);
    // The selected node when editing is allowed (the panel pinned first);
    // -1 when it is not or nothing is selected.
    int editableSelection();
    QSqlDatabase db() const;
    // The tree and the cache rebuilt, the view kept, the map redrawn.
    void rebuild(qint32 selectId = -1, const QString& selectPath = QString());
    void failed(const QString& what, const QString& error);
    int run(QDialog* dialog);

    App& app_;
    Bookmarks& bookmarks_;
    BookmarksPanel& panel_;
    BookmarkDatabase& database_;
    BookmarkClipboard& clipboard_;
    QPointer<TfmAddGroupP> groupDialog_;
    QPointer<TfmAddP> editorDialog_;
    const SignPictures* signs_ = nullptr;
    DialogRunner runner_;
};

}  // namespace corvane
