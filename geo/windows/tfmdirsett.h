#pragma once
// "Справочник населенных пунктов": the settlements directory, loaded on
// demand ("Нажмите для загрузки справочника"), with the quick search and
// its hit list, editing with the bookmark right (groups, settlements at
// the map's current point, rename, delete), the bookmark clipboard shared
// with the bookmarks tree, moves by drag within the tree, the SQL export
// and import, and the search by radius around the current point.
// Non-modal and on top of the main window. The table is read and written by
// the directory's store off the main thread: the window asks, keeps the
// button that asked disabled until the store answers and refuses a further
// request meanwhile; hidden, it drops the answer it waited for.
#include "geo/settlement_edit_store.h"
#include "geo/settlement_search.h"
#include "geo/windows/edit_wait.h"
#include "geo/windows/modal_steps.h"
#include "shell/progress_sink.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace corvane {

class App;
class BookmarkClipboard;
class ConnectionSource;
class CoordConverter;
class BookmarkDatabase;
class SettlementBrowser;
class TfmAddDirSett;
class TfmAddGroupP;
class TfmSearchDS;

// The map as the directory uses it: its current point, and a jump there.
class DirSettMap {
public:
    virtual ~DirSettMap() = default;
    virtual double curLon() const = 0;
    virtual double curLat() const = 0;
    virtual int coordFormat() const = 0;
    // The current point moved (the zoom kept) and the map redrawn.
    virtual void centreOn(double lon, double lat) = 0;
};

class TfmDirSett : public QDialog, private ProgressSink {
    Q_OBJECT
public:
    explicit TfmDirSett(QWidget* parent = nullptr);

    QPushButton* btLoad = nullptr;
    SettlementBrowser* browser = nullptr;
    QWidget* pa = nullptr;  // the tool panel
    QToolButton* btAddGroup = nullptr;     // Tag 1
    QToolButton* btAddSubGroup = nullptr;  // Tag 2
    QToolButton* btAddDirSett = nullptr;
    QToolButton* btEdit = nullptr;
    QToolButton* btDelete = nullptr;
    QToolButton* btCopy = nullptr;
    QToolButton* btCut = nullptr;
    QToolButton* btPaste = nullptr;
    QToolButton* btExpImp = nullptr;
    QToolButton* btSearch = nullptr;
    QToolButton* btGetCoords = nullptr;  // "Взять координаты с экрана"
    CoordConverter* rbGrd = nullptr;
    QLineEdit* edRadius = nullptr;
    QListWidget* lbSearch = nullptr;
    QWidget* panel = nullptr;  // progress
    QLabel* lb = nullptr;
    QProgressBar* pb = nullptr;
    QMenu* pmExpImp = nullptr;
    QAction* itBookExport = nullptr;
    QAction* itBookImport = nullptr;

    void attach(App& app, BookmarkDatabase& database, BookmarkClipboard& clipboard, DirSettMap& map);
    void setDialogs(TfmAddGroupP* group, TfmAddDirSett* settlement, TfmSearchDS* search);
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    // Where the store takes its connections; it must outlive the window.
    void setConnections(ConnectionSource* connections) { store_.setConnections(connections); }
    // A request waits for the store's answer.
    bool waiting() const { return pending_.waiting(); }

    bool isLoaded() const { return loaded_; }
    // btLoadClick: the whole directory into the tree once the store has
    // read it; false when it cannot be asked.
    bool btLoadClick();
    // The quick search (edSearchChange) and a click on a hit (lbSearchClick).
    void edSearchChange();
    void lbSearchClick(int row);
    const SettlementSearch& lastSearch() const { return search_; }

    void btAddGroupClick(int tag);
    void btAddDirSettClick();
    void btEditClick();
    void btDeleteClick();
    void btCopyClick();
    void btCutClick();
    void btPasteClick();
    bool moveNode(int dragged, int target);
    // The exchange menu; `file` empty asks for one.
    bool itBookExportClick(const QString& file = QString());
    bool itBookImportClick(const QString& file = QString());
    // btSearchClick: the settlements in the box around the current point
    // into the result window (once the store has read them). False when
    // the radius is not a number.
    bool btSearchClick();
    // btGetCoordsClick: the map's current point into the converter.
    void btGetCoordsClick();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // What the awaited answer goes on with.
    enum class Step { Load, AddGroup, Added, RenameGroup, Changed, Cut, Paste, Move, Search };
    void dropWait();
    void answered(quint64 ticket, const SettlementEditAnswer& answer);
    void loaded(const SettlementEditAnswer& answer);
    void showSearch(const SettlementEditAnswer& answer);
    void connectControls();
    bool allowed();
    int run(QDialog* dialog);
    // The tree loaded from the rows the store read after a change, the view
    // kept (a renamed group's open branches under its new path).
    void reload(const SettlementEditAnswer& answer, qint32 selectId = -1, const QString& selectPath = QString(),
                const QString& renamedFrom = QString());
    void unload();
    void failed(const QString& what, const QString& error);
    // The progress panel follows a load of the tree.
    void progress(int done, int total) override;

    App* app_ = nullptr;
    BookmarkDatabase* database_ = nullptr;
    BookmarkClipboard* clipboard_ = nullptr;
    DirSettMap* map_ = nullptr;
    QPointer<TfmAddGroupP> groupDialog_;
    QPointer<TfmAddDirSett> settlementDialog_;
    QPointer<TfmSearchDS> searchWindow_;
    DialogRunner runner_;
    SettlementSearch search_;
    bool loaded_ = false;
    EditWait<Step> pending_;
    // Last: it waits for the request running before the rest goes.
    SettlementEditStore store_;
};

}  // namespace corvane
