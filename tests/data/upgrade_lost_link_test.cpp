// upgrade_base losing its link in the middle of a statement: a change that
// information_schema shows is looked for on a new connection and made there
// when missing; one it cannot show, or a second loss, is logged as unknown
// and nothing more of the upgrade is sent.
#include "data/schema.h"
#include "data/schema_names.h"
#include "data/schema_upgrade.h"
#include "data/sql_runner.h"
#include "shell/settings.h"
#include "tests/data/data_test_support.h"
#include "tests/data/held_statement.h"
#include "tests/data/upgrade_fixture.h"
#include "tests/support/private_server_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

class UpgradeLostLinkTest : public UpgradeFixture {};

TEST_F(UpgradeLostLinkTest, AChangeIsLookedForAndMadeOrTheUpgradeStopsWithItsOutcomeUnknown)
{
    struct Case {
        const char* name;
        int marker;             // the schema version before
        QStringList prepare;    // run on a created database first
        const char* table;      // locked, so its statements wait to be killed
        const char* statement;  // LIKE pattern of the statements killed
        int kills;
        QList<int> unknown;     // statements reported of unknown outcome
        QStringList present;    // "table.column" or "table.index" afterwards
        QStringList absent;
    } const cases[] = {
        {"a column not added is added on a new connection", 49,
         {"ALTER TABLE gps_objects DROP imeis"}, "gps_objects", "ALTER TABLE gps_objects ADD imeis%", 1, {},
         {"gps_objects.imeis"}, {}},
        {"an index not added is added on a new connection", 49,
         {"ALTER TABLE gps_coords DROP INDEX date_time"}, "gps_coords", "ALTER TABLE `gps_coords` ADD INDEX%", 1, {},
         {"gps_coords.date_time"}, {}},
        // The second try loses its link as well: the index after it is not
        // sent.
        {"a column whose second try is lost too", 49,
         {"ALTER TABLE gps_objects DROP imeis", "ALTER TABLE gps_coords DROP INDEX date_time"}, "gps_objects",
         "ALTER TABLE gps_objects ADD imeis%", 2, {88}, {}, {"gps_objects.imeis", "gps_coords.date_time"}},
        // The engine of a table is not looked at: unknown at once, and
        // statement 8 of the same step never comes.
        {"a change the schema does not show", 0, {"ALTER TABLE gps_objects DROP gos_number"}, "bookmarks",
         "ALTER TABLE bookmarks ENGINE%", 1, {1}, {}, {"gps_objects.gos_number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& table : column(db(), "SHOW TABLES"))
            execOk(db(), "DROP TABLE " + table);
        QSqlDatabase connection = db();
        ASSERT_TRUE(createSchema(connection).ok());
        for (const QString& sql : c.prepare)
            execOk(db(), sql);
        settings.schemaVersion = c.marker;
        savedMarkers.clear();
        QStringList logged;
        UpgradeReport report;
        QStringList killed;
        {
            HeldStatementKiller holder(paramsFor(socketPath(), dbName()),
                                       QStringLiteral("LOCK TABLES %1 READ").arg(QLatin1String(c.table)),
                                       {QString::fromLatin1(c.statement)}, c.kills);
            ASSERT_TRUE(holder.locked());
            SchemaUpgrade upgrade(runner, settings, hooks, [&logged](const QString& line, bool) { logged << line; });
            upgrade.upgrade_base();
            report = upgrade.report();
            holder.release();
            killed = holder.killed();
        }
        EXPECT_EQ(killed.size(), c.kills) << killed.join('\n').toStdString();
        EXPECT_EQ(report.unknown, c.unknown);
        EXPECT_EQ(report.outcomeUnknown, !c.unknown.isEmpty());
        if (c.unknown.isEmpty()) {
            EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
            EXPECT_EQ(settings.schemaVersion, 49);
        } else {
            // One line, naming the table; the marker and the settings stay
            // as they were, so the step runs again at the next start.
            ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
            EXPECT_TRUE(logged[0].contains(QString::fromUtf8("неизвестно"))) << logged[0].toStdString();
            EXPECT_TRUE(logged[0].contains(QLatin1String(c.table))) << logged[0].toStdString();
            EXPECT_EQ(settings.schemaVersion, c.marker);
            EXPECT_TRUE(savedMarkers.isEmpty());
        }
        SchemaNames names;
        ASSERT_TRUE(readSchemaNames(connection, &names));
        for (const QString& name : c.present)
            EXPECT_TRUE(names.columns.contains(name) || names.indexes.contains(name)) << name.toStdString();
        for (const QString& name : c.absent)
            EXPECT_FALSE(names.columns.contains(name) || names.indexes.contains(name)) << name.toStdString();
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
