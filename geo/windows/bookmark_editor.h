#pragma once
// The editing operations of the bookmarks panel: add group and subgroup,
// add a bookmark (at the map's centre from the button, at the clicked
// point from the map's menu), edit, delete, copy, cut, paste and the move
// by drag and drop. Each checks the bookmark right first; all but adding
// a bookmark and copying only pin an unpinned panel. The table is written
// and read by the editor's store off the main thread; when it answers, the
// tree is rebuilt from the rows it read with its open groups kept, the
// cache rebuilt and the map redrawn through the program's seams. One
// operation runs at a time: meanwhile the button that started it is
// disabled and a further operation is refused.
#include "geo/bookmark_clipboard.h"
#include "geo/bookmark_edit_store.h"
#include "geo/bookmark_node.h"
#include "geo/windows/edit_wait.h"
#include "geo/windows/modal_steps.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>

class QDialog;

namespace corvane {

class App;
class Bookmarks;
class ConnectionSource;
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

    // Where the store takes its connections; it must outlive the editor.
    void setConnections(ConnectionSource* connections) { store_.setConnections(connections); }
    const BookmarkEditStore& store() const { return store_; }
    // An operation waits for the store's answer.
    bool waiting() const { return pending_.waiting(); }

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
    // tvBookMarksDragDrop: `dragged` dropped on `target`; false when
    // refused, true when the move is asked of the store.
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
    // What the awaited answer goes on with.
    enum class Step { AddGroup, AddBookmark, ReadForEdit, Update, RenameGroup, Delete, Copy, Cut, Paste, Move };
    void answered(quint64 ticket, const BookmarkEditAnswer& answer);
    // The bookmark dialog made on first use, its pictures and balloon set.
    TfmAddP* preparedEditor();
    void editBookmark(const ArtIdPoint& data, const BookmarkEditValues& values);
    // The tree rebuilt from the rows the store read, the view kept, the
    // cache rebuilt and the map redrawn.
    void rebuild(const BookmarkEditAnswer& answer, qint32 selectId = -1, const QString& selectPath = QString(),
                 const QString& renamedFrom = QString());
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
    EditWait<Step> pending_;
    ArtIdPoint editing_;  // the bookmark whose values are read for the dialog
    // Last: it waits for the request running before the rest goes.
    BookmarkEditStore store_;
};

}  // namespace corvane
