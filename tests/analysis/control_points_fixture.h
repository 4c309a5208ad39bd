/*
 * Puts places and message rows into the schema fixture's database, runs the control-point
 * calculation over them in the calling thread and reads the stored names back. A test first calls
 * bookmark(), primitive() and position(), then shapes a job from job(), passes it to run() and
 * checks the rows with contr(). What the run reports on its way is gathered in `steps`, and the
 * distance beside the last name read is left in `lastDistance`. Both outlive a single run, so a
 * test that runs twice has to allow for what the first run left.
 */
#pragma once
// Control-point runs over a real database: bookmarks, primitives and
// message rows made by the test, the run's main-thread steps recorded.
#include "analysis/control_points_run.h"
#include "tests/support/schema_fixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <functional>

namespace corvane::test {

// On a sphere of radius 6371000 m one degree of latitude is about 111195 m, so 30 m is about
// 0.00027 degrees. It does not serve for longitude, where a degree shrinks with the cosine of the
// latitude.
constexpr double kMetresPerDegreeLat = 6371000.0 * M_PI / 180.0;

// The lists only grow: assign a fresh RecordedSteps before a run whose reports are to be counted
// alone. That drops `onProgress` too.
struct RecordedSteps : ControlPointsSteps {
    QStringList progress;
    QVector<qint32> uncontrolledIds;
    QStringList reports;
    int cleared = 0;
    std::function<void(int current, int total)> onProgress;
    void showProgress(int current, int total, const QString& label) override
    {
        // Recorded before the hook is called. An empty label still leaves the space after the
        // numbers, so the expected text is "0/0 " and not "0/0".
        progress << QStringLiteral("%1/%2 %3").arg(current).arg(total).arg(label);
        if (onProgress)
            onProgress(current, total);
    }
    void clearProgress() override { ++cleared; }
    // Appends, so the ids of several calls end up in one list in the order of the calls.
    void uncontrolled(const QVector<qint32>& ids) override { uncontrolledIds << ids; }
    void report(const QString& line) override { reports << line; }
};

class ControlPointsDb : public SchemaDatabaseTest {
protected:
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        // A fatal assertion leaves only this helper; the calling test goes on unless it checks
        // HasFatalFailure().
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    void bookmark(const QString& name, double lon, double lat, int radius = 100, bool checked = false, int level = 2)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, checked, radius) "
                                 "VALUES ('g', ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(name);
        q.addBindValue(lon);
        q.addBindValue(lat);
        q.addBindValue(level);
        q.addBindValue(checked);
        q.addBindValue(radius);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // A primitive of group `group` (made active or not) with its vertices.
    void primitive(const QString& name, int type, int group, bool active,
                   const std::vector<std::pair<double, double>>& vertices)
    {
        // REPLACE, since several primitives of one test share a group id; the last `active` given
        // holds for them all.
        QSqlQuery g(db());
        g.prepare(QStringLiteral("REPLACE INTO sobj_groups (id, name, active) VALUES (?, 'group', ?)"));
        g.addBindValue(group);
        g.addBindValue(active ? 1 : 0);
        ASSERT_TRUE(g.exec()) << g.lastError().text().toStdString();
        QSqlQuery p(db());
        p.prepare(QStringLiteral("INSERT INTO primitives (comment, object_type, id_group) VALUES (?, ?, ?)"));
        p.addBindValue(name);
        p.addBindValue(type);
        p.addBindValue(group);
        ASSERT_TRUE(p.exec()) << p.lastError().text().toStdString();
        const qint64 id = p.lastInsertId().toLongLong();
        for (const auto& [lon, lat] : vertices) {
            QSqlQuery v(db());
            v.prepare(QStringLiteral("INSERT INTO sobj_coords (id_obj, lon, lat) VALUES (?, ?, ?)"));
            v.addBindValue(id);
            v.addBindValue(lon);
            v.addBindValue(lat);
            ASSERT_TRUE(v.exec()) << v.lastError().text().toStdString();
        }
    }
    // A message row of gps_coords (or of `table`); returns its id.
    qint64 position(qint32 idObj, double lon, double lat, int message = 255, const QString& contr = QStringLiteral("NOP"),
                    const QString& when = QStringLiteral("2026-12-13 10:00:00"), const QString& table = QString())
    {
        QSqlQuery q(db());
        // gps_coords keeps date and time in two columns, so `when` is bound twice; the other
        // tables have a single `mtime`.
        if (table.isEmpty()) {
            q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, `date`, `time`, lat, lon, message, contr) "
                                     "VALUES (?, DATE(?), TIME(?), ?, ?, ?, ?)"));
            q.addBindValue(idObj);
            q.addBindValue(when);
            q.addBindValue(when);
        } else {
            q.prepare(QStringLiteral("INSERT INTO ") + table
                      + QStringLiteral(" (id_obj, mtime, lat, lon, message, contr) VALUES (?, ?, ?, ?, ?, ?)"));
            q.addBindValue(idObj);
            q.addBindValue(when);
        }
        // Both statements must end in lat, lon, message, contr, because these four values are
        // bound for either.
        q.addBindValue(lat);
        q.addBindValue(lon);
        q.addBindValue(message);
        q.addBindValue(contr);
        // EXPECT, as ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }
    QString contr(qint64 id, const QString& table = QStringLiteral("gps_coords"))
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT contr, lcontr FROM ") + table + QStringLiteral(" WHERE id=?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return QStringLiteral("<none>");
        // Changed only when the row is found. A NULL name comes back as a null QString, which
        // compares equal to an empty one.
        lastDistance = q.value(1).toDouble();
        return q.value(0).toString();
    }
    ControlPointsJob job() const
    {
        ControlPointsJob j;
        j.root = QStringLiteral("/nonexistent/");
        return j;
    }
    // The job is taken by reference because the run writes names and flags back into its objects.
    // `stop` stays false here, so a run that does not complete ended by itself.
    ControlPointsOutcome run(ControlPointsJob& j)
    {
        std::atomic_bool stop{false};
        return runControlPoints(db(), j, steps, stop);
    }

    RecordedSteps steps;
    double lastDistance = 0;
};

}  // namespace corvane::test
