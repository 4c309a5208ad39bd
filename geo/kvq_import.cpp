#include "geo/kvq_import.h"

#include "data/bound_statement.h"
#include "geo/primitive_groups.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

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

void deletePrimitive(QSqlDatabase db, qint64 id)
{
    bound(db, QStringLiteral("DELETE FROM sobj_coords WHERE id_obj=?"), {id});
    bound(db, QStringLiteral("DELETE FROM primitives WHERE id=?"), {id});
}

}  // namespace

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
        const int groupCount = int(map.groups.size());
        for (int gi = 0; gi < groupCount; ++gi) {
            const KvqGroup& g = map.groups[size_t(gi)];
            if (progress)
                progress->groupStarted(g.name, gi, groupCount);
            // Every group's id and name, read once for this group.
            std::vector<PrimitiveGroupRow> groups;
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
            const int primCount = int(g.primitives.size());
            for (int pi = 0; pi < primCount; ++pi) {
                Primitive p = g.primitives[size_t(pi)];
                if (progress)
                    progress->primitiveStarted(p.comment, pi, primCount);
                if (comments.contains(p.comment)) {
                    if (modes.primitive == 1) {
                        for (qint64 id : comments.value(p.comment))
                            deletePrimitive(db, id);
                        comments.remove(p.comment);
                    } else {
                        const QStringList taken = comments.keys();
                        p.comment = numberedName(p.comment, taken);
                    }
                }
                qint64 id = 0;
                if (!insertPrimitive(db, target, p, &id, &error))
                    throw Failed{error};
                comments[p.comment].append(id);
                ++r.primitives;
                r.vertices += int(p.vertices.size());
            }
        }
        for (const char* table : {"sobj_groups", "sobj_coords", "primitives"}) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("ANALYZE TABLE ") + QLatin1String(table)))
                throw Failed{q.lastError().text()};
        }
    } catch (const Failed& f) {
        r.ok = false;
        r.error = f.error;
    }
    return r;
}

}  // namespace corvane
