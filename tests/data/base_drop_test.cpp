// Dropping a program database from the page, against the private server:
// only a listed database that is not the working one, and only after Yes;
// the list and the name typed follow.
#include "data/base_drop.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/language.h"
#include "tests/data/fake_database_page.h"
#include "tests/support/private_server_fixture.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Checks the dropping of a database by running one table of cases against a real private server,
// with the page faked and the user's reply fixed per case. Each case makes sure both databases
// exist, sets the name typed and the list, and calls dropOnPage once. What happened is then judged
// from three sides: whether each database still opens, what the page holds, and which messages
// were shown.
bool databaseThere(const QString& socketPath, const QString& name)
{
    ConnectionParams p;
    p.privateServer = true;
    p.socketPath = socketPath;
    p.database = name;
    ScopedConnection c(p, QStringLiteral("base_drop_test"));
    return c.isOpen();
}

TEST(BaseDrop, OnlyAListedDatabaseThatIsNotInUseGoesAndOnlyAfterYes)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    setAppDir(home.path());
    QString error;
    PrivateDbServer* server = test::privateServer(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString victim = QStringLiteral("bdgo") + pid, current = QStringLiteral("bdcur") + pid;

    struct Case {
        const char* what;
        QString typed;
        bool listed;
        int answer;
        bool question;
        bool dropped;
    };
    // The two refused cases carry the answer Yes, so only the refusal itself can keep the
    // database. The names typed with spaces around them must still match the listed name.
    const Case cases[] = {
        {"the working database", current, true, MessageBalloon::Yes, false, false},
        {"not a listed one", victim, false, MessageBalloon::Yes, false, false},
        {"No to the question", QStringLiteral(" %1 ").arg(victim), true, MessageBalloon::No, true, false},
        {"Yes to the question", QStringLiteral(" %1 ").arg(victim), true, MessageBalloon::Yes, true, true},
    };
    for (const Case& c : cases) {
        // IF NOT EXISTS lets databases left by the previous case stand and makes again one that
        // was dropped.
        for (const QString& n : {victim, current})
            ASSERT_TRUE(test::execOnServer("CREATE DATABASE IF NOT EXISTS " + quoteIdentifier(n)));
        // The application, data module and page are new for each case, so no message or list entry
        // carries over.
        App app;
        app.settings.useEmbeddedServer = true;
        app.settings.dbName = current;
        DataModule data(app.settings, app.session);
        data.setPrivateSocketPath(server->socketPath());
        test::FakeDatabasePage page;
        page.name = c.typed;
        page.listed = {current, QStringLiteral("other")};
        if (c.listed)
            page.listed << victim;
        QList<BalloonMessage> shown;
        app.balloon.setTestHook([&](const BalloonMessage& m) {
            shown << m;
            return m.buttons == BalloonButtons::Ok ? int(MessageBalloon::Ok) : c.answer;
        });

        BaseDrop(app, data, page).dropOnPage();

        // The question must hold the name without the typed spaces. The emptiness test comes first
        // because it guards the access to the first message.
        const bool asked = !shown.isEmpty() && shown[0].text == restr(1186) + victim + "\"?!";
        EXPECT_EQ(asked, c.question) << c.what;
        EXPECT_EQ(databaseThere(server->socketPath(), victim), !c.dropped) << c.what;
        EXPECT_TRUE(databaseThere(server->socketPath(), current)) << c.what;
        if (c.dropped) {
            EXPECT_EQ(page.listed, (QStringList{current, QStringLiteral("other")})) << c.what;
            EXPECT_TRUE(page.name.isEmpty()) << c.what;
            // The question and the report of success make two; the assertion stops the test before
            // the second is read if it is absent.
            ASSERT_EQ(shown.size(), 2) << c.what;
            EXPECT_EQ(shown[1].text, restr(1188) + victim + '"') << c.what;
        } else {
            // Without a drop the typed text stays exactly as entered, spaces included.
            EXPECT_EQ(page.name, c.typed) << c.what;
            EXPECT_EQ(shown.size(), 1) << c.what << ": the refusal or the question alone";
            if (!c.question)
                EXPECT_EQ(shown[0].kind, BalloonKind::Error) << c.what << ": refused, not asked";
        }
    }
    // The working database survives every case, so it has to be removed here.
    for (const QString& n : {victim, current})
        test::execOnServer("DROP DATABASE IF EXISTS " + quoteIdentifier(n));
}

}  // namespace CORVANE_TU
}  // namespace corvane
