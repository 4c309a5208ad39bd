#pragma once
// The settlements directory table (sdir_settlements): region paths joined
// by "|", settlement names and single-precision positions. Rows are read
// for a tree in region and name order, written by id, and regions are
// compared exactly (case and "_" or "%" count). A settlement node carries
// the ArtIdPoint of a bookmark with level 11, so the directory's tree is a
// BookmarkTree and branches cross between the two trees through the one
// clipboard.
#include "geo/bookmark_clipboard.h"
#include "geo/bookmark_tree.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

inline constexpr int kSettlementLevel = 11;

struct SettlementRow {
    qint32 id = 0;
    QString region;
    QString city;
    double lon = 0;
    double lat = 0;
};

// A box of strict bounds around a point.
struct SettlementBox {
    double lonMin = 0;
    double lonMax = 0;
    double latMin = 0;
    double latMax = 0;
};

// The rows ordered by region and city; only those strictly inside `box`
// when one is given. False with *error when the query fails.
bool readSettlementRows(QSqlDatabase db, std::vector<SettlementRow>& rows, QString* error = nullptr,
                        const std::optional<SettlementBox>& box = std::nullopt);
// Rows of an empty region get the undefined group's name, in the table too.
void fileUndefinedRegions(QSqlDatabase db, std::vector<SettlementRow>& rows);
// The row as the tree adds it: a settlement at level 11, a group row when
// its name is empty or a coordinate is 255.
BookmarkRow settlementTreeRow(const SettlementRow& row);

bool settlementGroupExists(QSqlDatabase db, const QString& path, QString* error = nullptr);
// Inserts a row and returns its id (-1 with *error).
qint64 insertSettlementRow(QSqlDatabase db, const QString& region, const QString& city, double lon, double lat,
                           QString* error = nullptr);
// The name of one settlement, by id.
bool renameSettlementRow(QSqlDatabase db, qint64 id, const QString& city, QString* error = nullptr);
// A region renamed with its subregions; rows changed, -1 on failure.
int renameRegionRows(QSqlDatabase db, const QString& oldPath, const QString& newPath, QString* error = nullptr);
bool deleteSettlementRow(QSqlDatabase db, qint64 id, QString* error = nullptr);
int deleteRegionRows(QSqlDatabase db, const QString& path, QString* error = nullptr);
// The rows of the branch of `node` in a directory tree deleted.
bool deleteSettlementBranch(QSqlDatabase db, const BookmarkTree& tree, int node, QString* error = nullptr);
// A drag within the directory: one UPDATE of region, ids kept.
bool moveSettlementBranch(QSqlDatabase db, const BookmarkTree& tree, int dragged, int target,
                          QString* error = nullptr);

// The branch of `node` into the clipboard (no photos or comments).
void copySettlementBranch(const BookmarkTree& tree, int node, BookmarkClipboard& clipboard);
// The clipboard's entries as rows beside `target` (under its parent): a
// group entry a group row of its own path, any other a settlement.
PasteResult pasteSettlementBranch(QSqlDatabase db, const BookmarkTree& tree, int target,
                                  const BookmarkClipboard& clipboard);

}  // namespace corvane
