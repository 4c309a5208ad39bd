/*
 * Reads, edits and copies the rows of the settlements table over the connection passed in, and
 * turns them into tree rows and clipboard entries and back. A group is addressed by its path text
 * and a settlement by its row id, so the branch functions first ask the tree which kind a node is
 * and then run the matching statement. Branch edits go to the table alone: the tree comes in as
 * const and shows a change once the rows are read again. A function that takes `error` puts the
 * driver's text there when its statement fails.
 */
#include "geo/settlement_store.h"

#include "geo/bookmark_edit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace corvane {

namespace {

// T is deduced from `value`, so each caller names its own failure result, such as false, -1 or
// qint64(-1), and returns in one step.
template <typename T>
T fail(QString* error, const QSqlQuery& q, T value)
{
    if (error)
        *error = q.lastError().text();
    return value;
}

}  // namespace

bool readSettlementRows(QSqlDatabase db, std::vector<SettlementRow>& rows, QString* error,
                        const std::optional<SettlementBox>& box)
{
    // Cleared before the query, so a failed read leaves the list empty instead of holding old
    // rows.
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT id, region, city, lon, lat FROM sdir_settlements");
    if (box)
        sql += QStringLiteral(" WHERE lon>? AND lon<? AND lat>? AND lat<?");
    sql += QStringLiteral(" ORDER BY region, city");
    if (!q.prepare(sql))
        return fail(error, q, false);
    if (box) {
        // Values are bound by position, so this order has to match the placeholders: lon twice,
        // then lat twice. With lonMin 30 and lonMax 31, a row at exactly 30 is left out.
        q.addBindValue(box->lonMin);
        q.addBindValue(box->lonMax);
        q.addBindValue(box->latMin);
        q.addBindValue(box->latMax);
    }
    if (!q.exec())
        return fail(error, q, false);
    while (q.next()) {
        SettlementRow r;
        r.id = q.value(0).toInt();
        r.region = q.value(1).toString();
        r.city = q.value(2).toString();
        r.lon = q.value(3).toDouble();
        r.lat = q.value(4).toDouble();
        rows.push_back(std::move(r));
    }
    return true;
}

// One prepared statement serves all the rows; each exec() ends a round of positional binding, and
// the next addBindValue() starts again at the first placeholder. The rows keep their places in the
// vector, so they are not sorted anew under the new name.
void fileUndefinedRegions(QSqlDatabase db, std::vector<SettlementRow>& rows)
{
    const QString undefined = undefinedGroupName();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE sdir_settlements SET region=? WHERE id=?"));
    for (SettlementRow& r : rows)
        if (r.region.isEmpty()) {
            r.region = undefined;
            q.addBindValue(undefined);
            q.addBindValue(r.id);
            q.exec();  // a row that cannot be rewritten still shows in the group
        }
}

BookmarkRow settlementTreeRow(const SettlementRow& row)
{
    BookmarkRow b;
    b.id = row.id;
    b.group = row.region;
    b.name = row.city;
    b.lon = row.lon;
    b.lat = row.lat;
    // The level tells the tree which kind of row this is, so a group row gets the mark here
    // instead of the settlement level.
    b.level = isGroupRow(row.city, row.lon, row.lat, kSettlementLevel) ? kGroupMark : kSettlementLevel;
    return b;
}

// False means either that no row has the path or that the query failed. *error is written only on
// failure and is not cleared on success, so a caller that must tell the two apart passes in an
// empty string.
bool settlementGroupExists(QSqlDatabase db, const QString& path, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM sdir_settlements WHERE %1 LIMIT 1").arg(exactCondition(QStringLiteral("region"))));
    q.addBindValue(path);
    if (!q.exec())
        return fail(error, q, false);
    return q.next();
}

qint64 insertSettlementRow(QSqlDatabase db, const QString& region, const QString& city, double lon, double lat,
                           QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES (?, ?, ?, ?)"));
    q.addBindValue(region);
    q.addBindValue(city);
    q.addBindValue(lon);
    q.addBindValue(lat);
    if (!q.exec())
        return fail(error, q, qint64(-1));
    return q.lastInsertId().toLongLong();
}

bool renameSettlementRow(QSqlDatabase db, qint64 id, const QString& city, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE sdir_settlements SET city=? WHERE id=?"));
    q.addBindValue(city);
    q.addBindValue(id);
    return q.exec() || fail(error, q, false);
}

// Replaces the leading oldPath of each matching row and keeps the rest. SUBSTRING counts from 1,
// so the tail starts at size + 1: renaming "A|B" to "C" takes "|D" from "A|B|D", starting at 4,
// and gives "C|D", while the row "A|B" itself has an empty tail and becomes "C".
int renameRegionRows(QSqlDatabase db, const QString& oldPath, const QString& newPath, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE sdir_settlements SET region = CONCAT(CONVERT(? USING cp1251), SUBSTRING(region, ?)) "
                             "WHERE %1")
                  .arg(branchCondition(QStringLiteral("region"))));
    q.addBindValue(newPath);
    q.addBindValue(int(oldPath.size()) + 1);
    // Bound last because the condition's placeholders stand after the two of the SET part.
    bindBranch(q, oldPath);
    if (!q.exec())
        return fail(error, q, -1);
    return q.numRowsAffected();
}

bool deleteSettlementRow(QSqlDatabase db, qint64 id, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM sdir_settlements WHERE id=?"));
    q.addBindValue(id);
    // An id that matches no row is no error to the database, so the result is still true.
    return q.exec() || fail(error, q, false);
}

int deleteRegionRows(QSqlDatabase db, const QString& path, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM sdir_settlements WHERE %1").arg(branchCondition(QStringLiteral("region"))));
    bindBranch(q, path);
    if (!q.exec())
        return fail(error, q, -1);
    return q.numRowsAffected();
}

// A node outside the tree gives false with *error left as it was. A group deletes by path, and a
// count of 0 still passes as success, since only -1 marks a failure.
bool deleteSettlementBranch(QSqlDatabase db, const BookmarkTree& tree, int node, QString* error)
{
    if (node < 0 || node >= tree.size())
        return false;
    if (tree.isBookmark(node))
        return deleteSettlementRow(db, tree.node(node).data.id, error);
    return deleteRegionRows(db, tree.pathOf(node), error) >= 0;
}

// The dragged node becomes a sibling of `target`, so the new path is built from the target's
// parent. Dragging group "A|B" beside a node under "C" renames it to "C|B", and its rows follow. A
// refused move returns false without writing *error.
bool moveSettlementBranch(QSqlDatabase db, const BookmarkTree& tree, int dragged, int target, QString* error)
{
    if (checkBookmarkMove(tree, dragged, target) != MoveCheck::Ok)
        return false;
    const QString parentPath = tree.parentPathOf(target);
    if (tree.isBookmark(dragged)) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE sdir_settlements SET region=? WHERE id=?"));
        // A settlement needs a region, so one dropped at the top level goes to the undefined
        // group. A group needs no such fallback, because its own caption becomes the path.
        q.addBindValue(parentPath.isEmpty() ? undefinedGroupName() : parentPath);
        q.addBindValue(tree.node(dragged).data.id);
        return q.exec() || fail(error, q, false);
    }
    return renameRegionRows(db, tree.pathOf(dragged), childPath(parentPath, tree.node(dragged).text), error) >= 0;
}

void copySettlementBranch(const BookmarkTree& tree, int node, BookmarkClipboard& clipboard)
{
    clipboard.clear();
    if (node < 0 || node >= tree.size())
        return;
    // Depths are stored relative to the copied node, so the branch can be pasted at any level:
    // with the node at depth 2, it is stored as 0 and its children as 1.
    int topDepth = 0;
    for (int n = tree.node(node).parent; n >= 0; n = tree.node(n).parent)
        ++topDepth;
    const std::vector<int>& order = tree.order();
    auto it = std::find(order.begin(), order.end(), node);
    for (auto start = it; it != order.end(); ++it) {
        // The walk relies on a branch being one unbroken run in the tree's order, so the first
        // node outside it ends the copy.
        if (it != start && !tree.inBranch(*it, node))
            break;
        int depth = 0;
        for (int n = tree.node(*it).parent; n >= 0; n = tree.node(n).parent)
            ++depth;
        ClipboardEntry e;
        e.caption = tree.node(*it).text;
        e.depth = depth - topDepth;
        e.data = tree.node(*it).data;
        e.data.hasPhoto = false;
        e.data.photo.clear();
        e.data.comment.clear();
        clipboard.entries.push_back(std::move(e));
    }
}

PasteResult pasteSettlementBranch(QSqlDatabase db, const BookmarkTree& tree, int target,
                                  const BookmarkClipboard& clipboard)
{
    PasteResult result;
    // A failed insert does not stop the loop; the result gathers the id or the error of each
    // record, and the caller judges by its count of failures.
    for (const BookmarkRecord& r : pasteRecordsBeside(clipboard, tree, target)) {
        // One sign of a group is enough, but the row is written with all of them: no name and both
        // coordinates marked.
        const bool group = r.name.isEmpty() || r.lon == kGroupMark || r.lat == kGroupMark;
        QString error;
        const qint64 id = group ? insertSettlementRow(db, r.group, QString(), kGroupMark, kGroupMark, &error)
                                : insertSettlementRow(db, r.group, r.name, r.lon, r.lat, &error);
        result.add(id, error);
    }
    return result;
}

}  // namespace corvane
