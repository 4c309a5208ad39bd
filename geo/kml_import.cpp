/*
 * Turns a parsed KML tree into bookmark rows in two steps. kmlPlacemarks walks the tree in memory
 * and gives flat records; importKmlPlacemarks then looks up each positioned record in the
 * bookmarks table and inserts those it does not find. Text and coordinates are normalised in the
 * first step, so the second compares and stores the very same values. A record that fails is
 * counted and the loop goes on to the next.
 */
#include "geo/kml_import.h"

#include "geo/bookmark_edit.h"
#include "geo/bookmark_node.h"
#include "shell/numtext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {

namespace {

QString pathPart(const QString& caption)
{
    QString s = caption;
    s.replace(QLatin1Char('|'), QLatin1Char('/'));
    return s;
}

// The number of a coordinate caption: the text after the hemisphere letter.
bool coordValue(const QString& caption, double* value)
{
    // The number keeps its own sign behind the letter: S-33.9 gives -33.9, so the letter itself
    // carries no sign here. Zero has no letter and is parsed as it stands. On failure *value is
    // left untouched.
    QString n = caption;
    if (!n.isEmpty() && QStringLiteral("NSEW").contains(n.at(0)))
        n.remove(0, 1);
    bool ok = false;
    const double v = parseDouble(n, &ok);
    if (!ok)
        return false;
    *value = okr2(6, v);
    return true;
}

// Looks at direct children only and gives the first match, or -1; a second point in one placemark
// is therefore ignored.
int childOfKind(const KmlTree& tree, int node, KmlTree::Kind kind)
{
    for (int c : tree.node(node).children)
        if (tree.node(c).kind == kind)
            return c;
    return -1;
}

}  // namespace

QString replace_quote(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1Char('~'));
    s.replace(QLatin1Char('"'), QLatin1Char('~'));
    return s;
}

std::vector<KmlPlacemark> kmlPlacemarks(const KmlTree& tree)
{
    std::vector<KmlPlacemark> out;
    for (int n : tree.order()) {
        const KmlTree::Node& node = tree.node(n);
        if (node.kind != KmlTree::Kind::Placemark)
            continue;
        KmlPlacemark p;
        p.name = replace_quote(pathPart(node.caption));
        // An empty name element leaves the node with an empty caption, so the default is needed
        // here as well as in the reader.
        if (p.name.trimmed().isEmpty())
            p.name = QStringLiteral("placemark");
        // The climb meets the innermost folder first, hence prepend. Captions are cleaned before
        // the join: folder A|B inside Trips gives Trips|A/B, two levels and not three.
        QStringList parts;
        for (int a = node.parent; a >= 0; a = tree.node(a).parent)
            parts.prepend(pathPart(tree.node(a).caption));
        p.group = replace_quote(parts.join(QLatin1Char('|')));
        if (p.group.isEmpty())
            p.group = undefinedGroupName();
        const int description = childOfKind(tree, n, KmlTree::Kind::Description);
        if (description >= 0 && !tree.node(description).children.empty()) {
            const int text = tree.node(description).children.front();
            if (tree.node(text).kind == KmlTree::Kind::DescriptionText)
                p.description = replace_quote(tree.node(text).caption);
        }
        const int point = childOfKind(tree, n, KmlTree::Kind::Point);
        // The reader adds latitude before longitude, though KML writes them the other way round:
        // 37.6,55.7 becomes N55.7 and E37.6. Coordinates it could not read add no children, which
        // leaves positioned false.
        if (point >= 0 && tree.node(point).children.size() >= 2) {
            const KmlTree::Node& lat = tree.node(tree.node(point).children[0]);
            const KmlTree::Node& lon = tree.node(tree.node(point).children[1]);
            if (lat.kind == KmlTree::Kind::CoordValue && lon.kind == KmlTree::Kind::CoordValue
                && coordValue(lat.caption, &p.lat) && coordValue(lon.caption, &p.lon)) {
                p.positioned = true;
                p.display = lat.caption + QLatin1Char('/') + lon.caption;
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

KmlImportResult importKmlPlacemarks(QSqlDatabase db, const std::vector<KmlPlacemark>& placemarks,
                                    ProgressSink* progress)
{
    KmlImportResult r;
    // Each placemark ends as exactly one of inserted, duplicate, failed or skipped, so those four
    // add up to this count.
    r.placemarks = int(placemarks.size());
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT id FROM bookmarks WHERE %1 AND %2 AND b_lon=? AND b_lat=? LIMIT 1")
                     .arg(exactCondition(QStringLiteral("b_group")), exactCondition(QStringLiteral("b_name"))));
    int done = 0;
    for (const KmlPlacemark& p : placemarks) {
        if (progress)
            progress->progress(++done, r.placemarks);
        if (!p.positioned) {
            r.skipped << (p.group.isEmpty() ? p.name : p.group + QLatin1Char('|') + p.name);
            continue;
        }
        // Bound by position, in the order of the conditions in the SELECT: group, name, longitude,
        // latitude.
        find.addBindValue(p.group);
        find.addBindValue(p.name);
        find.addBindValue(p.lon);
        find.addBindValue(p.lat);
        if (!find.exec()) {
            ++r.failed;
            if (r.firstError.isEmpty())
                r.firstError = find.lastError().text();
            continue;
        }
        const bool present = find.next();
        // Ends the SELECT before the insert runs on the same connection.
        find.finish();
        if (present) {
            ++r.duplicates;
            continue;
        }
        BookmarkRecord row;
        row.group = p.group;
        row.name = p.name;
        row.lon = p.lon;
        row.lat = p.lat;
        row.level = kKmlLevel;
        // No description is an empty comment, never NULL.
        row.comment = p.description.isEmpty() ? QStringLiteral("") : p.description;
        row.radius = kKmlRadius;
        QString error;
        if (insertBookmarkRow(db, row, &error) < 0) {
            ++r.failed;
            if (r.firstError.isEmpty())
                r.firstError = error;
            continue;
        }
        ++r.inserted;
        r.lines << QStringLiteral("<B>\"") + p.name.toHtmlEscaped() + QStringLiteral("\"</B> : ")
                + p.description.toHtmlEscaped() + QStringLiteral(" (") + p.display + QLatin1Char(')');
    }
    return r;
}

}  // namespace corvane
