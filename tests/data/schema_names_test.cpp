// Which upgrade statements find their change there already: only plain
// added columns and created tables that the schema shows count; anything
// else runs.
#include "data/schema_names.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

SchemaNames sample()
{
    SchemaNames n;
    n.tables = {QStringLiteral("gps_objects"), QStringLiteral("gps_coords"), QStringLiteral("s_plan")};
    for (const char* c : {"gps_objects.imei", "gps_objects.hard", "gps_objects.prtm1", "gps_objects.prkm1",
                          "gps_objects.prtm2", "gps_coords.system", "gps_coords.angle", "gps_objects.index"})
        n.columns.insert(QString::fromLatin1(c));
    return n;
}

TEST(SchemaNames, OnlyAChangeWhollyThereCounts)
{
    const SchemaNames names = sample();
    const struct {
        const char* sql;
        bool there;
    } cases[] = {
        {"ALTER TABLE gps_objects ADD imei VARCHAR(16) NULL;", true},
        {"alter table `gps_objects` add column `HARD` BLOB NULL COMMENT \"Настройки, прибора (1)\";", true},
        {"ALTER TABLE gps_coords ADD `system` BIGINT NULL DEFAULT 0 COMMENT \"Система\" AFTER lcontr;", true},
        {"ALTER TABLE gps_coords ADD angle DECIMAL(10,2) NULL DEFAULT -1 AFTER `system`;", true},
        // One of several columns missing: the statement runs (and fails as before).
        {"ALTER TABLE gps_objects ADD prtm1 DATETIME NULL, ADD prkm1 DOUBLE NULL DEFAULT 0, ADD prtm2 DATETIME "
         "NULL, ADD prkm2 DOUBLE NULL DEFAULT 0;",
         false},
        {"ALTER TABLE gps_objects ADD client VARCHAR(200) NULL;", false},
        {"ALTER TABLE races ADD fuel1 FLOAT NULL;", false},  // no such table: runs and fails as before
        // Not a plain added column.
        {"ALTER TABLE gps_objects ADD INDEX imei (imei)", false},
        {"ALTER TABLE gps_objects ADD index INT", false},
        {"ALTER TABLE gps_objects ADD `index` INT", true},
        {"ALTER TABLE gps_objects ADD imei VARCHAR(16), DROP hard", false},
        {"ALTER TABLE gps_objects CHANGE imei imei VARCHAR(16) NULL", false},
        {"ALTER TABLE gps_objects DROP imei", false},
        {"ALTER TABLE gps_objects ADD imei VARCHAR(16) COMMENT \"open", false},
        {"CREATE TABLE IF NOT EXISTS s_plan (id int(20) NOT NULL AUTO_INCREMENT, PRIMARY KEY (id))", true},
        {"CREATE TABLE s_plan(id int)", true},
        {"CREATE TABLE schedule_inter (id bigint(20))", false},
        {"CREATE TABLE s_plan_copy LIKE s_plan", false},
        {"GRANT ALL PRIVILEGES ON *.* TO root@\"%\" IDENTIFIED BY \"x\";", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changeIsThere(QString::fromUtf8(c.sql), names), c.there) << c.sql;
}

}  // namespace
}  // namespace corvane::test
