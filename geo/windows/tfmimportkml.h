#pragma once
// "Импорт закладок из KML-файла (Google Earth)": a KML file shown as a
// tree ("Файл"), then one bookmark inserted per placemark ("Импорт"), each
// inserted one listed in the memo. A file that is not well-formed, not
// KML, or nested deeper than the reader's limit (kKmlMaxDepth) is refused
// with one message naming why and nothing can be imported from it.
// Closing after an import that inserted anything announces it, so the
// bookmark tree and cache are rebuilt. The placemarks are stored by the
// import store's worker; "Импорт" and "Файл" wait meanwhile. An import that
// ends after the window closed shows nothing in it but still announces
// what it inserted; opened again while it runs, the window says so, and
// "Импорт" says so until it has ended.
#include "geo/kml_import.h"
#include "geo/kml_import_store.h"
#include "geo/kml_reader.h"

#include <QDialog>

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
    // "Файл" once a file is chosen: the tree built from it. False (and the
    // message shown) for a file that cannot be read or is not KML.
    bool loadFile(const QString& path);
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

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void fillTree();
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
    KmlImportStore store_;
};

}  // namespace corvane
