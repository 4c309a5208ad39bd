/*
 * Writes a parsed map into the tables group by group. For each group importKvq picks or makes the
 * target row, loads the comments already in it, settles clashing comments by the modes, and queues
 * the primitives, which go in by batches of up to 500. The helpers report failure by throwing
 * Failed, which importKvq turns into the report. startCards comes before it and finishCards after
 * it, and both talk to the window.
 */
#include "geo/kvq_import.h"

#include "data/bound_statement.h"
#include "geo/cards_import_window.h"
#include "geo/primitive_groups.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace corvane {
namespace {

struct Failed {
    QString error;
};

QSqlQuery bound(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (const BoundResult r = execBound(q, sql, values); !r.ok)
        throw Failed{r.error};
    return q;
}

// Vertices go first: a failure between the two statements leaves a primitive without vertices
// rather than vertices whose id_obj names no primitive.
void deletePrimitive(QSqlDatabase db, qint64 id)
{
    bound(db, QStringLiteral("DELETE FROM sobj_coords WHERE id_obj=?"), {id});
    bound(db, QStringLiteral("DELETE FROM primitives WHERE id=?"), {id});
}

// Rows a multi-row INSERT carries.
constexpr size_t kBatchRows = 500;

// The "(?, ?, ...)" list of `rows` rows of `columns` values each.
QString placeholders(size_t rows, int columns)
{
    QString row = QStringLiteral("(?");
    for (int c = 1; c < columns; ++c)
        row += QStringLiteral(", ?");
    row += QLatin1Char(')');
    QString all;
    all.reserve(qsizetype(rows) * (row.size() + 2));
    for (size_t i = 0; i < rows; ++i) {
        if (i > 0)
            all += QStringLiteral(", ");
        all += row;
    }
    return all;
}

// Inserts the primitives in file order with their vertices after them, a
// multi-row INSERT per 500 primitives and per 500 vertices, and returns
// their new ids. The table is MyISAM: one INSERT's rows take consecutive
// ids (a step of auto_increment_increment) from the first, which the
// statement reports; rows, ids and their order are those that one INSERT
// per primitive and its vertex batches would make.
std::vector<qint64> insertPrimitives(QSqlDatabase db, const std::vector<std::pair<qint64, const Primitive*>>& rows,
                                     qint64 idStep)
{
    std::vector<qint64> ids;
    ids.reserve(rows.size());
    for (size_t start = 0; start < rows.size(); start += kBatchRows) {
        const size_t n = std::min(kBatchRows, rows.size() - start);
        QVariantList values;
        values.reserve(qsizetype(n) * 18);
        for (size_t i = start; i < start + n; ++i) {
            const Primitive& p = *rows[i].second;
            values << p.comment << p.contour.r << p.contour.g << p.contour.b << p.contour.a << p.fill.r << p.fill.g
                   << p.fill.b << p.fill.a << p.contour_width << p.contour_dash << p.paint_hatch << p.m1 << p.m2
                   << p.object_type << p.font_size << p.code << rows[i].first;
        }
        QSqlQuery q(db);
        const BoundResult r = execBound(
            q,
            QStringLiteral("INSERT INTO primitives (comment, ccolr, ccolg, ccolb, ccola, pcolr, pcolg, pcolb, pcola, "
                           "contour_width, contour_dash, paint_hatch, m1, m2, object_type, font_size, code, id_group) "
                           "VALUES ")
                + placeholders(n, 18),
            values);
        if (!r.ok)
            throw Failed{r.error};
        // The ids below are computed, not read back, so they hold only if a first id was reported
        // and every row went in.
        if (r.insertId <= 0 || r.affected != int(n))
            throw Failed{QStringLiteral("примитивы не получили номеров")};
        // With a first id of 100 and a step of 2, three rows get 100, 102 and 104.
        for (size_t i = 0; i < n; ++i)
            ids.push_back(r.insertId + qint64(i) * idStep);
    }
    QVariantList values;
    size_t pending = 0;
    // Batches fill across primitives: 1200 vertices make statements of 500, 500 and 200 rows,
    // whichever primitives they belong to. ids[i] pairs with rows[i], so the primitives have to be
    // inserted before this.
    const auto flush = [&] {
        if (pending == 0)
            return;
        bound(db, QStringLiteral("INSERT INTO sobj_coords (id_obj, lon, lat) VALUES ") + placeholders(pending, 3),
              values);
        values.clear();
        pending = 0;
    };
    for (size_t i = 0; i < rows.size(); ++i)
        for (const LonLatPoint& v : rows[i].second->vertices) {
            values << ids[i] << v.lon << v.lat;
            if (++pending == kBatchRows)
                flush();
        }
    flush();
    return ids;
}

}  // namespace

// The search ends because the list is finite: with North and North1 taken, North gives North2. A
// base that already ends in a digit gets another one behind it, so North1 gives North11 when that
// is free.
QString numberedName(const QString& base, const QStringList& taken)
{
    const QSet<QString> set(taken.begin(), taken.end());
    for (qint64 k = 1;; ++k) {
        const QString name = base + QString::number(k);
        if (!set.contains(name))
            return name;
    }
}

ImportReport importKvq(QSqlDatabase db, const KvqMap& map, ImportModes modes, ImportProgress* progress)
{
    ImportReport r;
    try {
        qint64 idStep = 1;
        {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT @@session.auto_increment_increment")) || !q.next())
                throw Failed{q.lastError().text()};
            // The step is a session setting, so it is read on the connection that does the
            // inserts. Anything below 1 is raised to 1, as a step of 0 would give all rows of a
            // batch the same id.
            idStep = std::max<qint64>(1, q.value(0).toLongLong());
        }
        const int groupCount = int(map.groups.size());
        for (int gi = 0; gi < groupCount; ++gi) {
            const KvqGroup& g = map.groups[size_t(gi)];
            if (progress)
                progress->groupStarted(g.name, gi, groupCount);
            // Every group's id and name, read once for this group.
            std::vector<PrimitiveGroupRow> groups;
            // The read is repeated for every group so that groups made earlier in this import
            // count too: a name that comes twice in the file is found in the table the second
            // time.
            QString error;
            if (!readGroups(db, groups, &error))
                throw Failed{error};
            std::vector<qint64> same;
            QStringList names;
            for (const PrimitiveGroupRow& row : groups) {
                names << row.name;
                if (row.name == g.name)
                    same.push_back(row.id);
            }
            qint64 target = 0;
            if (same.empty()) {
                if (!addGroup(db, g.name, &target, &error))
                    throw Failed{error};
            } else if (modes.group == 1) {
                // Every group of that name goes, not only the first, and one newly added group
                // takes their place. Each is cleared before its own row is deleted.
                for (qint64 id : same) {
                    if (!clearGroup(db, id, &error))
                        throw Failed{error};
                    bound(db, QStringLiteral("DELETE FROM sobj_groups WHERE id=?"), {id});
                }
                if (!addGroup(db, g.name, &target, &error))
                    throw Failed{error};
            } else if (modes.group == 3) {
                if (!addGroup(db, numberedName(g.name, names), &target, &error))
                    throw Failed{error};
            } else {
                // Mode 2, and any value other than 1 and 3: the first group of the name in the
                // order readGroups gave, when several share it.
                target = same.front();
            }
            ++r.groups;

            // The comments of the target group with their ids, read once.
            QHash<QString, QList<qint64>> comments;
            {
                QSqlQuery q = bound(db, QStringLiteral("SELECT id, comment FROM primitives WHERE id_group=? ORDER BY id"),
                                    {target});
                while (q.next())
                    comments[q.value(1).toString()].append(q.value(0).toLongLong());
            }
            // The primitives wait to go in together; their comments are
            // taken at once (id 0 until they are in).
            std::deque<Primitive> renamed;  // stable addresses
            std::vector<std::pair<qint64, const Primitive*>> waiting;
            const auto insertWaiting = [&] {
                if (waiting.empty())
                    return;
                const std::vector<qint64> ids = insertPrimitives(db, waiting, idStep);
                for (size_t i = 0; i < waiting.size(); ++i) {
                    const Primitive& p = *waiting[i].second;
                    // The list holds exactly one 0 here: a comment already present is removed or
                    // renamed before a new 0 is appended, so the find succeeds and each id lands
                    // on its own primitive. The real id is needed if a later primitive of the file
                    // replaces this one.
                    QList<qint64>& list = comments[p.comment];
                    *std::find(list.begin(), list.end(), 0) = ids[i];
                    ++r.primitives;
                    r.vertices += int(p.vertices.size());
                }
                waiting.clear();
            };
            const int primCount = int(g.primitives.size());
            for (int pi = 0; pi < primCount; ++pi) {
                const Primitive* p = &g.primitives[size_t(pi)];
                if (progress)
                    progress->primitiveStarted(p->comment, pi, primCount);
                if (comments.contains(p->comment)) {
                    if (modes.primitive == 1) {
                        // Those of the comment still waiting go in first, so
                        // that they are removed as one by one would have.
                        insertWaiting();
                        // A comment repeated within the file replaces its earlier copy as well, so
                        // the last one remains.
                        for (qint64 id : comments.value(p->comment))
                            deletePrimitive(db, id);
                        comments.remove(p->comment);
                    } else {
                        renamed.push_back(*p);
                        // The primitive is copied because the map is const. keys() includes
                        // comments still waiting, so equal ones in the file get different numbers:
                        // with pole in the table, the next two become pole1 and pole2.
                        renamed.back().comment = numberedName(p->comment, comments.keys());
                        p = &renamed.back();
                    }
                }
                comments[p->comment].append(0);
                waiting.emplace_back(target, p);
                // In as the progress goes, a statement's worth at a time.
                if (waiting.size() == kBatchRows)
                    insertWaiting();
            }
            insertWaiting();
        }
        for (const char* table : {"sobj_groups", "sobj_coords", "primitives"}) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("ANALYZE TABLE ") + QLatin1String(table)))
                throw Failed{q.lastError().text()};
        }
    } catch (const Failed& f) {
        // The counts reached so far stay in the report for the caller's message; nothing here
        // takes written rows back.
        r.ok = false;
        r.error = f.error;
    }
    return r;
}

// The outputs are reset first so that nothing of an earlier import remains in them. After true the
// progress is showing, so the caller has to go on to finishCards, which hides it.
bool startCards(const QString& path, CardsImportWindow& window, KvqMap& map, ImportModes& modes,
                ImportReport& refused)
{
    refused = ImportReport{};
    map = KvqMap{};
    modes = ImportModes{};
    QString error;
    if (!readKvqFile(path, map, &error)) {
        refused.ok = false;
        refused.error = error;
        window.warn(QStringLiteral("Файл карт %1 не прочитан: %2").arg(path, error));
        return false;
    }
    if (!window.askModes(modes)) {
        refused.ok = false;
        return false;
    }
    window.showProgress(true);
    return true;
}

void finishCards(const QString& path, const ImportReport& written, CardsImportWindow& window)
{
    window.showProgress(false);
    // Done after a failure too, since some groups or primitives may already be in the tables.
    window.refreshList();
    if (!written.ok) {
        window.warn(QStringLiteral("Импорт карт из %1 прерван: %2. Записано групп: %3, примитивов: %4, вершин: %5.")
                        .arg(path, written.error)
                        .arg(written.groups)
                        .arg(written.primitives)
                        .arg(written.vertices));
        return;
    }
    window.completed();
}

}  // namespace corvane
