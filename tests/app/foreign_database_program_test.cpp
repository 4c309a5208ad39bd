// The whole program pointed at another application's database on its
// server: start-up, the table repair and the optimisation leave every table
// of it as it was and add none; the user is told and may name another
// database, which the program then creates and starts on.
#include "app/program.h"
#include "app/program_bases.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "shell/settings_store.h"
#include "shell/startup_sequence.h"
#include "tests/app/wired_run.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <map>

namespace corvane {
namespace CORVANE_TU {

class ForeignDatabaseProgram : public test::ProgramDatabaseTest {
protected:
    ForeignDatabaseProgram() : ProgramDatabaseTest(QStringLiteral("shop")) {}

    void TearDown() override
    {
        if (server && !otherName.isEmpty())
            test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(otherName));
        ProgramDatabaseTest::TearDown();
    }

    // The shop's database: its own settings table "params" (with columns id
    // and data, as the program's has), a goods table with a hole left by a
    // deleted row, and an auto-increment counter ahead of its rows.
    void makeShop()
    {
        ASSERT_TRUE(test::execOnServer(QStringLiteral("CREATE DATABASE ") + quoteIdentifier(dbName)
                                       + QStringLiteral(" DEFAULT CHARACTER SET cp1251")));
        for (const char* sql : {
                 "CREATE TABLE params (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, data VARCHAR(100)) ENGINE=MyISAM "
                 "AUTO_INCREMENT=1000",
                 "INSERT INTO params (id, data) VALUES (1, 'currency=EUR'), (2, 'vat=20')",
                 "CREATE TABLE goods (id INT NOT NULL PRIMARY KEY, name VARCHAR(200), KEY (name)) ENGINE=MyISAM",
                 "INSERT INTO goods VALUES (1, REPEAT('a', 150)), (2, REPEAT('b', 150)), (3, REPEAT('c', 150))",
                 "DELETE FROM goods WHERE id = 2",
             })
            exec(QString::fromLatin1(sql));
    }

    void exec(const QString& sql)
    {
        ScopedConnection c(shopParams(), QStringLiteral("shop_exec"));
        ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
        QSqlQuery q(c.db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << ": " << sql.toStdString();
    }

    ConnectionParams shopParams() const
    {
        ConnectionParams p;
        p.socketPath = server->socketPath();
        p.database = dbName;
        return p;
    }

    // Every table of the shop with its checksum, its layout, its free space
    // and its next auto-increment value.
    std::map<QString, QString> snapshot()
    {
        std::map<QString, QString> out;
        ScopedConnection c(shopParams(), QStringLiteral("shop_look"));
        EXPECT_TRUE(c.isOpen()) << c.error().toStdString();
        QSqlQuery q(c.db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT TABLE_NAME, DATA_FREE, AUTO_INCREMENT FROM "
                                          "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")));
        while (q.next())
            out[q.value(0).toString()] =
                QStringLiteral("free %1, next %2").arg(q.value(1).toString(), q.value(2).toString());
        for (auto& [table, text] : out) {
            QSqlQuery t(c.db());
            EXPECT_TRUE(t.exec(QStringLiteral("CHECKSUM TABLE ") + quoteIdentifier(table)) && t.next());
            text += QStringLiteral(", checksum ") + t.value(1).toString();
            EXPECT_TRUE(t.exec(QStringLiteral("SHOW CREATE TABLE ") + quoteIdentifier(table)) && t.next());
            text += QStringLiteral(", ") + t.value(1).toString();
        }
        return out;
    }

    static QString describe(const std::map<QString, QString>& tables)
    {
        QString out;
        for (const auto& [table, text] : tables)
            out += table + QStringLiteral(": ") + text + QLatin1Char('\n');
        return out;
    }

    QString otherName;
};

TEST_F(ForeignDatabaseProgram, StartUpRepairAndOptimisationLeaveTheShopsTablesAlone)
{
    ASSERT_NO_FATAL_FAILURE(makeShop());
    const std::map<QString, QString> before = snapshot();
    ASSERT_EQ(before.size(), 2u) << describe(before).toStdString();
    ASSERT_FALSE(before.at(QStringLiteral("goods")).startsWith(QStringLiteral("free 0,")))
        << "the goods table has a hole for the optimisation to close";

    QList<BalloonMessage> shown;
    int dialogs = 0;
    {
        test::WiredRun run(
            server,
            [&shown](test::WiredRun& r) {
                // "Нет" to every question, as the user who does not want the
                // shop's settings overwritten.
                r.app.balloon.setTestHook([&shown](const BalloonMessage& m) {
                    shown << m;
                    return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::No);
                });
            },
            [&dialogs](test::WiredRun& r) {
                r.wired->program().store().hooks().editConnection = [&dialogs](ConnectionValues&) {
                    ++dialogs;
                    return false;  // the user gives up in the connection dialog
                };
            });
        ASSERT_NE(run.wired, nullptr);
        EXPECT_TRUE(run.app.session.closing);
        EXPECT_EQ(dialogs, 1);
        bool told = false;
        for (const BalloonMessage& m : shown)
            told = told || (m.text.contains(QStringLiteral("\"%1\"").arg(dbName))
                            && m.text.contains(QStringLiteral("не является базой данных программы")));
        EXPECT_TRUE(told) << (shown.isEmpty() ? std::string("no message") : shown.last().text.toStdString());

        // The repair the start-up offers after a failure, and the
        // optimisation on a connection to the shop.
        Program& program = run.wired->program();
        ASSERT_NE(program.startup().parts().program, nullptr);
        program.startup().parts().program->repair_tables();
        QString why;
        ASSERT_TRUE(program.data().openLocal(&why)) << why.toStdString();
        EXPECT_FALSE(program.bases().optimization().optimize(&why));
        EXPECT_TRUE(why.contains(QStringLiteral("не является базой данных программы"))) << why.toStdString();
        program.data().disconnect_base();
    }
    const std::map<QString, QString> after = snapshot();
    EXPECT_EQ(after, before) << "before:\n" << describe(before).toStdString() << "after:\n"
                             << describe(after).toStdString();
}

TEST_F(ForeignDatabaseProgram, TheUserNamesANewDatabaseAndTheProgramStartsOnIt)
{
    ASSERT_NO_FATAL_FAILURE(makeShop());
    const std::map<QString, QString> before = snapshot();
    otherName = dbName + QStringLiteral("_own");
    QList<BalloonMessage> shown;
    {
        test::WiredRun run(
            server,
            test::keepBalloons(shown),
            [this](test::WiredRun& r) {
                r.wired->program().store().hooks().editConnection = [this](ConnectionValues& v) {
                    v.name = otherName;
                    return true;
                };
            });
        ASSERT_TRUE(run.started());
        EXPECT_EQ(run.app.settings.dbName, otherName);
        QSqlQuery q(run.db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT DATABASE(), (SELECT COUNT(*) FROM params)")) && q.next());
        EXPECT_EQ(q.value(0).toString(), otherName);
        EXPECT_EQ(q.value(1).toInt(), 364);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("не является базой данных программы")))
            << shown[0].text.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace corvane
