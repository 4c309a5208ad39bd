// The users list without a database: the administrator's entry, the login
// switches, the right check with its refusal, the object filter.
#include "shell/app.h"
#include "shell/users.h"
#include "tests/shell/qt_print.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Unlike a fixture that logs in or refreshes up front, this one leaves the users list as App
// builds it. A test that depends on a certain master password sets it and calls refresh_granted
// itself.
class UsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            return int(MessageBalloon::Ok);
        });
    }
    QTemporaryDir dir;
    App app;
    QList<BalloonMessage> shown;
};

TEST_F(UsersTest, TheAdministratorIsEntryZeroWithEveryRightAndTheMasterPassword)
{
    // Must precede the refresh, which takes the administrator's password from the settings.
    app.settings.masterPassword = QStringLiteral("секрет");
    int refreshed = 0;
    QObject::connect(&app.users, &Users::grantsRefreshed, [&] { ++refreshed; });
    EXPECT_TRUE(app.users.refresh_granted());  // no database: the administrator alone
    EXPECT_EQ(refreshed, 1);
    ASSERT_EQ(app.users.count(), 1);
    const grant& admin = app.users.user(0);
    EXPECT_EQ(admin.login, QStringLiteral("Администратор"));
    EXPECT_EQ(admin.password, QStringLiteral("секрет"));
    // The empty list does not mean "no access" for entry 0. Its freedom comes from get_filter,
    // which returns no condition for it.
    EXPECT_TRUE(admin.objects.isEmpty());
    for (const QString& r : admin.rights)
        EXPECT_EQ(r, QStringLiteral("1"));
    EXPECT_EQ(app.users.logins(), QStringList{QStringLiteral("Администратор")});
}

TEST_F(UsersTest, LoginSwitchesArePairsOfUAndPInAnyCase)
{
    // A pair is a -u switch directly followed by a -p switch. Reversed order or another switch in
    // between gives no pair, while empty values still do: "-u", "-p" yields one pair with both
    // texts empty.
    struct Case {
        QStringList args;
        int pairs;
        QString login;
        QString password;
    } cases[] = {
        {{"-uИван", "-pqwe"}, 1, "Иван", "qwe"},
        {{"-UИван", "-Pqwe"}, 1, "Иван", "qwe"},
        {{"-at", "-uA", "-p"}, 1, "A", ""},
        {{"-pqwe", "-uИван"}, 0, "", ""},
        {{"-uИван", "-at", "-pqwe"}, 0, "", ""},
        {{"-u", "-p"}, 1, "", ""},
        {{"-uA"}, 0, "", ""},
    };
    for (const Case& c : cases) {
        const QList<LoginSwitch> s = Users::loginSwitches(c.args);
        ASSERT_EQ(s.size(), c.pairs) << c.args.join(' ').toStdString();
        // Without a pair there is no s[0] to read, so the values are compared only when one is
        // expected.
        if (c.pairs) {
            EXPECT_EQ(s[0].login, c.login);
            EXPECT_EQ(s[0].password, c.password);
        }
    }
    // The switch matches as a whole word in any case: "-AT" counts, while "-atx" has a letter too
    // many and "at" lacks the dash.
    EXPECT_TRUE(Users::hasAutoTrackingSwitch({"-x", "-AT"}));
    EXPECT_FALSE(Users::hasAutoTrackingSwitch({"-atx", "at"}));
}

TEST_F(UsersTest, TheSwitchesLogInOnlyWithTheExactLoginAndPassword)
{
    app.settings.masterPassword = QStringLiteral("Pass");
    app.users.refresh_granted();
    // The result is the index in the users list, or -1 when nobody fits. Only the switch letters
    // ignore case; login and password do not, and a trailing space in the login is not trimmed.
    EXPECT_EQ(app.users.commandLineUser({"-UАдминистратор", "-PPass"}), 0);
    EXPECT_EQ(app.users.commandLineUser({"-uАдминистратор", "-ppass"}), -1);
    EXPECT_EQ(app.users.commandLineUser({"-uадминистратор", "-pPass"}), -1);
    EXPECT_EQ(app.users.commandLineUser({"-uАдминистратор ", "-pPass"}), -1);
    // A pair that fits nobody does not end the search: the first one fails here and the second
    // logs in.
    EXPECT_EQ(app.users.commandLineUser({"-uX", "-pY", "-uАдминистратор", "-pPass"}), 0);
}

TEST_F(UsersTest, NobodyLoggedInIsRefusedEveryRightWithTheOneMessage)
{
    // Index -1 means nobody is logged in; the checks below depend on starting from it.
    ASSERT_EQ(app.session.curUserIndex, -1);
    EXPECT_FALSE(app.users.allowed(RightOptions));
    // allowed only answers, while rightDenied also tells the user. That is why one message is
    // expected after both calls.
    EXPECT_TRUE(app.users.rightDenied(RightOptions));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Внимание!"));
    EXPECT_EQ(shown[0].text,
              QStringLiteral("Данная функция программы Вам недоступна! Обратитесь к администратору."));
    EXPECT_EQ(shown[0].kind, BalloonKind::Warning);
    EXPECT_EQ(shown[0].buttons, BalloonButtons::Ok);
    EXPECT_EQ(app.users.get_filter(app.session.curUserIndex), Users::noObjectsFilter());
    EXPECT_FALSE(app.users.yep_obj(5));

    // Logging in sets the session's index and also stores it, as text, in the settings for the
    // next preselection.
    app.users.logIn(0);
    EXPECT_EQ(app.session.curUserIndex, 0);
    EXPECT_EQ(app.settings.lastUser, QStringLiteral("0"));
    // Rights are numbered from 1, so the loop runs up to and including kRightsCount.
    for (int k = 1; k <= kRightsCount; ++k)
        EXPECT_FALSE(app.users.rightDenied(static_cast<Right>(k))) << k;
    EXPECT_EQ(shown.size(), 1);
    // An empty filter limits nothing, whereas "1=0" matches nothing. Mixing the two up would open
    // every object to a user who has none.
    EXPECT_EQ(app.users.get_filter(0), QString());  // the administrator is not limited
    EXPECT_FALSE(app.users.yep_obj(5));             // but has no object list
}

TEST_F(UsersTest, TheObjectFilterMatchesTheIdsOrNothing)
{
    // The conditions are joined with or and carry no parentheses, so a caller combining the result
    // with and has to add them.
    EXPECT_EQ(Users::objectFilter({5, 7}), QStringLiteral("id_obj=5 or id_obj=7"));
    EXPECT_EQ(Users::objectFilter({-3}), QStringLiteral("id_obj=-3"));
    EXPECT_EQ(Users::objectFilter({}), QStringLiteral("1=0"));
    EXPECT_EQ(app.users.get_filter(42), QStringLiteral("1=0"));  // nobody
}

TEST_F(UsersTest, TheLoginDialogPreselectsLastUserWhenItNamesAnEntry)
{
    // "0" names the only entry; "abc" and the empty text are no numbers, and 7 and -1 lie outside
    // the list. All of these fall back to entry 0.
    for (const char* text : {"0", "abc", "", "7", "-1"}) {
        app.settings.lastUser = QString::fromLatin1(text);
        EXPECT_EQ(app.users.lastUserIndex(), 0) << text;
    }
}

TEST_F(UsersTest, TheAdministratorsPasswordGoesToTheSettingsAndIsSaved)
{
    int saves = 0;
    QObject::connect(&app.users, &Users::settingsChanged, [&] { ++saves; });
    // One call has to keep three things in step: the setting, the entry already in the list, and
    // the signal that asks for saving.
    EXPECT_EQ(app.users.applyAdministrator(QStringLiteral("new")), UserEdit::Done);
    EXPECT_EQ(app.settings.masterPassword, QStringLiteral("new"));
    EXPECT_EQ(app.users.user(0).password, QStringLiteral("new"));
    EXPECT_EQ(saves, 1);
    // Apply on entry 0 is the same; the administrator cannot be deleted.
    EXPECT_EQ(app.users.applyUser(0, QStringLiteral("Другой"), QStringLiteral("p2"), Rights{}, {}),
              UserEdit::Done);
    // The new login passed to applyUser is dropped for entry 0; only the password is taken over.
    EXPECT_EQ(app.users.user(0).login, QStringLiteral("Администратор"));
    EXPECT_EQ(app.settings.masterPassword, QStringLiteral("p2"));
    // Entry 0 is answered as if nothing were selected, so the refusal comes before any database is
    // needed.
    EXPECT_EQ(app.users.deleteUser(0), UserEdit::NoSelection);
    // Without a database nothing else can be stored.
    EXPECT_EQ(app.users.addUser(QStringLiteral("Иван"), QString(), allRights(), {}),
              UserEdit::DatabaseError);
}

}  // namespace
}  // namespace corvane
