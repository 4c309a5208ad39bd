/*
 * Carries out the panel's changes to bookmarks and groups in two halves. The first half checks the
 * preconditions, asks the user where needed and hands the request to the store, keeping the
 * returned ticket in pending_ with the step to go on with. The second half is answered, which
 * matches the ticket, reports a failure or rebuilds the tree from the rows the store read. Editing
 * a bookmark passes through both halves twice: its values are read first, then the dialog is shown
 * and the update sent. Since pending_ holds a single wait, a new operation is refused while one is
 * open.
 */
#include "geo/windows/bookmark_editor.h"

#include "geo/bookmarks.h"
#include "geo/windows/bookmarks_panel.h"
#include "geo/windows/tfmaddgroupp.h"
#include "geo/windows/tfmaddp.h"
#include "geo/windows/tree_edit_support.h"
#include "shell/app.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/rights_blob.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

namespace corvane {

namespace {

// Takes longitude first but writes latitude first, the order shown in the dialogs.
QString crdText(double lon, double lat, int format)
{
    const coordText t = CrdToStr(lon, lat, format);
    return t.lat + QLatin1Char(' ') + t.lon;
}

}  // namespace

// Tag 1 adds a group beside the selected node, tag 2 one inside it. The button for adding a
// bookmark is not wired here, because btAddBookMarkClick needs a position and zoom from its
// caller.
BookmarkEditor::BookmarkEditor(App& app, Bookmarks& bookmarks, BookmarksPanel& panel, BookmarkDatabase& database,
                               BookmarkClipboard& clipboard, QObject* parent)
    : QObject(parent), app_(app), bookmarks_(bookmarks), panel_(panel), database_(database), clipboard_(clipboard)
{
    connect(panel_.btAddGroup, &QAbstractButton::clicked, this, [this] { btAddGroupClick(1); });
    connect(panel_.btAddSubGroup, &QAbstractButton::clicked, this, [this] { btAddGroupClick(2); });
    connect(panel_.btEdit, &QAbstractButton::clicked, this, [this] { btEditClick(); });
    connect(panel_.btDelete, &QAbstractButton::clicked, this, [this] { btDeleteClick(); });
    connect(panel_.btCopy, &QAbstractButton::clicked, this, [this] { btCopyClick(); });
    connect(panel_.btCut, &QAbstractButton::clicked, this, [this] { btCutClick(); });
    connect(panel_.btPaste, &QAbstractButton::clicked, this, [this] { btPasteClick(); });
    connect(&bookmarks_.model, &BookmarkTreeModel::moveRequested, this,
            [this](int dragged, int target) { moveNode(dragged, target); });
    connect(&store_, &BookmarkEditStore::answered, this, &BookmarkEditor::answered);
}

void BookmarkEditor::setDialogs(TfmAddGroupP* group, TfmAddP* editor)
{
    groupDialog_ = group;
    editorDialog_ = editor;
}

TfmAddGroupP* BookmarkEditor::groupDialog() const
{
    return groupDialog_;
}

TfmAddP* BookmarkEditor::editorDialog() const
{
    return editorDialog_;
}

int BookmarkEditor::run(QDialog* dialog)
{
    return runDialog(runner_, dialog);
}

// The order matters: the panel is asked to pin itself only after the other checks have passed, so
// a refused operation leaves it as it was. With pinFirst, a false from lock_paBookMarks ends the
// operation too.
bool BookmarkEditor::allowed(bool pinFirst)
{
    if (waiting())
        return false;
    if (app_.seams.shell.rightDenied(RightBookmarks))
        return false;
    if (!database_.connected())
        return false;
    if (pinFirst && !panel_.lock_paBookMarks())
        return false;
    return true;
}

// The log gets the cause as well; the balloon shows only the short text.
void BookmarkEditor::failed(const QString& what, const QString& error)
{
    app_.Memo_Lines_Add(what + QStringLiteral(": ") + error);
    app_.balloon.ask(QString::fromUtf8(kTitleErrorLower), what, BalloonKind::Error, BalloonButtons::Ok);
}

// At most one of selectId and selectPath names the row to select: an id for a bookmark, a path for
// a group. With the defaults no particular row is asked for. When renamedFrom is set, selectPath
// must be the group's new path, since the open groups are moved to it.
void BookmarkEditor::rebuild(const BookmarkEditAnswer& answer, qint32 selectId, const QString& selectPath,
                             const QString& renamedFrom)
{
    // Taken before rebuildTree replaces the nodes. Open groups are kept by path, so after renaming
    // A|B to A|C an open A|B|D becomes A|C|D, while A|BX stays untouched.
    BookmarksPanel::ViewState view = panel_.saveView();
    // The groups that were open under the old name stay open.
    if (!renamedFrom.isEmpty())
        followRename(view.expanded, renamedFrom, selectPath);
    // Rows that did not read leave the tree as it was (the change itself is
    // stored): an empty tree would pass for an empty table.
    if (answer.rowsRead) {
        bookmarks_.rebuildTree(answer.rows);
        panel_.restoreView(view, selectId, selectPath);
    } else {
        app_.Memo_Lines_Add(QStringLiteral("Закладки не прочитаны: ") + answer.rowsError);
    }
    // Done even when the rows were not read, because the stored table has changed all the same.
    app_.seams.geo.refresh_points();
    app_.seams.map.refresh_screen();
}

// With group B selected inside A, tag 1 makes the new group a child of A and tag 2 a child of B.
// Tag 2 needs a selected group and does nothing on a bookmark.
void BookmarkEditor::btAddGroupClick(int tag)
{
    if (!allowed(true))
        return;
    const BookmarkTree& tree = bookmarks_.tree;
    const int sel = panel_.selectedNode();
    if (tag == 2 && (sel < 0 || tree.isBookmark(sel)))
        return;
    if (!groupDialog_)
        groupDialog_ = new TfmAddGroupP(app_.mainWindow());
    if (run(groupDialog_) != QDialog::Accepted)
        return;
    const QString name = groupDialog_->name();
    if (!validGroupName(name))
        return;
    // Stays empty for tag 1 when nothing or a top-level node is selected; the new group then goes
    // to the top level.
    QString parentPath;
    if (tag == 2)
        parentPath = tree.pathOf(sel);
    else if (sel >= 0 && tree.node(sel).parent >= 0)
        parentPath = tree.pathOf(tree.node(sel).parent);
    const QString path = childPath(parentPath, name);
    // Checks only the tree in memory. The store can still find the name taken, which answered
    // handles through groupTaken.
    if (tree.groupAt(path) >= 0) {
        app_.balloon.ask(restr(354), restr(355), BalloonKind::Warning, BalloonButtons::Ok);
        return;
    }
    QWidget* button = tag == 2 ? panel_.btAddSubGroup : panel_.btAddGroup;
    pending_.await(store_.addGroup(path), Step::AddGroup, button, QString(), -1, path);
}

void BookmarkEditor::btAddBookMarkClick(double lon, double lat, int zoom)
{
    if (!allowed(false))
        return;
    // The result is ignored on purpose of the flow here: unlike in allowed(true), adding goes on
    // whatever it is.
    panel_.lock_paBookMarks();
    if (!editorDialog_)
        editorDialog_ = new TfmAddP(app_.mainWindow());
    TfmAddP* d = editorDialog_;
    d->setSignPictures(signs_);
    d->setBalloon(&app_.balloon);
    d->prepareNew(crdText(lon, lat, app_.settings.coordFormat), app_.settings.controlRadius);
    if (run(d) != QDialog::Accepted)
        return;
    BookmarkRecord r;
    // The group follows from the node selected when the dialog closes, not when it opened.
    r.group = bookmarks_.tree.groupForNewLeaf(panel_.selectedNode());
    r.name = d->resultName();
    r.lon = lon;
    r.lat = lat;
    r.level = zoom;
    // Only the Plain kind has its radius read from the dialog; other kinds take the one from the
    // settings.
    r.radius = d->kind() == TfmAddP::Plain ? d->resultRadius(app_.settings.controlRadius)
                                           : app_.settings.controlRadius;
    r.comment = d->resultComment();
    if (d->hasNewPhoto())
        r.photo = d->newPhoto();
    r.checked = true;
    pending_.await(store_.addBookmark(r), Step::AddBookmark, panel_.btAddBookMark);
}

// Folds a refusal and an empty selection into -1, so callers need one test.
int BookmarkEditor::editableSelection()
{
    return allowed(true) ? panel_.selectedNode() : -1;
}

// Pictures and balloon are set on every call, as the dialog may have come from setDialogs without
// them.
TfmAddP* BookmarkEditor::preparedEditor()
{
    if (!editorDialog_)
        editorDialog_ = new TfmAddP(app_.mainWindow());
    editorDialog_->setSignPictures(signs_);
    editorDialog_->setBalloon(&app_.balloon);
    return editorDialog_;
}

// A bookmark is edited in two steps, with its stored values read before the dialog opens in
// editBookmark. A group needs only the name and path the tree already holds, so its dialog opens
// at once.
void BookmarkEditor::btEditClick()
{
    const int sel = editableSelection();
    if (sel < 0)
        return;
    const BookmarkTree& tree = bookmarks_.tree;
    if (tree.isBookmark(sel)) {
        const ArtIdPoint data = tree.node(sel).data;
        // The answer brings the values but not the node's data, so the latter is kept in editing_,
        // and only if the read was really started.
        if (pending_.await(store_.readBookmark(data.id), Step::ReadForEdit, panel_.btEdit))
            editing_ = data;
        return;
    }
    TfmAddP* d = preparedEditor();
    const QString oldPath = tree.pathOf(sel);
    d->prepareGroup(tree.node(sel).text);
    if (run(d) != QDialog::Accepted)
        return;
    const QString parent = tree.node(sel).parent >= 0 ? tree.pathOf(tree.node(sel).parent) : QString();
    const QString newPath = childPath(parent, d->resultName());
    // Must come before the groupAt test, which would otherwise find the group itself and warn of a
    // duplicate name.
    if (newPath == oldPath)
        return;
    if (tree.groupAt(newPath) >= 0) {
        app_.balloon.ask(restr(354), restr(355), BalloonKind::Warning, BalloonButtons::Ok);
        return;
    }
    // The old path is added after the wait is set up; rebuild needs it to keep the renamed group's
    // branches open.
    if (pending_.await(store_.renameGroup(oldPath, newPath), Step::RenameGroup, panel_.btEdit, QString(), -1, newPath))
        pending_.awaited().oldPath = oldPath;
}

// Runs when the read has been answered, so the earlier wait is over and the update can open a new
// one. Cancelling the dialog sends nothing.
void BookmarkEditor::editBookmark(const ArtIdPoint& data, const BookmarkEditValues& values)
{
    TfmAddP* d = preparedEditor();
    d->prepareEdit(crdText(data.lon, data.lat, app_.settings.coordFormat), values.name, values.comment,
                   values.radius, decodePhoto(values.photo));
    if (run(d) != QDialog::Accepted)
        return;
    // Starts from the stored values so that fields not taken from the dialog are written back
    // unchanged: Plain replaces comment and radius, Camera only the comment, any other kind
    // neither.
    QString comment = values.comment;
    qint32 radius = values.radius;
    if (d->kind() == TfmAddP::Plain) {
        comment = d->resultComment();
        radius = d->resultRadius(app_.settings.controlRadius);
    } else if (d->kind() == TfmAddP::Camera) {
        comment = d->resultComment();
    }
    // Left without a value unless a new photo was chosen, which tells the store the two cases
    // apart.
    std::optional<QByteArray> photo;
    if (d->hasNewPhoto())
        photo = d->newPhoto();
    pending_.await(store_.updateBookmark(data.id, d->resultName(), comment, radius, photo), Step::Update, panel_.btEdit,
                   QString(), data.id);
}

void BookmarkEditor::btDeleteClick()
{
    const int sel = editableSelection();
    if (sel < 0)
        return;
    const BookmarkTree& tree = bookmarks_.tree;
    const int answer = app_.balloon.ask(restr(366), restr(367) + tree.node(sel).text + restr(368),
                                        BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    pending_.await(store_.deleteBranch(tree, sel), Step::Delete, panel_.btDelete);
}

void BookmarkEditor::btCopyClick()
{
    // Copying changes no rows, so the panel need not be pinned.
    if (!allowed(false))
        return;
    pending_.await(store_.copyBranch(bookmarks_.tree, panel_.selectedNode()), Step::Copy, panel_.btCopy);
}

void BookmarkEditor::btCutClick()
{
    if (!allowed(true))
        return;
    pending_.await(store_.cutBranch(bookmarks_.tree, panel_.selectedNode()), Step::Cut, panel_.btCut);
}

void BookmarkEditor::btPasteClick()
{
    if (!allowed(true))
        return;
    const int sel = panel_.selectedNode();
    if (sel < 0 || clipboard_.isEmpty())
        return;
    pending_.await(store_.pasteBranch(bookmarks_.tree, sel, clipboard_), Step::Paste, panel_.btPaste);
}

// The dragged node lands beside the target, under the target's parent. A true result means only
// that the store accepted the request; success or failure comes later in answered.
bool BookmarkEditor::moveNode(int dragged, int target)
{
    if (waiting() || !database_.connected())
        return false;
    const BookmarkTree& tree = bookmarks_.tree;
    if (checkBookmarkMove(tree, dragged, target) != MoveCheck::Ok)
        return false;
    const bool bookmark = tree.isBookmark(dragged);
    const qint32 id = bookmark ? tree.node(dragged).data.id : -1;
    const int parent = tree.node(target).parent;
    // A moved group is found again by its new path: C dropped on B inside A is looked for as C
    // under A. A bookmark is found by its id, so its path stays empty.
    const QString newPath = bookmark ? QString()
                                     : childPath(parent >= 0 ? tree.pathOf(parent) : QString(),
                                                 tree.node(dragged).text);
    const quint64 ticket = store_.moveBranch(tree, dragged, target);
    // There is no button to disable for a drag, hence the null control.
    pending_.await(ticket, Step::Move, nullptr, QString(), id, newPath);
    return ticket != 0;
}

// Each step ends in a failure message, a rebuild or, for ReadForEdit, the dialog. The awaited step
// is moved into p first, so pending_ is free again when a dialog opens from here.
void BookmarkEditor::answered(quint64 ticket, const BookmarkEditAnswer& answer)
{
    EditStep<Step> p;
    if (!pending_.take(ticket, &p))
        return;
    switch (p.step) {
    case Step::AddGroup:
        if (answer.groupTaken) {
            app_.balloon.ask(restr(354), restr(355), BalloonKind::Warning, BalloonButtons::Ok);
            return;
        }
        if (!answer.ok)
            return failed(QStringLiteral("Группа не добавлена"), answer.error);
        return rebuild(answer, -1, p.selectPath);
    case Step::AddBookmark:
        if (!answer.ok)
            return failed(QStringLiteral("Закладка не добавлена"), answer.error);
        // The new row's id comes with the answer, as it was not known when the request was sent.
        return rebuild(answer, qint32(answer.id));
    case Step::ReadForEdit:
        if (!answer.ok)
            return failed(QStringLiteral("Закладка не прочитана"), answer.error);
        return editBookmark(editing_, answer.values);
    case Step::Update:
        if (!answer.ok)
            return failed(QStringLiteral("Закладка не изменена"), answer.error);
        return rebuild(answer, p.selectId);
    case Step::RenameGroup:
        if (!answer.ok)
            return failed(QStringLiteral("Группа не переименована"), answer.error);
        return rebuild(answer, -1, p.selectPath, p.oldPath);
    case Step::Delete:
        if (!answer.ok)
            return failed(QStringLiteral("Закладка не удалена"), answer.error);
        return rebuild(answer);
    case Step::Copy:
        if (!answer.ok)
            return failed(QStringLiteral("Ветка не скопирована"), answer.error);
        clipboard_ = answer.clipboard;
        return;
    case Step::Cut:
        // Nothing was read: the clipboard stays as it was.
        if (!answer.ok && answer.clipboard.isEmpty())
            return failed(QStringLiteral("Ветка не вырезана"), answer.error);
        clipboard_ = answer.clipboard;
        if (!answer.reread)
            return;
        // The failure is told, yet the tree is still rebuilt, because the rows were read again and
        // show what the table now holds.
        if (!answer.ok)
            failed(QStringLiteral("Ветка не вырезана"), answer.error);
        return rebuild(answer);
    case Step::Paste:
        if (!answer.reread) {
            // The connection did not open: nothing was pasted.
            const int all = int(clipboard_.entries.size());
            return failed(notPastedText(all, all), answer.error);
        }
        // A paste can succeed in part: with 2 rows failed and 3 inserted the text says 2 of 5, and
        // the rebuild below shows the 3.
        if (answer.paste.failed > 0)
            failed(notPastedText(answer.paste.failed, answer.paste.failed + answer.paste.inserted), answer.paste.error);
        return rebuild(answer);
    case Step::Move:
        if (!answer.ok)
            return failed(QStringLiteral("Ветка не перемещена"), answer.error);
        return rebuild(answer, p.selectId, p.selectPath);
    }
}

}  // namespace corvane
