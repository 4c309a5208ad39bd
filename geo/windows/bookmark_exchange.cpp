#include "geo/windows/bookmark_exchange.h"

#include "data/windows/sql_table_dialogs.h"
#include "geo/windows/bookmark_editor.h"
#include "geo/windows/bookmarks_panel.h"
#include "shell/app.h"
#include "shell/language.h"

#include <QAction>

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
}

bool BookmarkExchange::itBookExportClick(const QString& file)
{
    return ExportTable(app_, database_.db(), QStringLiteral("bookmarks"), restr(kExportCaption), nullptr, nullptr,
                       file);
}

bool BookmarkExchange::itBookImportClick(const QString& file)
{
    const SqlRunResult r = ImportTable(app_, database_.db(), restr(kImportCaption), nullptr, QString(), file);
    if (r.statements == 0 && r.failed == 0)
        return false;
    app_.seams.geo.refresh_tvBookMarks();
    app_.seams.geo.refresh_points();
    app_.seams.map.refresh_screen();
    return r.ok();
}

}  // namespace corvane
