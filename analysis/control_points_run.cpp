/*
 * Gives stored positions the name of the control place that captures them. The contr column
 * carries the state of a row: 'NOP' is not handled yet, '-' is handled and near no place, anything
 * else is a name. runControlPoints() works from a job filled by controlPointsJob(): a full run
 * first resets rows to 'NOP', then the places are loaded, and each table is read, matched and
 * written in a pass of its own. Only after the last pass are the leftovers marked '-', so a run
 * that stops or fails earlier leaves its unnamed rows for the next one. The job's copy of the
 * tracked objects is updated along the way.
 */
#include "analysis/control_points_run.h"

#include "analysis/control_names_writer.h"
#include "analysis/people_map_lookup.h"
#include "data/objects.h"
#include "data/sql_names.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/numtext.h"
#include "shell/settings.h"
#include "shell/strings.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace corvane {
namespace {

// ControlNamesWriter passes names through a VARCHAR(64) column, so a longer name would not fit
// there.
constexpr int kNameLength = 64;
// Ids reset by one statement of a full recalculation: the intake writes
// between two of them.
constexpr qint64 kResetSpan = 100000;

// One row that still waits for a name. With a table per object, the run takes the object's id from
// the pass and not from idObj.
struct Candidate {
    qint64 id;
    qint32 idObj;
    double lon;
    double lat;
};

// `pass` is an index into objectIds; with the shared table there is a single pass and the index is
// not used.
QString tableOf(const ControlPointsJob& job, int pass)
{
    return job.perObjectTables ? perObjectTable(job.objectIds[pass]) : QStringLiteral("gps_coords");
}

// The positions of the window back to "NOP", a span of ids at a time.
bool resetTable(QSqlDatabase& db, const ControlPointsJob& job, const QString& table, const std::atomic_bool& stop,
                QString* error)
{
    QSqlQuery range(db);
    if (!range.exec(QStringLiteral("SELECT MIN(id), MAX(id) FROM ") + quoteIdentifier(table)) || !range.next()) {
        *error = range.lastError().text();
        return false;
    }
    // MIN over an empty table is NULL, and there is nothing to reset.
    if (range.value(0).isNull())
        return true;
    const qint64 low = range.value(0).toLongLong();
    const qint64 high = range.value(1).toLongLong();
    QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(table)
                  + QStringLiteral(" SET contr='NOP', lcontr=0 WHERE message=255 AND id BETWEEN ? AND ?");
    // The two table layouts keep their time differently, as one mtime or as a date and a time, but
    // either is compared with the same resetLimit text.
    if (job.recentDays > 0)
        sql += job.perObjectTables ? QStringLiteral(" AND mtime>=?") : QStringLiteral(" AND TIMESTAMP(`date`,`time`)>=?");
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    // With ids 1 to 250000 this runs three statements: 1 to 100000, 100001 to 200000 and 200001 to
    // 300000. A stop ends the loop between two of them and the function still returns true, so the
    // caller has to look at `stop` itself.
    for (qint64 from = low; from <= high && !stop; from += kResetSpan) {
        q.bindValue(0, from);
        // BETWEEN includes both ends; without the -1 neighbouring spans would share an id.
        q.bindValue(1, from + kResetSpan - 1);
        if (job.recentDays > 0)
            q.bindValue(2, job.resetLimit);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// The name a place gives the positions it captures, as it is stored:
// apostrophes turned into double quotes, at most kNameLength characters.
// Made once per place, not once per position.
QString storedName(const QString& name)
{
    // The second cut keeps the limit whatever length the replacement returns.
    return replace_quot(name.left(kNameLength)).left(kNameLength);
}

// Appends the bookmarks first and then the vertices of the user maps, both by id. The matcher's
// result depends on this order. A source that cannot be read is reported, and the run goes on with
// the other.
void loadCircles(QSqlDatabase& db, const ControlPointsJob& job, std::vector<CtrlCircle>& circles,
                 ControlPointsSteps& steps)
{
    // Equal numbers leave the choice to distance alone.
    quint8 bookmarkPriority = 0, userMapPriority = 0;
    // The lower number is preferred. With priority 1, a bookmark at 40 m keeps the position
    // against a map vertex at 10 m, because 2 is above 1. With priority 2 that vertex replaces the
    // bookmark, but a vertex at 60 m does not, since a later circle must also be nearer.
    if (job.priority == 1) {
        bookmarkPriority = 1;
        userMapPriority = 2;
    } else if (job.priority == 2) {
        bookmarkPriority = 2;
        userMapPriority = 1;
    }
    if (job.byBookmarks) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT b_lon, b_lat, b_name, radius FROM bookmarks WHERE b_lon<255 AND b_lat<255 "
                                  "AND b_level<255 AND (b_name NOT LIKE 'gr%')")
                   + (job.allBookmarks ? QString() : QStringLiteral(" AND checked=TRUE"))
                   + QStringLiteral(" ORDER BY id"))) {
            // Each bookmark brings its own radius. One equal to the job's radius is tested by the
            // capture box, the others by distance.
            while (q.next())
                circles.push_back({q.value(0).toDouble(), q.value(1).toDouble(), storedName(q.value(2).toString()),
                                   bookmarkPriority, q.value(3).toInt()});
        } else {
            steps.report(QStringLiteral("Контрольные точки: закладки не прочитаны: ") + q.lastError().text());
        }
    }
    if (job.byUserMaps) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT c.lon, c.lat, p.comment FROM sobj_coords c JOIN primitives p ON c.id_obj=p.id "
                                  "JOIN sobj_groups g ON p.id_group=g.id WHERE g.active=1 ORDER BY c.id"))) {
            // Every vertex becomes a circle under the name of its primitive. They carry the job's
            // radius, the one the matcher is built with, so they are tested by the capture box.
            while (q.next())
                circles.push_back({q.value(0).toDouble(), q.value(1).toDouble(), storedName(q.value(2).toString()),
                                   userMapPriority, job.radius});
        } else {
            steps.report(QStringLiteral("Контрольные точки: примитивы не прочитаны: ") + q.lastError().text());
        }
    }
}

void loadPolygons(QSqlDatabase& db, std::vector<CtrlPolygon>& polygons, ControlPointsSteps& steps)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The order matters: where polygons overlap the matcher takes the last in the list, here the
    // one with the greatest id.
    if (!q.exec(QStringLiteral("SELECT p.id, p.comment FROM primitives p JOIN sobj_groups g ON p.id_group=g.id "
                               "WHERE g.active=1 AND p.object_type=3 ORDER BY p.id"))) {
        steps.report(QStringLiteral("Контрольные точки: полигоны не прочитаны: ") + q.lastError().text());
        return;
    }
    QSqlQuery v(db);
    v.setForwardOnly(true);
    // Prepared once and executed again for each polygon with its id.
    v.prepare(QStringLiteral("SELECT lon, lat FROM sobj_coords WHERE id_obj=? ORDER BY id"));
    while (q.next()) {
        v.bindValue(0, q.value(0).toLongLong());
        if (!v.exec())
            return;
        // A primitive without coordinates still gives an entry, which the matcher skips by its
        // empty bounds.
        std::vector<std::pair<double, double>> lonLat;
        while (v.next())
            lonLat.emplace_back(v.value(0).toDouble(), v.value(1).toDouble());
        polygons.push_back(ctrlPolygon(lonLat, storedName(q.value(1).toString())));
    }
}

// The number of candidates between two progress reports. For 25000 it is 5000, so the reports come
// at candidates 1, 5001, 10001, 15001 and 20001.
int progressWidth(int total)
{
    if (total > 100000)
        return 10000;
    if (total > 10000)
        return 5000;
    if (total > 1000)
        return 1000;
    return 100;
}

}  // namespace

// Copies what the run needs out of the settings and the objects, so that runControlPoints() reads
// neither. flushAbove is not set here and keeps the job's own default.
ControlPointsJob controlPointsJob(const Settings& settings, double tzOffset, const Objects& objects, bool onlyNew,
                                  const QString& root, double now)
{
    ControlPointsJob job;
    job.onlyNew = onlyNew;
    job.radius = settings.controlRadius;
    job.priority = settings.ctrlPriority;
    job.byBookmarks = settings.ctrlByBookmarks;
    job.byUserMaps = settings.ctrlByUserMaps;
    job.allBookmarks = settings.ctrlAllBookmarks;
    job.insidePolygons = settings.ctrlInsidePolygons;
    job.exitAlarm = settings.polygonExitControl;
    job.byPeopleMap = settings.ctrlByYandexVector;
    job.root = root;
    // recentDays and resetLimit are set together, since resetTable() binds the limit whenever
    // recentDays is above zero. For now = 45000.7 and 3 days the local start is 44997.0, which is
    // then converted to stored time.
    if (settings.ctrlRecentOnly && settings.ctrlRecentDays > 0) {
        job.recentDays = settings.ctrlRecentDays;
        // The start of the local day recentDays ago, as a stored time.
        const double local = std::floor(now) - settings.ctrlRecentDays;
        job.resetLimit =
            fromDayCount(localToStored(local, tzOffset, settings.seasonalTime, now)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    job.perObjectTables = perObjectTables(settings.source());
    job.objects.reserve(objects.allObjects.size());
    // objectIds follows the order of the objects and is filled only for per-object tables, where
    // its size is the number of passes.
    for (const all_obj& o : objects.allObjects) {
        if (job.perObjectTables)
            job.objectIds << o.obj.id_obj;
        // The values go in by position, with latitude before longitude, unlike in Candidate.
        job.objects.push_back({o.obj.id_obj, o.last.contr, o.last.contrFlag, o.last.lcontr, o.last.lat, o.last.lon});
    }
    return job;
}

namespace {

// Where each tracked object sits in the copy, by id; a named candidate at
// an object's last position names the object too.
class ObjectPlaces {
public:
    // Keeps a reference and indexes into the vector, so the vector must outlive this object and
    // must not be reordered or shrunk meanwhile.
    explicit ObjectPlaces(std::vector<CtrlObjectEntry>& objects) : objects_(objects)
    {
        for (std::size_t i = 0; i < objects.size(); ++i)
            entries_[objects[i].id_obj].push_back(i);
    }

    // Updates every entry of the object whose last position is this one; an unknown id is ignored.
    // When several candidates share that position, the one handled last leaves its name.
    void name(qint32 idObj, double lon, double lat, const QString& name, double distance)
    {
        const auto found = entries_.constFind(idObj);
        if (found == entries_.constEnd())
            return;
        for (const std::size_t i : *found) {
            CtrlObjectEntry& e = objects_[i];
            // Coordinates are doubles from two sources, so they are compared with a tolerance:
            // 55.7500000 and 55.7500005 count as the same latitude, 55.7500000 and 55.7500020 do
            // not.
            if (std::fabs(e.lat - lat) < 0.000001 && std::fabs(e.lon - lon) < 0.000001) {
                e.contr = name;
                e.flag = true;
                e.distance = distance;
            }
        }
    }

private:
    std::vector<CtrlObjectEntry>& objects_;
    // A list of indexes per id, because an id may occur more than once among the objects.
    QHash<qint32, std::vector<std::size_t>> entries_;
};

// The positions of `table` not named yet, one at a time. The driver has the
// whole result with the client when the statement returns (the rows that
// arrive later are not among them, and the table is free for the names
// written meanwhile); a row's values are converted only when the pass comes
// to it, while the server works on the names before it. Where the driver
// cannot tell the number of rows, they are all converted first.
class Candidates {
public:
    explicit Candidates(QSqlDatabase& db) : q_(db) {}

    // Has to succeed before total() and next() mean anything. The query asks for no order, so
    // candidates come as the server gives them.
    bool open(const QString& table, QString* error)
    {
        q_.setForwardOnly(true);
        if (!q_.exec(QStringLiteral("SELECT id, id_obj, lon, lat FROM ") + quoteIdentifier(table)
                     + QStringLiteral(" WHERE contr='NOP' AND message=255"))) {
            *error = q_.lastError().text();
            return false;
        }
        total_ = q_.size();
        // QSqlQuery::size() is -1 when the driver does not report the number of rows. Reading them
        // all then gives the total that the progress display needs before the first match.
        if (total_ < 0) {
            buffered_ = true;
            Candidate c;
            while (fetch(c))
                read_.push_back(c);
            total_ = int(read_.size());
        }
        return true;
    }
    int total() const { return total_; }
    // The next candidate, false after the last.
    bool next(Candidate& c)
    {
        if (buffered_) {
            if (next_ == read_.size())
                return false;
            c = read_[next_++];
        } else if (!fetch(c)) {
            return false;
        }
        // The maximum and not simply the latest id, because the rows come in no promised order:
        // ids 7, 9, 8 give 9.
        lastId_ = std::max(lastId_, c.id);
        return true;
    }
    // The largest id among the candidates given so far.
    qint64 lastId() const { return lastId_; }
    // Lets the result go (before the next statements of the pass).
    void close() { q_.finish(); }

private:
    bool fetch(Candidate& c)
    {
        if (!q_.next())
            return false;
        // The braces fill Candidate by position, so the columns of the SELECT in open() must keep
        // the order of its fields.
        c = {q_.value(0).toLongLong(), qint32(q_.value(1).toLongLong()), q_.value(2).toDouble(), q_.value(3).toDouble()};
        return true;
    }

    QSqlQuery q_;
    int total_ = 0;
    bool buffered_ = false;
    std::vector<Candidate> read_;
    std::size_t next_ = 0;
    qint64 lastId_ = 0;
};

// The objects with positions up to lastId that no control point named.
bool uncontrolledObjects(QSqlDatabase& db, const ControlPointsJob& job, const QString& table, qint64 lastId,
                         qint32 passObject, QVector<qint32>& ids, QString* error)
{
    // Looks for rows still at 'NOP', so it must run after the names of the pass are flushed and
    // before markUnnamed() turns the rest into '-'.
    QSqlQuery q(db);
    // The table belongs to one object, so a single row is enough to know that the object has an
    // unnamed position; its id then comes from passObject.
    if (job.perObjectTables) {
        q.prepare(QStringLiteral("SELECT id FROM ") + quoteIdentifier(table)
                  + QStringLiteral(" WHERE contr='NOP' AND message=255 AND id<=? LIMIT 1"));
    } else {
        q.prepare(QStringLiteral("SELECT DISTINCT id_obj FROM gps_coords WHERE contr='NOP' AND message=255 AND id<=?"));
    }
    // Rows that arrived after the candidates were read may have larger ids and have not been
    // matched, so they are kept out.
    q.bindValue(0, lastId);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        ids << (job.perObjectTables ? passObject : qint32(q.value(0).toLongLong()));
    return true;
}

// The name a candidate takes: its control point's, else (when asked for)
// the people's map's at its place.
struct ControlName {
    QString name;
    double distance = 0;
};

// A control place goes before the people's map, which is asked only when the matcher finds
// nothing. An empty result leaves the row at 'NOP' until markUnnamed().
std::optional<ControlName> controlName(const ControlMatcher& matcher, PeopleMapLookup& people,
                                       const ControlPointsJob& job, const Candidate& c, ControlPointsSteps& steps)
{
    if (const CtrlMatch m = matcher.match(c.lon, c.lat))
        return ControlName{*m.name, m.distance};  // stored names already
    if (!job.byPeopleMap)
        return std::nullopt;
    QString bad;
    const std::optional<QString> found = people.find(c.lon, c.lat, &bad);
    // A message from the lookup is reported but does not end the run; whether there is a name
    // depends on `found` alone.
    if (!bad.isEmpty())
        steps.report(QStringLiteral("Контрольные точки: ") + bad);
    if (!found)
        return std::nullopt;
    // This name has not been through storedName(), so it is fitted to the column here. It gets
    // distance 1, as a polygon match does.
    return ControlName{replace_quot(*found).left(kNameLength), 1.0};
}

// The candidates that stayed unnamed are marked "-".
void markUnnamed(QSqlDatabase& db, const ControlPointsJob& job, const std::vector<qint64>& lastIds,
                 ControlPointsSteps& steps)
{
    // A last id of 0 means that the pass had no candidates. Elsewhere the id limits the update:
    // with a last id of 500, a row 501 that came in during the run keeps 'NOP' and is matched next
    // time. A failed update is reported and the other tables are still marked.
    for (int k = 0; k < int(lastIds.size()); ++k) {
        if (lastIds[std::size_t(k)] == 0)
            continue;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE ") + quoteIdentifier(tableOf(job, k))
                  + QStringLiteral(" SET contr='-', lcontr=0 WHERE contr='NOP' AND message=255 AND id<=?"));
        q.bindValue(0, lastIds[std::size_t(k)]);
        if (!q.exec())
            steps.report(QStringLiteral("Контрольные точки: ") + tableOf(job, k) + QStringLiteral(": ") + q.lastError().text());
    }
}

}  // namespace

// Returns early on a stop or a failure; `completed` is set only once every pass has been written
// and the leftovers have been marked. job.objects is changed in place.
ControlPointsOutcome runControlPoints(QSqlDatabase db, ControlPointsJob& job, ControlPointsSteps& steps,
                                      const std::atomic_bool& stop)
{
    ControlPointsOutcome out;
    const int passes = job.perObjectTables ? int(job.objectIds.size()) : 1;
    steps.showProgress(0, 0, job.perObjectTables ? QStringLiteral("***") : QString());
    // Reports the error, clears the progress and hands back the outcome gathered so far, so that
    // callers can return it directly.
    const auto fail = [&](const QString& what, const QString& error) {
        steps.report(QStringLiteral("Контрольные точки: ") + what + QStringLiteral(": ") + error);
        steps.clearProgress();
        return out;
    };

    // With onlyNew the names given earlier stay, and just the rows still at 'NOP' are candidates.
    if (!job.onlyNew) {
        for (int k = 0; k < passes; ++k) {
            QString error;
            if (!resetTable(db, job, tableOf(job, k), stop, &error))
                return fail(QStringLiteral("сброс таблицы ") + tableOf(job, k), error);
            // resetTable() also returns true when it was cut short by a stop.
            if (stop) {
                steps.clearProgress();
                return out;
            }
        }
    }
    // With both sources off nothing is matched, not even against the people's map, and the rows
    // stay at 'NOP'.
    if (!job.byBookmarks && !job.byUserMaps) {
        steps.clearProgress();
        return out;
    }
    std::vector<CtrlCircle> circles;
    loadCircles(db, job, circles, steps);
    std::vector<CtrlPolygon> polygons;
    // The polygons are part of the user maps, so they count only when those are used as well.
    const bool usePolygons = job.byUserMaps && job.insidePolygons;
    if (usePolygons)
        loadPolygons(db, polygons, steps);

    ObjectPlaces places(job.objects);

    PeopleMapLookup people(job.root);
    // The server's work on a batch of names overlaps the matching of the next.
    ControlNamesWriter writer(db, tableOf(job, 0), job.flushAbove, ControlNamesWriter::Where::Background);
    // One slot for each pass; 0 stays where a table had no candidates.
    std::vector<qint64> lastIds(std::size_t(passes), 0);
    for (int k = 0; k < passes; ++k) {
        const QString table = tableOf(job, k);
        const QString label = job.perObjectTables ? QString::number(job.objectIds[k]) : QString();
        steps.showProgress(0, 0, label);
        QString error;
        Candidates rows(db);
        if (!rows.open(table, &error))
            return fail(table, error);
        const int total = rows.total();
        out.candidates += total;
        Candidate c;
        // The first candidate is fetched ahead of the loop because the capture box is built around
        // it; that is why the loop below tests at its end.
        if (total == 0 || !rows.next(c))
            continue;
        steps.showProgress(0, total, label);
        // The box's width in degrees depends on latitude, so it is made anew for each pass from
        // that pass's first candidate and then serves all of its candidates. The matcher's grid is
        // laid out from the box and is rebuilt with it.
        const CaptureBox box = captureBox(c.lon, c.lat, job.radius);
        const ControlMatcher matcher(circles, polygons, job.radius, box, usePolygons);
        const int width = progressWidth(total);
        // Rows already pending would go to the new table; the flush that ends each pass has
        // emptied the writer by now.
        writer.setTable(table);
        const qint32 passObject = job.perObjectTables ? job.objectIds[k] : 0;
        int j = 0;
        do {
            if (j % width == 0)
                steps.showProgress(j + 1, total, label);
            const qint32 idObj = job.perObjectTables ? passObject : c.idObj;
            if (const std::optional<ControlName> m = controlName(matcher, people, job, c, steps)) {
                // May wait when the background already has two batches queued.
                writer.add(c.id, m->name, m->distance);
                places.name(idObj, c.lon, c.lat, m->name, m->distance);
                ++out.named;
            }
            // Rows not yet handed over are forgotten and keep 'NOP'. Batches already with the
            // background are still written, and the writer's destructor waits for them.
            if (stop) {
                writer.drop();
                steps.clearProgress();
                out.batches = writer.batches();
                return out;
            }
            ++j;
        } while (rows.next(c));
        lastIds[std::size_t(k)] = rows.lastId();
        // The result is released before the further statements on this connection; the last id has
        // been taken already.
        rows.close();
        people.release();
        // Names not written: the run stops before the closing "-" that
        // would mark their rows as near no place; they keep "NOP" for the
        // next run.
        if (!writer.flush())
            return fail(QStringLiteral("названия не записаны"), writer.lastError());
        steps.showProgress(total, total, label);
        // The flush above has succeeded, so a row still at 'NOP' up to the last id is one that got
        // no name.
        if (job.exitAlarm) {
            QVector<qint32> ids;
            if (!uncontrolledObjects(db, job, table, lastIds[std::size_t(k)], passObject, ids, &error))
                return fail(QStringLiteral("неконтрольные точки"), error);
            if (!ids.isEmpty())
                steps.uncontrolled(ids);
        }
    }
    out.batches = writer.batches();
    // Comes after the loop because uncontrolledObjects() recognises unnamed positions by the 'NOP'
    // that this replaces.
    markUnnamed(db, job, lastIds, steps);
    steps.clearProgress();
    out.completed = true;
    return out;
}

// 0 of 0 gives the text for a pass being prepared and equal non-zero numbers the closing one; 5001
// of 25000 reads "5001/25000". With a single candidate the first report is already 1 of 1 and
// gives the closing text.
QString controlProgressText(int current, int total, const QString& label, bool perObject)
{
    QString counter;
    if (current == 0 && total == 0)
        counter = restr(1317);
    else if (current == total && total > 0)
        counter = restr(1318);
    else
        counter = QString::number(current) + QLatin1Char('/') + QString::number(total);
    // The label is shown only for per-object tables, where it tells the passes apart.
    const QString prefix =
        perObject ? restr(1537) + QStringLiteral(" (") + label + QStringLiteral(") ") : restr(1319);
    return prefix + counter;
}

}  // namespace corvane
