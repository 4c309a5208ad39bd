// Users stored in table granted: bound values that survive quotes and
// backslashes, exact duplicate checks, rows addressed by id, rights files
// of both forms, and object filters that hold against real rows.
#include "shell/app.h"
#include "shell/rights_blob.h"
#include "shell/users.h"
#include "tests/support/schema_fixture.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class UsersDbTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this test
        // the fixture would go on with a database that is not ready.
        if (HasFatalFailure())
            return;
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            return int(MessageBalloon::Ok);
        });
        conn = std::make_unique<NamedConnection>(db());
        app.users.setDatabase(conn.get());
    }

    // Gives -1 when the query fails or has no row, so broken SQL cannot pass for a count of 0.
    int rows(const QString& sql)
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    // Character k becomes right k as a one-character string. The text needs at least kRightsCount
    // characters, since the loop does not look for its end.
    Rights rights(const char* bits)
    {
        Rights r;
        for (int k = 0; k < kRightsCount; ++k)
            r[k] = QString(QLatin1Char(bits[k]));
        return r;
    }

    // Destruction runs in reverse order, so app goes before conn, whose raw pointer app.users was
    // given, and before the folder that holds its log file.
    QTemporaryDir dir;
    std::unique_ptr<NamedConnection> conn;
    App app;
    QList<BalloonMessage> shown;
};

TEST_F(UsersDbTest, ALoginWithQuotesAndBackslashesIsStoredAndFoundIntact)
{
    // Pasted into SQL text, the single quote would end the literal and the rest would be read as
    // SQL. The blank at the end has to survive too.
    const QString login = QStringLiteral("Ив\"ан\\' OR 1=1 -- ");
    const QString password = QStringLiteral("p\\\"'ё");
    ASSERT_EQ(app.users.addUser(login, password, rights("11111111111111"), {5, 7}), UserEdit::Done);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM granted")), 1);
    // One row but two users: position 0 is not stored in the table, so the first stored user is at
    // 1.
    ASSERT_EQ(app.users.count(), 2);
    EXPECT_EQ(app.users.user(1).login, login);
    EXPECT_EQ(app.users.user(1).password, password);
    EXPECT_EQ(app.users.user(1).objects, (QVector<qint32>{5, 7}));
    EXPECT_EQ(app.users.commandLineUser({QStringLiteral("-u") + login, QStringLiteral("-p") + password}), 1);

    // Another object reading the table finds the same.
    Users again(app.settings, app.session);
    // This object has its own list, filled from the table alone, so a match proves what was stored
    // and not merely what app.users remembers.
    again.setDatabase(conn.get());
    again.refresh_granted();
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(again.user(1).login, login);
}

TEST_F(UsersDbTest, DuplicateAndReservedLoginsAreRefusedByAddAndApply)
{
    ASSERT_EQ(app.users.addUser(QStringLiteral("Иван"), QStringLiteral("1"), rights("11111111111111"), {}),
              UserEdit::Done);
    ASSERT_EQ(app.users.addUser(QStringLiteral("Пётр"), QStringLiteral("2"), rights("11111111111111"), {}),
              UserEdit::Done);
    EXPECT_EQ(app.users.addUser(QStringLiteral("Иван"), QStringLiteral("x"), Rights{}, {}), UserEdit::LoginTaken);
    EXPECT_EQ(app.users.addUser(QStringLiteral("Администратор"), QStringLiteral("x"), Rights{}, {}),
              UserEdit::LoginTaken);
    // Apply: another user's login, or the administrator's, is refused as Add refuses it.
    EXPECT_EQ(app.users.applyUser(2, QStringLiteral("Иван"), QStringLiteral("2"), Rights{}, {}),
              UserEdit::LoginTaken);
    EXPECT_EQ(app.users.applyUser(2, QStringLiteral("Администратор"), QStringLiteral("2"), Rights{}, {}),
              UserEdit::LoginTaken);
    // A login of blanks only is no login, for Add and for Apply.
    EXPECT_EQ(app.users.addUser(QStringLiteral("  "), QStringLiteral("x"), Rights{}, {}), UserEdit::EmptyLogin);
    EXPECT_EQ(app.users.applyUser(2, QString(), QStringLiteral("2"), Rights{}, {}), UserEdit::EmptyLogin);
    // The refused edits above left the user at position 2 unchanged.
    EXPECT_EQ(app.users.user(2).login, QStringLiteral("Пётр"));
    // Letter case counts: "иван" is another login. Keeping one's own login is fine.
    EXPECT_EQ(app.users.addUser(QStringLiteral("иван"), QStringLiteral("3"), Rights{}, {}), UserEdit::Done);
    EXPECT_EQ(app.users.applyUser(2, QStringLiteral("Пётр"), QStringLiteral("new"), rights("00000000000000"), {9}),
              UserEdit::Done);
    EXPECT_EQ(app.users.user(2).password, QStringLiteral("new"));
    EXPECT_EQ(app.users.user(2).objects, QVector<qint32>{9});
    // Иван, Пётр and иван: none of the refused calls added a row.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM granted")), 3);

    app.users.showEditRefusal(UserEdit::LoginTaken);
    // The refusals above only returned a code. The balloon comes from showEditRefusal alone, hence
    // exactly one.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Внимание!"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Пользователь с данным именем уже существует!"));
}

TEST_F(UsersDbTest, RightsAndObjectsComeFromBothFormsOfTheBlob)
{
    QSqlQuery q(db());
    // The rows are written directly, because the test needs rights texts in chosen forms. After
    // exec(), addBindValue starts again at the first placeholder, so the prepared statement serves
    // both rows.
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO granted (login, password, granted) VALUES (?, ?, ?)")));
    q.addBindValue(QStringLiteral("old"));
    q.addBindValue(QStringLiteral("o"));
    q.addBindValue(QByteArray("1\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n"));  // older form, 10 lines
    ASSERT_TRUE(q.exec());
    q.addBindValue(QStringLiteral("short"));
    q.addBindValue(QStringLiteral("s"));
    q.addBindValue(QByteArray("ver2\r\n14\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n"));  // ver2, 10 lines
    ASSERT_TRUE(q.exec());
    app.users.refresh_granted();
    ASSERT_EQ(app.users.count(), 3);
    const auto bits = [](const grant& g) {
        QString s;
        for (const QString& r : g.rights)
            s += r;
        return s;
    };
    // Ten lines are stored for fourteen rights. In the older form the four missing ones count as
    // granted: 1011111111 followed by 1111.
    EXPECT_EQ(bits(app.users.user(1)), QStringLiteral("10111111111111"));
    EXPECT_TRUE(app.users.user(1).objects.isEmpty());
    // Under the ver2 header the four missing rights count as denied: 1111111111 followed by 0000.
    EXPECT_EQ(bits(app.users.user(2)), QStringLiteral("11111111110000"));

    app.users.logIn(2);
    EXPECT_TRUE(app.users.allowed(RightEditObjects));
    EXPECT_TRUE(app.users.rightDenied(RightAckAllAlarms));
    EXPECT_TRUE(app.users.rightDenied(RightRemoteProgramming));
    // rightDenied shows a balloon when it denies, while allowed answers silently, so the two
    // denials give two balloons.
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(UsersDbTest, TheObjectFilterSelectsTheUsersRowsOrNone)
{
    QSqlQuery q(db());
    for (int id : {5, 6, 7})
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (%1, 'o%1')").arg(id)));
    ASSERT_EQ(app.users.addUser(QStringLiteral("a"), QString(), rights("11111111111111"), {5, 7}), UserEdit::Done);
    ASSERT_EQ(app.users.addUser(QStringLiteral("b"), QString(), rights("11111111111111"), {}), UserEdit::Done);
    EXPECT_EQ(app.users.get_filter(1), QStringLiteral("id_obj=5 or id_obj=7"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE ") + app.users.get_filter(1)), 2);
    // A user without objects sees no rows rather than all of them. The result 0, not -1, also
    // shows that the filter for an empty list is valid SQL.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE ") + app.users.get_filter(2)), 0);

    app.users.logIn(1);
    EXPECT_TRUE(app.users.yep_obj(7));
    EXPECT_FALSE(app.users.yep_obj(6));
    // yep_obj follows the user logged in at the moment: object 5 belongs to the first user, but
    // the second has none.
    app.users.logIn(2);
    EXPECT_FALSE(app.users.yep_obj(5));
}

TEST_F(UsersDbTest, RowsAreAddressedByIdAndTheLoggedInUserStaysThePerson)
{
    for (const char* login : {"u1", "u2", "u3"})
        ASSERT_EQ(app.users.addUser(QString::fromLatin1(login), QStringLiteral("p"), rights("11111111111111"), {}),
                  UserEdit::Done);
    app.users.logIn(3);  // u3
    EXPECT_EQ(app.users.deleteUser(3), UserEdit::LoggedInUser);
    EXPECT_EQ(app.users.deleteUser(0), UserEdit::NoSelection);
    ASSERT_EQ(app.users.deleteUser(1), UserEdit::Done);  // u1
    ASSERT_EQ(app.users.count(), 3);
    EXPECT_EQ(app.users.user(1).login, QStringLiteral("u2"));
    // Deleting position 1 moves u3 from 3 to 2. The session index and the saved last user have to
    // move along, or the session would point past the end of the list.
    EXPECT_EQ(app.session.curUserIndex, 2);  // still u3
    EXPECT_EQ(app.users.user(app.session.curUserIndex).login, QStringLiteral("u3"));
    EXPECT_EQ(app.settings.lastUser, QStringLiteral("2"));

    // Applying to position 1 edits u2's row, whatever its id.
    ASSERT_EQ(app.users.applyUser(1, QStringLiteral("u2b"), QStringLiteral("q"), rights("11111111111111"), {}),
              UserEdit::Done);
    // Read from the table and not from the list, to show that the edit reached u2's row and left
    // u3's alone.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT login FROM granted ORDER BY id")));
    QStringList logins;
    while (q.next())
        logins << q.value(0).toString();
    EXPECT_EQ(logins, (QStringList{"u2b", "u3"}));

    // The logged-in user's row removed elsewhere: every right is gone.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM granted WHERE login = 'u3'")));
    app.users.refresh_granted();
    // -1 means that nobody is logged in. The index must not stay at 2, where it would point at a
    // user who no longer exists.
    EXPECT_EQ(app.session.curUserIndex, -1);
    EXPECT_FALSE(app.users.allowed(RightOptions));
}

}  // namespace
}  // namespace corvane
