#pragma once
// "Импорт закладок из KML-файла (Google Earth)": a KML file shown as a
// tree ("Файл"), then one bookmark inserted per placemark ("Импорт"), each
// inserted one listed in the memo. A file that is not well-formed, not
// KML, nested deeper than the reader's limit (kKmlMaxDepth) or longer than
// its bound (kKmlMaxBytes, refused without reading it whole) is refused
// with one message naming why and nothing can be imported from it. The
// file is read and parsed on a worker while the busy panel shows and
// "Файл" and "Импорт" wait; the tree is then filled in slices
// (KmlTreeFill), so no file holds the main thread for long. Closing the
// window meanwhile drops the read (its worker is told to stop and ends on
// its own) and the fill.
// Closing after an import that inserted anything announces it, so the
// bookmark tree and cache are rebuilt. The placemarks are stored by the
// import store's worker; "Импорт" and "Файл" wait meanwhile. An import that
// ends after the window closed shows nothing in it but still announces
// what it inserted; opened again while it runs, the window says so, and
// "Импорт" says so until it has ended.
#include "geo/kml_import.h"
#include "geo/kml_import_store.h"
#include "geo/kml_reader.h"
#include "geo/windows/kml_tree_fill.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QWidget;

namespace corvane {

class BookmarkDatabase;
class ConnectionSource;
class MessageBalloon;

class TfmImportKml : public QDialog {
    Q_OBJECT
public:
    explicit TfmImportKml(QWidget* parent = nullptr);

    QTreeWidget* TreeView1 = nullptr;
    QTextBrowser* memo = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* TeButton1 = nullptr;       // "Закрыть"
    QPushButton* AdvGlowButton1 = nullptr;  // "Файл"
    QPushButton* AdvGlowButton2 = nullptr;  // "Импорт"
    QWidget* busy = nullptr;
    QProgressBar* pb = nullptr;

    void setDatabase(BookmarkDatabase* database) { database_ = database; }
    // Where the import takes its connection (it must outlive this).
    void setConnections(ConnectionSource* connections) { store_.setConnections(connections); }
    void setBalloon(MessageBalloon* balloon) { balloon_ = balloon; }

    void FormShow();
    // "Файл" once a file is chosen: starts reading it on a worker; the
    // tree built from it follows, and fileLoaded() tells the end. A file
    // that cannot be read or is not KML gets its message and
    // fileLoaded(false).
    void loadFile(const QString& path);
    // A file's read or the tree's fill is under way.
    bool loading() const { return reading_ || fill_->running(); }
    void AdvGlowButton1Click();
    // "Импорт": started on the store's worker; the outcome is shown when
    // it answers (importing() ends).
    void AdvGlowButton2Click();
    bool importing() const { return waiting_; }
    // FormCloseQuery: announces an import that inserted anything, then
    // empties the tree and the memo.
    void FormCloseQuery();

    int points() const { return kml_.points(); }
    int inserted() const { return inserted_; }
    const KmlImportResult& lastImport() const { return last_; }
    const KmlTree& kml() const { return kml_; }

signals:
    // Bookmarks were inserted: the tree, the cache and the map follow.
    void imported();
    // The file asked by loadFile() is in the tree (true) or was refused.
    void fileLoaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // The worker's answer for the file at `path`.
    void fileRead(const QString& path, KmlTree tree, const QString& error);
    void treeFilled();
    // Drops a read or fill under way: its answer is not shown.
    void dropLoad();
    void showImport(const KmlImportResult& result);
    // The import's lines and skipped placemarks appended to the memo.
    void showLines(const KmlImportResult& result);
    // The balloon for placemarks that were not written, if any.
    void sayFailures(const KmlImportResult& result);

    BookmarkDatabase* database_ = nullptr;
    MessageBalloon* balloon_ = nullptr;
    KmlTree kml_;
    KmlImportResult last_;
    int inserted_ = 0;
    bool waiting_ = false;  // the answer of the import started here is awaited
    bool reading_ = false;  // a file is read on a worker
    quint64 read_ = 0;      // the read whose answer is awaited
    std::shared_ptr<std::atomic_bool> stopRead_;  // tells that read's worker to end
    KmlTreeFill* fill_ = nullptr;
    KmlImportStore store_;
};

}  // namespace corvane
