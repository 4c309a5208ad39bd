/*
 * Moves bookmarks between the table and files on behalf of the panel's menu. The SQL export and
 * import run directly on the database's connection, the KML import is left to a dialog, and the
 * KMZ export goes to a store that reports back by signals. Both imports end in the same refresh of
 * tree, points and map, in that order. The menu actions pass no file name, so the user is asked
 * for one.
 */
#include "geo/windows/bookmark_exchange.h"

#include "data/windows/sql_table_dialogs.h"
#include "geo/windows/bookmark_editor.h"
#include "geo/windows/bookmarks_panel.h"
#include "geo/windows/tfmimportkml.h"
#include "shell/app.h"
#include "shell/language.h"

#include <QAction>
#include <QFileDialog>

namespace corvane {

namespace {
constexpr int kExportCaption = 531;  // "закладок"
constexpr int kImportCaption = 538;  // "закладок"
}  // namespace

BookmarkExchange::BookmarkExchange(App& app, BookmarksPanel& panel, BookmarkDatabase& database, QObject* parent)
    : QObject(parent), app_(app), panel_(panel), database_(database)
{
    connect(panel_.itBookExport, &QAction::triggered, this, [this] { itBookExportClick(); });
    connect(panel_.itBookImport, &QAction::triggered, this, [this] { itBookImportClick(); });
    connect(panel_.KMLGoogleEarth1, &QAction::triggered, this, [this] { KMLGoogleEarth1Click(); });
    connect(panel_.KMZ1, &QAction::triggered, this, [this] { KMZ1Click(); });
    // Bound to the store's busy state, so the item comes back whether the export succeeded or
    // failed.
    connect(&kmz_, &KmzExportStore::busyChanged, panel_.KMZ1, [this](bool busy) { panel_.KMZ1->setEnabled(!busy); });
    connect(&kmz_, &KmzExportStore::exported, this, [this](bool ok, const QString& path, const QString& error) {
        // An export can finish while the program is closing; its outcome is then not logged.
        if (app_.session.closing)
            return;
        if (!ok)
            app_.Memo_Lines_Add(QStringLiteral("Ошибка сохранения файла: ") + error);
        else
            app_.Memo_Lines_Add(QStringLiteral("Закладки выгружены в файл ") + path);
    });
}

bool BookmarkExchange::itBookExportClick(const QString& file)
{
    return ExportTable(app_, database_.db(), QStringLiteral("bookmarks"), restr(kExportCaption), nullptr, nullptr,
                       file);
}

bool BookmarkExchange::itBookImportClick(const QString& file)
{
    const SqlRunResult r = ImportTable(app_, database_.db(), restr(kImportCaption), nullptr, QString(), file);
    // Nothing ran, as after a cancelled dialog, so there is nothing to refresh.
    if (r.statements == 0 && r.failed == 0)
        return false;
    // Refreshed even when some statements failed, since others may already have changed the table.
    app_.seams.geo.refresh_tvBookMarks();
    app_.seams.geo.refresh_points();
    app_.seams.map.refresh_screen();
    return r.ok();
}

// The pointer is also kept for a dialog that is set later, so this and setKmlDialog may be called
// in either order.
void BookmarkExchange::setConnections(ConnectionSource* connections)
{
    connections_ = connections;
    kmz_.setConnections(connections);
    if (kml_)
        kml_->setConnections(connections);
}

// Call it once per dialog, as each call adds another connection to imported. A null dialog is
// accepted, and the next menu click then makes a new one.
void BookmarkExchange::setKmlDialog(TfmImportKml* dialog)
{
    kml_ = dialog;
    if (!kml_)
        return;
    kml_->setDatabase(&database_);
    kml_->setConnections(connections_);
    kml_->setBalloon(&app_.balloon);
    connect(kml_, &TfmImportKml::imported, this, [this] {
        app_.seams.geo.refresh_tvBookMarks();
        app_.seams.geo.refresh_points();
        app_.seams.map.refresh_screen();
    });
}

void BookmarkExchange::KMLGoogleEarth1Click()
{
    if (!kml_)
        setKmlDialog(new TfmImportKml(app_.mainWindow()));
    kml_->exec();
}

// A true result means the export was started, not that the file is written.
bool BookmarkExchange::KMZ1Click(const QString& file)
{
    // Tested before the dialog, so no file is asked for when the export could not start.
    if (!database_.connected() || kmz_.busy())
        return false;
    QString path = file;
    if (path.isEmpty()) {
        QFileDialog dialog(app_.mainWindow(), QStringLiteral("Экспорт в KMZ-файл"), QString(),
                           QStringLiteral("Google Earth, 2GIS (*.kmz)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("kmz"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().constFirst();
    }
    return kmz_.exportTo(path);
}

}  // namespace corvane
