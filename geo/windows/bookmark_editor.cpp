#include "geo/windows/bookmark_editor.h"

#include "geo/bookmarks.h"
#include "geo/windows/bookmarks_panel.h"
#include "geo/windows/tfmaddgroupp.h"
#include "geo/windows/tfmaddp.h"
#include "shell/app.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/rights_blob.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

namespace corvane {

namespace {

QString crdText(double lon, double lat, int format)
{
    const coordText t = CrdToStr(lon, lat, format);
    return t.lat + QLatin1Char(' ') + t.lon;
}

}  // namespace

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

QSqlDatabase BookmarkEditor::db() const
{
    return database_.db();
}

bool BookmarkEditor::allowed(bool pinFirst)
{
    if (app_.seams.shell.rightDenied(RightBookmarks))
        return false;
    if (!database_.connected())
        return false;
    if (pinFirst && !panel_.lock_paBookMarks())
        return false;
    return true;
}

void BookmarkEditor::failed(const QString& what, const QString& error)
{
    app_.Memo_Lines_Add(what + QStringLiteral(": ") + error);
    app_.balloon.ask(QString::fromUtf8(kTitleErrorLower), what, BalloonKind::Error, BalloonButtons::Ok);
}

void BookmarkEditor::rebuild(qint32 selectId, const QString& selectPath)
{
    const BookmarksPanel::ViewState view = panel_.saveView();
    QString error;
    if (!bookmarks_.refresh_tvBookMarks(db(), &error))
        app_.Memo_Lines_Add(QStringLiteral("Закладки не прочитаны: ") + error);
    panel_.restoreView(view, selectId, selectPath);
    app_.seams.geo.refresh_points();
    app_.seams.map.refresh_screen();
}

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
    QString parentPath;
    if (tag == 2)
        parentPath = tree.pathOf(sel);
    else if (sel >= 0 && tree.node(sel).parent >= 0)
        parentPath = tree.pathOf(tree.node(sel).parent);
    const QString path = childPath(parentPath, name);
    QString error;
    if (tree.groupAt(path) >= 0 || groupExists(db(), path, &error)) {
        app_.balloon.ask(restr(354), restr(355), BalloonKind::Warning, BalloonButtons::Ok);
        return;
    }
    if (!error.isEmpty())
        return failed(QStringLiteral("Группа не добавлена"), error);
    if (insertBookmarkRow(db(), groupRecord(path), &error) < 0)
        return failed(QStringLiteral("Группа не добавлена"), error);
    rebuild(-1, path);
}

void BookmarkEditor::btAddBookMarkClick(double lon, double lat, int zoom)
{
    if (!allowed(false))
        return;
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
    r.group = bookmarks_.tree.groupForNewLeaf(panel_.selectedNode());
    r.name = d->resultName();
    r.lon = lon;
    r.lat = lat;
    r.level = zoom;
    r.radius = d->kind() == TfmAddP::Plain ? d->resultRadius(app_.settings.controlRadius)
                                           : app_.settings.controlRadius;
    r.comment = d->resultComment();
    if (d->hasNewPhoto())
        r.photo = d->newPhoto();
    r.checked = true;
    QString error;
    const qint64 id = insertBookmarkRow(db(), r, &error);
    if (id < 0)
        return failed(QStringLiteral("Закладка не добавлена"), error);
    rebuild(qint32(id));
}

int BookmarkEditor::editableSelection()
{
    return allowed(true) ? panel_.selectedNode() : -1;
}

void BookmarkEditor::btEditClick()
{
    const int sel = editableSelection();
    if (sel < 0)
        return;
    const BookmarkTree& tree = bookmarks_.tree;
    if (!editorDialog_)
        editorDialog_ = new TfmAddP(app_.mainWindow());
    TfmAddP* d = editorDialog_;
    d->setSignPictures(signs_);
    d->setBalloon(&app_.balloon);
    QString error;
    if (!tree.isBookmark(sel)) {
        const QString oldPath = tree.pathOf(sel);
        d->prepareGroup(tree.node(sel).text);
        if (run(d) != QDialog::Accepted)
            return;
        const QString parent = tree.node(sel).parent >= 0 ? tree.pathOf(tree.node(sel).parent) : QString();
        const QString newPath = childPath(parent, d->resultName());
        if (newPath == oldPath)
            return;
        if (tree.groupAt(newPath) >= 0) {
            app_.balloon.ask(restr(354), restr(355), BalloonKind::Warning, BalloonButtons::Ok);
            return;
        }
        if (renameGroupRows(db(), oldPath, newPath, &error) < 0)
            return failed(QStringLiteral("Группа не переименована"), error);
        // The groups that were open under the old name stay open.
        BookmarksPanel::ViewState view = panel_.saveView();
        for (QString& p : view.expanded)
            if (p == oldPath || p.startsWith(oldPath + QLatin1Char('|')))
                p = newPath + p.mid(oldPath.size());
        if (!bookmarks_.refresh_tvBookMarks(db(), &error))
            app_.Memo_Lines_Add(QStringLiteral("Закладки не прочитаны: ") + error);
        panel_.restoreView(view, -1, newPath);
        app_.seams.geo.refresh_points();
        app_.seams.map.refresh_screen();
        return;
    }
    const ArtIdPoint data = tree.node(sel).data;
    BookmarkEditValues values;
    if (!readEditValues(db(), data.id, &values, &error))
        return failed(QStringLiteral("Закладка не прочитана"), error);
    d->prepareEdit(crdText(data.lon, data.lat, app_.settings.coordFormat), values.name, values.comment,
                   values.radius, decodePhoto(values.photo));
    if (run(d) != QDialog::Accepted)
        return;
    QString comment = values.comment;
    qint32 radius = values.radius;
    if (d->kind() == TfmAddP::Plain) {
        comment = d->resultComment();
        radius = d->resultRadius(app_.settings.controlRadius);
    } else if (d->kind() == TfmAddP::Camera) {
        comment = d->resultComment();
    }
    const QByteArray photo = d->newPhoto();
    if (!updateBookmarkRow(db(), data.id, d->resultName(), comment, radius, d->hasNewPhoto() ? &photo : nullptr,
                           &error))
        return failed(QStringLiteral("Закладка не изменена"), error);
    rebuild(data.id);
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
    QString error;
    if (!deleteBookmarkBranch(db(), tree, sel, &error))
        return failed(QStringLiteral("Закладка не удалена"), error);
    rebuild();
}

void BookmarkEditor::btCopyClick()
{
    if (!allowed(false))
        return;
    copyBookmarkBranch(db(), bookmarks_.tree, panel_.selectedNode(), clipboard_);
}

void BookmarkEditor::btCutClick()
{
    if (!allowed(true))
        return;
    const int sel = panel_.selectedNode();
    copyBookmarkBranch(db(), bookmarks_.tree, sel, clipboard_);
    if (clipboard_.isEmpty())
        return;
    clipboard_.fromCut = true;
    QString error;
    if (!deleteBookmarkBranch(db(), bookmarks_.tree, sel, &error))
        failed(QStringLiteral("Ветка не вырезана"), error);
    rebuild();
}

void BookmarkEditor::btPasteClick()
{
    if (!allowed(true))
        return;
    const int sel = panel_.selectedNode();
    if (sel < 0 || clipboard_.isEmpty())
        return;
    const PasteResult r = pasteBookmarkBranch(db(), bookmarks_.tree, sel, clipboard_);
    if (r.failed > 0)
        failed(QStringLiteral("Не вставлено записей: %1 из %2").arg(r.failed).arg(r.failed + r.inserted), r.error);
    rebuild();
}

bool BookmarkEditor::moveNode(int dragged, int target)
{
    if (!database_.connected())
        return false;
    const BookmarkTree& tree = bookmarks_.tree;
    if (checkBookmarkMove(tree, dragged, target) != MoveCheck::Ok)
        return false;
    const bool bookmark = tree.isBookmark(dragged);
    const qint32 id = bookmark ? tree.node(dragged).data.id : -1;
    const int parent = tree.node(target).parent;
    const QString newPath = bookmark ? QString()
                                     : childPath(parent >= 0 ? tree.pathOf(parent) : QString(),
                                                 tree.node(dragged).text);
    QString error;
    if (!moveBookmarkBranch(db(), tree, dragged, target, &error)) {
        failed(QStringLiteral("Ветка не перемещена"), error);
        return false;
    }
    rebuild(id, newPath);
    return true;
}

}  // namespace corvane
