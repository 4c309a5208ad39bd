/*
 * Shows a tree of settlements and turns the user's edits into requests to a store that answers
 * later. A handler checks its preconditions, collects input and registers the store's ticket in
 * pending_ with a Step; answered() takes the ticket back and continues by that Step. The edit
 * handlers leave the tree alone: it is rebuilt from the rows reread after the change. Export and
 * import go to the database directly and finish within the call. attach() has to come first,
 * because handlers that lack the objects it supplies simply return.
 */
#include "geo/windows/tfmdirsett.h"

#include "shell/windows/tool_buttons.h"

#include "data/windows/sql_table_dialogs.h"
#include "geo/bookmark_clipboard.h"
#include "geo/bookmark_edit.h"
#include "geo/windows/bookmark_editor.h"
#include "geo/windows/coord_converter.h"
#include "geo/windows/settlement_browser.h"
#include "geo/windows/tfmadddirsett.h"
#include "geo/windows/tfmaddgroupp.h"
#include "geo/windows/tfmsearchds.h"
#include "geo/windows/tree_edit_support.h"
#include "shell/app.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/numtext.h"
#include "shell/rights_blob.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace corvane {

namespace {

// These numbers are passed to restr(), which gives the text to show. kDeleteText and
// kDeleteTextEnd enclose the name of the node to be deleted.
constexpr int kRecordText = 985;        // "Запись:"
constexpr int kExportIdle = 982;        // "Запись: -/-"
constexpr int kExportCaption = 983;     // "справочника населенных пунктов"
constexpr int kImportIdle = 980;        // "Запись: -/-"
constexpr int kImportCaption = 981;     // "справочника населенных пунктов"
constexpr int kExistsTitle = 986;       // "ВНИМАНИЕ!"
constexpr int kExistsText = 987;        // "Группа уже существует!"
constexpr int kSureTitle = 988;         // "Вы уверены?"
constexpr int kDeleteText = 989;        // "Удалить ветку \""
constexpr int kDeleteTextEnd = 990;     // "\" дерева?"

// Takes longitude first, like the map calls, but writes latitude first.
QString crdText(double lon, double lat, int format)
{
    const coordText t = CrdToStr(lon, lat, format);
    return t.lat + QLatin1Char(' ') + t.lon;
}

}  // namespace

TfmDirSett::TfmDirSett(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDirSett"));
    setWindowTitle(QStringLiteral("Справочник населенных пунктов"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    resize(420, 640);
    auto* column = new QVBoxLayout(this);
    btLoad = new QPushButton(QStringLiteral("Нажмите для загрузки справочника"), this);
    btLoad->setObjectName(QStringLiteral("btLoad"));
    column->addWidget(btLoad);

    pa = new QWidget(this);
    pa->setObjectName(QStringLiteral("pa"));
    auto* tools = new QHBoxLayout(pa);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    btAddGroup = iconToolButton(pa, "btAddGroup", QStringLiteral("Добавить группу"), QStyle::SP_FileDialogNewFolder);
    btAddSubGroup = iconToolButton(pa, "btAddSubGroup", QStringLiteral("Добавить подгруппу"), QStyle::SP_DirIcon);
    btAddDirSett = iconToolButton(pa, "btAddDirSett", QStringLiteral("Добавить пункт"), QStyle::SP_FileIcon);
    btEdit = iconToolButton(pa, "btEdit", QStringLiteral("Править пункт/группу"), QStyle::SP_FileDialogDetailedView);
    btDelete = iconToolButton(pa, "btDelete", QStringLiteral("Удалить пункт/группу"), QStyle::SP_TrashIcon);
    btCopy = iconToolButton(pa, "btCopy", QStringLiteral("Копировать узел"), QStyle::SP_FileLinkIcon);
    btCut = iconToolButton(pa, "btCut", QStringLiteral("Вырезать узел"), QStyle::SP_DialogDiscardButton);
    btPaste = iconToolButton(pa, "btPaste", QStringLiteral("Вставить узел"), QStyle::SP_DialogSaveButton);
    btExpImp = iconToolButton(pa, "btExpImp", QStringLiteral("Экспорт/импорт данных справочника"), QStyle::SP_DriveNetIcon);
    for (QToolButton* b : {btAddGroup, btAddSubGroup, btAddDirSett, btEdit, btDelete, btCopy, btCut, btPaste, btExpImp})
        tools->addWidget(b);
    tools->addStretch(1);
    column->addWidget(pa);

    auto* radiusRow = new QHBoxLayout;
    auto* radiusLabel = new QLabel(QStringLiteral("Радиус поиска (км):"), this);
    radiusLabel->setObjectName(QStringLiteral("lbRadius"));
    edRadius = new QLineEdit(QStringLiteral("10"), this);
    edRadius->setObjectName(QStringLiteral("edRadius"));
    edRadius->setMaximumWidth(80);
    btSearch = iconToolButton(this, "btSearch", QStringLiteral("Поиск точек в радиусе"), QStyle::SP_FileDialogContentsView);
    radiusRow->addWidget(radiusLabel);
    radiusRow->addWidget(edRadius);
    radiusRow->addWidget(btSearch);
    radiusRow->addStretch(1);
    btGetCoords = iconToolButton(this, "btGetCoords", QStringLiteral("Взять координаты с экрана"), QStyle::SP_ArrowDown);
    radiusRow->addWidget(btGetCoords);
    column->addLayout(radiusRow);
    rbGrd = new CoordConverter(this);
    column->addWidget(rbGrd);

    browser = new SettlementBrowser(this);
    browser->tvDirSett->setDragEnabled(true);
    browser->tvDirSett->setAcceptDrops(true);
    browser->tvDirSett->setDragDropOverwriteMode(true);
    browser->tvDirSett->setDragDropMode(QAbstractItemView::DragDrop);
    browser->tvDirSett->setDefaultDropAction(Qt::MoveAction);
    column->addWidget(browser, 3);
    lbSearch = new QListWidget(this);
    lbSearch->setObjectName(QStringLiteral("lbSearch"));
    column->addWidget(lbSearch, 1);

    panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    auto* progressRow = new QHBoxLayout(panel);
    auto* caption = new QLabel(QStringLiteral("Идёт обработка данных:"), panel);
    caption->setObjectName(QStringLiteral("lbProcessing"));
    lb = new QLabel(restr(kImportIdle), panel);
    lb->setObjectName(QStringLiteral("lb"));
    pb = new QProgressBar(panel);
    pb->setObjectName(QStringLiteral("pb"));
    progressRow->addWidget(caption);
    progressRow->addWidget(lb);
    progressRow->addWidget(pb, 1);
    panel->hide();
    column->addWidget(panel);

    pmExpImp = new QMenu(this);
    pmExpImp->setObjectName(QStringLiteral("pmExpImp"));
    itBookExport = pmExpImp->addAction(QStringLiteral("Экспорт данных справочника"));
    itBookExport->setObjectName(QStringLiteral("itBookExport"));
    itBookImport = pmExpImp->addAction(QStringLiteral("Импорт данных справочника из файла"));
    itBookImport->setObjectName(QStringLiteral("itBookImport"));
    // Puts the window in its state before loading, with only the load button offered for the
    // directory. It touches btLoad, pa, browser and lbSearch, so all four must exist by now.
    unload();

    connectControls();
}

void TfmDirSett::connectControls()
{
    connect(btLoad, &QPushButton::clicked, this, [this] { btLoadClick(); });
    connect(btAddGroup, &QToolButton::clicked, this, [this] { btAddGroupClick(1); });
    connect(btAddSubGroup, &QToolButton::clicked, this, [this] { btAddGroupClick(2); });
    connect(btAddDirSett, &QToolButton::clicked, this, [this] { btAddDirSettClick(); });
    connect(btEdit, &QToolButton::clicked, this, [this] { btEditClick(); });
    connect(btDelete, &QToolButton::clicked, this, [this] { btDeleteClick(); });
    connect(btCopy, &QToolButton::clicked, this, [this] { btCopyClick(); });
    connect(btCut, &QToolButton::clicked, this, [this] { btCutClick(); });
    connect(btPaste, &QToolButton::clicked, this, [this] { btPasteClick(); });
    connect(btSearch, &QToolButton::clicked, this, [this] { btSearchClick(); });
    connect(btGetCoords, &QToolButton::clicked, this, [this] { btGetCoordsClick(); });
    // popup() returns at once, and the chosen action arrives through its own triggered signal. The
    // point is relative to the button.
    connect(btExpImp, &QToolButton::clicked, this,
            [this] { pmExpImp->popup(btExpImp->mapToGlobal(QPoint(6, 25))); });
    // The lambda drops the signal's checked flag, so `file` keeps its empty default and the user
    // is asked for a file.
    connect(itBookExport, &QAction::triggered, this, [this] { itBookExportClick(); });
    connect(itBookImport, &QAction::triggered, this, [this] { itBookImportClick(); });
    connect(browser->edSearch, &QLineEdit::textChanged, this, [this] { edSearchChange(); });
    connect(lbSearch, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { lbSearchClick(lbSearch->row(i)); });
    // The model only reports which node was dropped on which; moveNode() decides whether the store
    // is asked to carry it out.
    connect(&browser->model, &BookmarkTreeModel::moveRequested, this,
            [this](int dragged, int target) { moveNode(dragged, target); });
    connect(&store_, &SettlementEditStore::answered, this, &TfmDirSett::answered);
    // map_ is tested at each signal, not at connection time, because this is connected in the
    // constructor, before attach() can set it.
    connect(browser, &SettlementBrowser::viewRequested, this, [this](double lon, double lat) {
        if (map_)
            map_->centreOn(lon, lat);
    });
}

// Only addresses are kept, so the four objects must outlive their use by this window.
void TfmDirSett::attach(App& app, BookmarkDatabase& database, BookmarkClipboard& clipboard, DirSettMap& map)
{
    app_ = &app;
    database_ = &database;
    clipboard_ = &clipboard;
    map_ = &map;
}

// The dialogs are held by QPointer: if one is destroyed elsewhere its pointer becomes null, and
// the handler that needs it creates a new one as a child of this window.
void TfmDirSett::setDialogs(TfmAddGroupP* group, TfmAddDirSett* settlement, TfmSearchDS* search)
{
    groupDialog_ = group;
    settlementDialog_ = settlement;
    searchWindow_ = search;
    if (searchWindow_ && map_)
        connect(searchWindow_->browser, &SettlementBrowser::viewRequested, this,
                [this](double lon, double lat) { map_->centreOn(lon, lat); }, Qt::UniqueConnection);
}

// This window stays on top, so a dialog without the same flag could open behind it while blocking
// input. The flag is set before the dialog is shown, since changing it hides a visible window.
int TfmDirSett::run(QDialog* dialog)
{
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    return runDialog(runner_, dialog);
}

// Used at construction and after an import, when the tree no longer matches the table. With
// loaded_ false, allowed() refuses edits until the directory is read again. The hits go too,
// because they hold node numbers of the cleared tree.
void TfmDirSett::unload()
{
    loaded_ = false;
    browser->clear();
    lbSearch->clear();
    search_ = SettlementSearch();
    browser->hide();
    pa->hide();
    lbSearch->hide();
    btLoad->show();
}

void TfmDirSett::progress(int done, int total)
{
    if (app_)
        app_->session.processingCaption = QString::number(done) + QLatin1Char('/') + QString::number(total);
    lb->setText(restr(kRecordText) + QString::number(done) + QLatin1Char('/') + QString::number(total));
    // A QProgressBar whose minimum and maximum are both 0 turns into a busy indicator, so a total
    // of 0 is given the range 0 to 1.
    pb->setMaximum(std::max(1, total));
    pb->setValue(done);
    // Lets the label and bar repaint during a load that runs on this thread. User input is held
    // back, so a click cannot start another action halfway through the load.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmDirSett::dropWait()
{
    const std::optional<EditStep<Step>> p = pending_.drop();
    // Of the steps, only Load changed the window while waiting: btLoadClick() hid the button and
    // showed the panel. That is undone here, because loaded() will not run for a dropped ticket.
    if (p && p->step == Step::Load) {
        panel->hide();
        btLoad->show();
    }
}

void TfmDirSett::hideEvent(QHideEvent* event)
{
    // A window closed meanwhile shows nothing of the answer.
    dropWait();
    QDialog::hideEvent(event);
}

// True means the read was requested, not that the tree is filled; that happens in loaded(). The
// button and panel are switched only once the request is registered, so a refusal leaves the
// window as it was.
bool TfmDirSett::btLoadClick()
{
    if (!database_ || !database_->connected() || waiting())
        return false;
    if (!pending_.await(store_.load(), Step::Load, btLoad, QStringLiteral("Справочник не прочитан")))
        return false;
    btLoad->hide();
    panel->show();
    // Export and import hide the bar, so it has to be shown again for a load.
    pb->show();
    return true;
}

void TfmDirSett::loaded(const SettlementEditAnswer& answer)
{
    if (!answer.ok) {
        panel->hide();
        btLoad->show();
        return failed(QStringLiteral("Справочник не прочитан"), answer.error);
    }
    // Passing this as the progress sink makes the load call progress(), so the panel is hidden
    // only afterwards. The tree and tools appear once they have rows to work on.
    browser->load(answer.rows, this);
    panel->hide();
    browser->show();
    pa->show();
    lbSearch->show();
    loaded_ = true;
}

// Rebuilds the tree from the reread rows and puts the view back. A settlement to select is given
// by its id, a group by its path with an id of -1. For a renamed group, selectPath serves also as
// the new name under which its open branches are kept.
void TfmDirSett::reload(const SettlementEditAnswer& answer, qint32 selectId, const QString& selectPath,
                        const QString& renamedFrom)
{
    // Nothing was read when the connection did not open (that was told).
    if (!answer.reread)
        return;
    if (!answer.rowsRead)
        return failed(QStringLiteral("Справочник не прочитан"), answer.rowsError);
    // Taken before load(), which replaces the tree that the open branches and selection belong to.
    SettlementBrowser::ViewState view = browser->saveView();
    // The groups that were open under the old name stay open.
    if (!renamedFrom.isEmpty())
        followRename(view.expanded, renamedFrom, selectPath);
    browser->load(answer.rows);
    browser->restoreView(view, selectId, selectPath);
}

void TfmDirSett::answered(quint64 ticket, const SettlementEditAnswer& answer)
{
    EditStep<Step> p;
    // A ticket that is no longer awaited, such as one dropped when the window was hidden, ends
    // here without touching the tree.
    if (!pending_.take(ticket, &p))
        return;
    switch (p.step) {
    case Step::Load:
        return loaded(answer);
    case Step::Search:
        return showSearch(answer);
    case Step::AddGroup:
        // btAddGroupClick() found the name free in the loaded tree, but the store can still report
        // it taken. app_ is set here because allowed() required it before the request.
        if (answer.groupTaken) {
            app_->balloon.ask(restr(kExistsTitle), restr(kExistsText), BalloonKind::Warning, BalloonButtons::Ok);
            return;
        }
        if (!answer.ok)
            return failed(p.what, answer.error);
        return reload(answer, -1, p.selectPath);
    case Step::Added:
        if (!answer.ok)
            return failed(p.what, answer.error);
        // The new row's id is known only from the answer, so the selection comes from there and
        // not from the registered step.
        return reload(answer, qint32(answer.id));
    case Step::RenameGroup:
        if (!answer.ok)
            return failed(p.what, answer.error);
        return reload(answer, -1, p.selectPath, p.oldPath);
    // Changed serves both renaming a settlement, which passes its id so it is selected again, and
    // deleting a branch, which passes none.
    case Step::Changed:
    case Step::Move:
        if (!answer.ok)
            return failed(p.what, answer.error);
        return reload(answer, p.selectId, p.selectPath);
    // Unlike the steps above, a failed cut still goes on to reload(), so if the rows were reread
    // the tree shows what the table now holds.
    case Step::Cut:
        if (!answer.ok)
            failed(p.what, answer.error);
        return reload(answer);
    case Step::Paste:
        if (!answer.reread) {
            // The connection did not open: nothing was pasted.
            const int all = clipboard_ ? int(clipboard_->entries.size()) : 0;
            return failed(notPastedText(all, all), answer.error);
        }
        // A paste can succeed in part. With 3 rows inserted and 2 failed, the message is built
        // from 2 out of 5, and the reload then shows the 3 that went in.
        if (answer.paste.failed > 0)
            failed(notPastedText(answer.paste.failed, answer.paste.failed + answer.paste.inserted), answer.paste.error);
        return reload(answer);
    }
}

// The log line gets the error's detail, while the balloon shows only what did not happen. Without
// an app there is nowhere to tell it, so the call does nothing.
void TfmDirSett::failed(const QString& what, const QString& error)
{
    if (!app_)
        return;
    app_->Memo_Lines_Add(what + QStringLiteral(": ") + error);
    app_->balloon.ask(QString::fromUtf8(kTitleErrorLower), what, BalloonKind::Error, BalloonButtons::Ok);
}

// The gate for the edit buttons, copying included. The tree must be loaded because the handlers
// take node numbers and paths from it, and no request may be pending because its answer would
// rebuild that tree. The app is tested first, since the right is asked through it.
bool TfmDirSett::allowed()
{
    if (!app_ || !database_ || !database_->connected() || !loaded_ || waiting())
        return false;
    return !app_->seams.shell.rightDenied(RightBookmarks);
}

void TfmDirSett::edSearchChange()
{
    lbSearch->clear();
    search_ = settlementHits(browser->tree, browser->edSearch->text(), browser->chDirSettContext->isChecked());
    // A negative `first` means there is no node to go to, and the selection stays where it is.
    if (search_.first >= 0)
        browser->selectNode(search_.first);
    // Rows are added in the order of the hits, so a row number is also an index into search_.hits;
    // lbSearchClick() depends on it.
    for (const settlementHit& h : search_.hits)
        lbSearch->addItem(h.caption);
}

void TfmDirSett::lbSearchClick(int row)
{
    // Checked while still signed: a row of -1 cast to size_t would become a huge index.
    if (row < 0 || row >= int(search_.hits.size()))
        return;
    const settlementHit& h = search_.hits[size_t(row)];
    browser->selectNode(h.node);
    if (map_)
        map_->centreOn(h.lon, h.lat);
}

// Tag 1 adds a group beside the selection, tag 2 inside it. For tag 2 the selection must therefore
// be a group, while tag 1 works with nothing selected.
void TfmDirSett::btAddGroupClick(int tag)
{
    if (!allowed())
        return;
    const BookmarkTree& tree = browser->tree;
    const int sel = browser->selectedNode();
    if (tag == 2 && (sel < 0 || tree.isBookmark(sel)))
        return;
    if (!groupDialog_)
        groupDialog_ = new TfmAddGroupP(this);
    if (run(groupDialog_) != QDialog::Accepted || !validGroupName(groupDialog_->name()))
        return;
    QString parentPath;
    if (tag == 2)
        parentPath = tree.pathOf(sel);
    else if (sel >= 0 && tree.node(sel).parent >= 0)
        parentPath = tree.pathOf(tree.node(sel).parent);
    const QString path = childPath(parentPath, groupDialog_->name());
    if (tree.groupAt(path) >= 0) {
        app_->balloon.ask(restr(kExistsTitle), restr(kExistsText), BalloonKind::Warning, BalloonButtons::Ok);
        return;
    }
    // The path is registered as well as sent, so that reload() can select the new group once it is
    // in the tree.
    pending_.await(store_.addGroup(path), Step::AddGroup, tag == 2 ? btAddSubGroup : btAddGroup,
          QStringLiteral("Группа не добавлена"), -1, path);
}

void TfmDirSett::btAddDirSettClick()
{
    if (!allowed() || !map_)
        return;
    const BookmarkTree& tree = browser->tree;
    const int sel = browser->selectedNode();
    if (!settlementDialog_)
        settlementDialog_ = new TfmAddDirSett(this);
    // Read once, before the dialog, so the coordinates shown there are the ones stored even if the
    // map's current point moves meanwhile.
    const double lon = map_->curLon();
    const double lat = map_->curLat();
    settlementDialog_->prepare(crdText(lon, lat, map_->coordFormat()), QString());
    // Trimming serves only to reject a blank name; the name itself is passed on as the dialog
    // returned it.
    if (run(settlementDialog_) != QDialog::Accepted || settlementDialog_->name().trimmed().isEmpty())
        return;
    const QString group = tree.groupForNewLeaf(sel);
    pending_.await(store_.addSettlement(group, settlementDialog_->name(), lon, lat), Step::Added, btAddDirSett,
          QStringLiteral("Пункт не добавлен"));
}

void TfmDirSett::btEditClick()
{
    if (!allowed())
        return;
    const BookmarkTree& tree = browser->tree;
    const int sel = browser->selectedNode();
    if (sel < 0)
        return;
    if (!settlementDialog_)
        settlementDialog_ = new TfmAddDirSett(this);
    const ArtIdPoint data = tree.node(sel).data;
    const bool group = !tree.isBookmark(sel);
    // A group has no coordinates of its own, so "***" stands in their place. For a settlement
    // without a map attached, format 1 is used.
    settlementDialog_->prepare(group ? QStringLiteral("***") : crdText(data.lon, data.lat, map_ ? map_->coordFormat() : 1),
                               tree.node(sel).text);
    if (run(settlementDialog_) != QDialog::Accepted)
        return;
    const QString name = settlementDialog_->name();
    if (group) {
        if (!validGroupName(name))
            return;
        const QString oldPath = tree.pathOf(sel);
        const int parent = tree.node(sel).parent;
        const QString newPath = childPath(parent >= 0 ? tree.pathOf(parent) : QString(), name);
        // Has to precede the groupAt() check: an unchanged name would find the group itself and be
        // reported as already existing.
        if (newPath == oldPath)
            return;
        if (tree.groupAt(newPath) >= 0) {
            app_->balloon.ask(restr(kExistsTitle), restr(kExistsText), BalloonKind::Warning, BalloonButtons::Ok);
            return;
        }
        // The old path is added only to a step that was accepted. reload() needs it to carry the
        // open branches over to the new name.
        if (pending_.await(store_.renameRegion(oldPath, newPath), Step::RenameGroup, btEdit,
                  QStringLiteral("Группа не переименована"), -1, newPath))
            pending_.awaited().oldPath = oldPath;
        return;
    }
    pending_.await(store_.renameSettlement(data.id, name), Step::Changed, btEdit,
                   QStringLiteral("Пункт не переименован"), data.id);
}

void TfmDirSett::btDeleteClick()
{
    if (!allowed())
        return;
    const int sel = browser->selectedNode();
    if (sel < 0)
        return;
    const int answer = app_->balloon.ask(restr(kSureTitle),
                                         restr(kDeleteText) + browser->tree.node(sel).text + restr(kDeleteTextEnd),
                                         BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    pending_.await(store_.deleteBranch(browser->tree, sel), Step::Changed, btDelete, QStringLiteral("Пункт не удалён"));
}

void TfmDirSett::btCopyClick()
{
    if (!allowed() || !clipboard_)
        return;
    copySettlementBranch(browser->tree, browser->selectedNode(), *clipboard_);
}

void TfmDirSett::btCutClick()
{
    if (!allowed() || !clipboard_)
        return;
    const int sel = browser->selectedNode();
    // The copy is made before the deletion is requested, and an empty clipboard stops the cut. If
    // the deletion then fails, the copied branch remains on the clipboard.
    copySettlementBranch(browser->tree, sel, *clipboard_);
    if (clipboard_->isEmpty())
        return;
    pending_.await(store_.deleteBranch(browser->tree, sel), Step::Cut, btCut, QStringLiteral("Ветка не вырезана"));
}

void TfmDirSett::btPasteClick()
{
    if (!allowed() || !clipboard_)
        return;
    const int sel = browser->selectedNode();
    if (sel < 0 || clipboard_->isEmpty())
        return;
    // No failure text is registered, because answered() builds it from the number of rows that
    // failed.
    pending_.await(store_.pasteBranch(browser->tree, sel, *clipboard_), Step::Paste, btPaste, QString());
}

bool TfmDirSett::moveNode(int dragged, int target)
{
    if (!database_ || !database_->connected() || waiting())
        return false;
    const BookmarkTree& tree = browser->tree;
    if (checkBookmarkMove(tree, dragged, target) != MoveCheck::Ok)
        return false;
    // An id of -1 marks a dragged group, which is found again by path; a settlement keeps its id
    // through the move and needs no path.
    const qint32 id = tree.isBookmark(dragged) ? tree.node(dragged).data.id : -1;
    const int parent = tree.node(target).parent;
    // The group is looked for beside the target, not inside it: B dropped on a node whose parent
    // is A is expected as A's child B. A target at the top level gives an empty parent path.
    const QString newPath = id >= 0 ? QString()
                                    : childPath(parent >= 0 ? tree.pathOf(parent) : QString(), tree.node(dragged).text);
    // A drag has no button behind it, so there is none to disable during the wait.
    return pending_.await(store_.moveBranch(tree, dragged, target), Step::Move, nullptr,
                          QStringLiteral("Ветка не перемещена"), id, newPath);
}

bool TfmDirSett::itBookExportClick(const QString& file)
{
    if (!app_ || !database_)
        return false;
    // lb is shared by load, export and import, so the text left by the last of them is replaced
    // before the panel appears.
    lb->setText(restr(kExportIdle));
    pb->hide();
    panel->show();
    const bool ok = ExportTable(*app_, database_->db(), QStringLiteral("sdir_settlements"), restr(kExportCaption), pb,
                                lb, file);
    panel->hide();
    return ok;
}

bool TfmDirSett::itBookImportClick(const QString& file)
{
    if (!app_ || !database_)
        return false;
    lb->setText(restr(kImportIdle));
    pb->hide();
    panel->show();
    const SqlRunResult r = ImportTable(*app_, database_->db(), restr(kImportCaption), lb, QString(), file);
    panel->hide();
    // Nothing was executed, so the table has not changed and the loaded tree can stay.
    if (r.statements == 0 && r.failed == 0)
        return false;
    // Done even when some statements failed, since the others may have changed the table. The user
    // then loads the directory again.
    unload();
    return r.ok();
}

void TfmDirSett::btGetCoordsClick()
{
    if (map_)
        rbGrd->takePoint(map_->curLon(), map_->curLat());
}

bool TfmDirSett::btSearchClick()
{
    if (!database_ || !database_->connected() || !map_ || waiting())
        return false;
    bool ok = false;
    const double radius = parseDouble(edRadius->text(), &ok);
    if (!ok)
        return false;
    // Here true means only that the read was requested; answered() opens the result window later.
    // A radius of 0 or below does not reach the store.
    if (radius > 0)
        return pending_.await(store_.search(settlementBox(map_->curLon(), map_->curLat(), radius)), Step::Search,
                              btSearch, QStringLiteral("Поиск не выполнен"));
    // No radius: nothing to read, the result window opens empty.
    showSearch(SettlementEditAnswer{});
    return true;
}

void TfmDirSett::showSearch(const SettlementEditAnswer& answer)
{
    if (!answer.ok)
        failed(QStringLiteral("Поиск не выполнен"), answer.error);
    // After a failed search the window still opens, but with no rows, so an earlier result is not
    // taken for the new one.
    const std::vector<SettlementRow> rows = answer.ok ? answer.rows : std::vector<SettlementRow>();
    if (!searchWindow_)
        searchWindow_ = new TfmSearchDS(this);
    panel->show();
    searchWindow_->browser->load(rows, this);
    panel->hide();
    searchWindow_->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Comes after the flag, because changing a window flag hides a window that is already visible.
    searchWindow_->show();
}

}  // namespace corvane
