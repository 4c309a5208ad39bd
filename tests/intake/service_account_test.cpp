// The account operations of the remote service: the demonstration account
// and the right refused before anything is contacted, the change's checks
// in their order, mode 1 against the fake service, mode 0 on a service
// database of the private test server, other modes local only.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "data/data_module.h"
#include "data/device_settings.h"
#include "data/objects.h"
#include "intake/service_account.h"
#include "intake/service_link.h"
#include "intake/service_report.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/options_sources.h"
#include "shell/settings.h"
#include "tests/support/fake_service.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/remote_databases.h"

namespace corvane {
namespace CORVANE_TU {

using test::FakeService;
using test::FakeServiceFaults;

// A change that passes firstFailingCheck against the stored password "secret" and device password
// "470913", the same two values the fixture puts in the settings. A test spoils one field of the
// result, so the refusal it gets can be blamed on that field.
CredentialChange goodChange()
{
    CredentialChange c;
    c.oldPassword = QStringLiteral("secret");
    c.oldDevicePassword = QStringLiteral("470913");
    c.newLogin1 = c.newLogin2 = QStringLiteral("newlogin");
    c.newPassword1 = c.newPassword2 = QStringLiteral("newpass");
    c.newDevice1 = c.newDevice2 = QStringLiteral("111222");
    return c;
}

TEST(ServiceAccountChecks, TheFirstFailingCheckAloneIsNamed)
{
    // The empty-value rows blank both copies of a field, so the two copies still agree and the
    // mismatch checks cannot be what answers. The spoilers capture nothing, which is what lets the
    // lambdas turn into plain function pointers.
    struct Case {
        void (*spoil)(CredentialChange&);
        int text;
    } cases[] = {
        {[](CredentialChange& c) { c.oldPassword = "x"; }, 1159},
        {[](CredentialChange& c) { c.oldDevicePassword = "x"; }, 1161},
        {[](CredentialChange& c) { c.newPassword2 = "x"; }, 1163},
        {[](CredentialChange& c) { c.newLogin2 = "x"; }, 1165},
        {[](CredentialChange& c) { c.newPassword1 = c.newPassword2 = ""; }, 1167},
        {[](CredentialChange& c) { c.newLogin1 = c.newLogin2 = ""; }, 1169},
        {[](CredentialChange& c) { c.newDevice2 = "x"; }, 1171},
        {[](CredentialChange& c) { c.newDevice1 = c.newDevice2 = ""; }, 1173},
        // Several wrong: the first in order is reported.
        {[](CredentialChange& c) {
             // Three faults at once: the login copies differ, one device password is blank and the
             // old device password is wrong. The last is spoiled last and still wins with 1161,
             // because the order of the checks decides and not the order of the assignments.
             c.newLogin2 = "x";
             c.newDevice1 = "";
             c.oldDevicePassword = "y";
         },
         1161},
    };
    for (const Case& k : cases) {
        // Built anew for each row, so the damage done by one row does not reach the next.
        CredentialChange c = goodChange();
        k.spoil(c);
        EXPECT_EQ(firstFailingCheck(c, "secret", "470913"), k.text);
    }
    // 0 means that no check failed; any other result is the number of the text to show.
    EXPECT_EQ(firstFailingCheck(goodChange(), "secret", "470913"), 0);
}

// ServiceLink needs somewhere to report. These tests read the balloon hook, the lamp and the
// peer's log instead, so the three outputs are dropped.
struct NullReport : ServiceReport {
    void status(const QString&) override {}
    void errorLine(const QString&) override {}
    void balloon(const QString&, const QString&) override {}
};

// Joins a real App, ServiceLink and ServiceAccount to a fake service on loopback. Tests watch four
// things: the balloons in `shown`, the `lamp`, the number of `saves` and what the peer logged or
// still holds.
class ServiceAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Started before its port is read two lines below. A failure here ends SetUp at once.
        ASSERT_TRUE(peer.start());
        app.settings.serviceHost = QStringLiteral("127.0.0.1");
        app.settings.servicePort = peer.port();
        app.settings.serviceLogin = QStringLiteral("demo");
        app.settings.servicePassword = QStringLiteral("secret");
        app.settings.devicePassword = QStringLiteral("470913");
        // Mode 1 is the starting point; a test for another mode overwrites this before it calls
        // the account.
        app.settings.dataSource = 1;
        app.session.curUserIndex = 0;  // the administrator: every right
        // Stands in for the saving of the settings, so a test can tell a change that was saved
        // from one made only in memory.
        app.seams.shell.save_params.set([this] { ++saves; });
        // Answers balloons without a screen. Each is kept as "title|text"; a Yes/No question gets
        // the answer held in `yes`, and other boxes get Ok.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m.title + u'|' + m.text;
            return m.buttons == BalloonButtons::YesNo ? (yes ? MessageBalloon::Yes : MessageBalloon::No)
                                                      : MessageBalloon::Ok;
        });
    }
    // Counts logged requests by their command text. A command logged as a number reads as an empty
    // string through toString(), so it does not match a generation 1 name such as "DEL".
    int gen1(const QString& cmd) const
    {
        int n = 0;
        for (const QJsonValue& v : peer.log())
            n += v.toObject().value("cmd").toString() == cmd;
        return n;
    }
    // Builds the same "title|text" form as the hook in SetUp, so an expected box can be compared
    // with an entry of `shown` directly.
    QString balloon(int title, int text) const { return restr(title) + u'|' + restr(text); }

    FakeService peer;
    App app;
    NullReport report;
    // The link and the account are initialised from the members above them, so the declaration
    // order matters: it builds those first and destroys them last.
    ServiceLink link{app.settings, app.session, report};
    LinkState lamp;
    ServiceAccount account{app, link, lamp};
    QStringList shown;
    bool yes = true;
    int saves = 0;
};

TEST_F(ServiceAccountTest, TheDemonstrationAccountIsRefusedWithoutAConnection)
{
    app.settings.serviceLogin = QString::fromLatin1(kDemoLogin);
    // The deletion and the change are refused separately, with boxes 1147/1148 and 1156/1157,
    // hence two entries in `shown`.
    account.blCleanClick();
    EXPECT_FALSE(account.changeAllowed());
    EXPECT_EQ(shown, QStringList({balloon(1147, 1148), balloon(1156, 1157)}));
    EXPECT_EQ(peer.connections(), 0);
}

TEST_F(ServiceAccountTest, WithoutTheRightTheDeletionOnlyRefuses)
{
    app.session.curUserIndex = 5;  // nobody: no rights
    account.blCleanClick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown[0], balloon(1149, 1150));
    EXPECT_EQ(peer.connections(), 0);
    EXPECT_EQ(peer.messagesLeft(), 0);
}

TEST_F(ServiceAccountTest, ModeOneDeletesThroughTheServiceAfterTheQuestion)
{
    // One waiting message, so that the fall of messagesLeft() to 0 proves the DEL did its work.
    peer.setMessagesV1({{1, "x", 7, 0}});
    // With No the click ends at the question and no connection is opened. The second click,
    // answered Yes, sends the single DEL counted below.
    yes = false;
    account.blCleanClick();
    EXPECT_EQ(peer.connections(), 0);
    yes = true;
    account.blCleanClick();
    EXPECT_EQ(gen1("DEL"), 1);
    EXPECT_EQ(peer.messagesLeft(), 0);
    // Written out instead of using balloon(), because the text is two strings joined: 1155
    // followed by 1.
    EXPECT_EQ(shown.last(), restr(0) + u'|' + restr(1155) + restr(1));
    EXPECT_FALSE(lamp.linkFailed);
}

TEST_F(ServiceAccountTest, ModeOneChangeSavesOnTheServicesYesOnly)
{
    ASSERT_TRUE(account.changeAllowed());
    EXPECT_TRUE(account.changeCredentials(goodChange()));
    // The peer's account and the local settings are both compared, since a change held by one side
    // alone would break the next login.
    EXPECT_EQ(peer.login(), "newlogin");
    EXPECT_EQ(peer.password(), "newpass");
    EXPECT_EQ(peer.devicePassword(), "111222");
    EXPECT_EQ(app.settings.serviceLogin, "newlogin");
    EXPECT_EQ(app.settings.servicePassword, "newpass");
    EXPECT_EQ(app.settings.devicePassword, "111222");
    EXPECT_EQ(saves, 1);

    // No answer to CHA: nothing changes locally, the link lamp lights.
    FakeServiceFaults f;
    f.unanswered = "CHA";
    peer.setFaults(f);
    CredentialChange c = goodChange();
    // The first change is already in force, so "newpass" and "111222" are now the old values.
    // Keeping those of goodChange() would fail the local check, and CHA would never be sent.
    c.oldPassword = "newpass";
    c.oldDevicePassword = "111222";
    c.newLogin1 = c.newLogin2 = "third";
    EXPECT_FALSE(account.changeCredentials(c));
    EXPECT_EQ(app.settings.serviceLogin, "newlogin");
    EXPECT_TRUE(lamp.linkFailed);
    EXPECT_EQ(saves, 1);
}

TEST_F(ServiceAccountTest, AFailingCheckContactsNothing)
{
    CredentialChange c = goodChange();
    // newPassword1 stays "newpass", so the copies differ and text 1163 is shown under title 1162.
    c.newPassword2 = "other";
    EXPECT_FALSE(account.changeCredentials(c));
    EXPECT_EQ(shown, QStringList{balloon(1162, 1163)});
    EXPECT_EQ(peer.connections(), 0);
}

TEST_F(ServiceAccountTest, ModeFourOnlyChangesTheLocalSettings)
{
    app.settings.dataSource = 4;
    // Mode 4 shows the same success box as mode 1 although no connection is made.
    account.blCleanClick();
    EXPECT_EQ(shown.last(), restr(0) + u'|' + restr(1155) + restr(1));
    EXPECT_TRUE(account.changeCredentials(goodChange()));
    EXPECT_EQ(app.settings.serviceLogin, "newlogin");
    EXPECT_EQ(peer.connections(), 0);
}

class RemoteAccountTest : public test::DatabaseTest {};

TEST_F(RemoteAccountTest, TheServiceAccountCheckTellsEachRefusalApart)
{
    // The delete and the directory upload share this check; only the upload
    // refuses an account whose password is NULL.
    test::ExtraDatabase remote(QStringLiteral("acct_check"));
    ASSERT_TRUE(remote.ok()) << remote.error().toStdString();
    ASSERT_TRUE(test::createServiceTables(remote));
    // The apostrophe would end the string early in a statement that pasted the password in
    // unescaped, so the Ok rows below also cover quoting.
    ASSERT_TRUE(test::addServiceUser(remote, 12, "disp", "it's"));
    ASSERT_TRUE(remote.exec("INSERT INTO service_users (uid, name, pwd) VALUES (13, 'blank', NULL)"));
    QSqlDatabase db = remote.db();

    using Verdict = ServiceUserCheck::Verdict;
    struct Case {
        const char* login;
        const char* password;
        // Matters for a NULL password. When false, NULL counts as an empty password: "" is
        // accepted for 'blank' and "x" is refused. When true, the same account ends as Failed.
        bool unreadPasswordFails;
        Verdict verdict;
        // The account's number when the verdict is Ok, otherwise -1.
        qint64 uid;
    };
    const Case cases[] = {
        {"disp", "it's", false, Verdict::Ok, 12},
        {"disp", "it's", true, Verdict::Ok, 12},
        {"disp", "its", false, Verdict::BadPassword, -1},
        {"Disp'", "it's", false, Verdict::NoUser, -1},
        {"blank", "", false, Verdict::Ok, 13},
        {"blank", "", true, Verdict::Failed, -1},
        {"blank", "x", false, Verdict::BadPassword, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.login << " / " << c.password << " / " << c.unreadPasswordFails);
        const ServiceUserCheck got = checkServiceUser(db, c.login, c.password, c.unreadPasswordFails);
        EXPECT_EQ(got.verdict, c.verdict);
        EXPECT_EQ(got.uid, c.uid);
        // `why` is filled exactly when the verdict is Failed; a refusal leaves it empty.
        EXPECT_EQ(got.why.isEmpty(), c.verdict != Verdict::Failed);
    }

    // A failed statement is a failure with the driver's text, not a refusal.
    ASSERT_TRUE(remote.exec("DROP TABLE service_users"));
    const ServiceUserCheck gone = checkServiceUser(db, "disp", "it's", false);
    EXPECT_EQ(gone.verdict, Verdict::Failed);
    EXPECT_FALSE(gone.why.isEmpty());
    int title = 0, text = 0;
    QString why;
    // A failure is not turned into one of the numbered refusal boxes: the title keeps its 0 and
    // the driver's text comes out through `why`.
    EXPECT_FALSE(acceptedServiceUser(gone, {1, 2, 3, 4}, title, text, why));
    EXPECT_EQ(title, 0);
    EXPECT_EQ(why, gone.why);
}

TEST_F(RemoteAccountTest, ModeZeroWorksOnTheServiceDatabaseAndReportsAFailedDelete)
{
    test::ExtraDatabase remote(QStringLiteral("acct"));
    ASSERT_TRUE(remote.ok()) << remote.error().toStdString();
    ASSERT_TRUE(test::createServiceTables(remote));
    ASSERT_TRUE(test::addServiceUser(remote, 12, "disp", "it's"));
    // The messages of account 12 sit in the table user12; this row is what the deletion has to
    // remove.
    ASSERT_TRUE(remote.exec("INSERT INTO user12 (oid, time, data) VALUES (7, 1, 'x')"));
    QSqlDatabase db = remote.db();

    // An unknown login and a wrong password get different texts, 1152 and 1154.
    EXPECT_EQ(remote_delete(db, "nobody", "it's").text, 1152);
    EXPECT_EQ(remote_delete(db, "disp", "wrong").text, 1154);
    EXPECT_TRUE(remote_delete(db, "disp", "it's").done);
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM user12") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);

    // The message table is gone: the deletion says so instead of success.
    ASSERT_TRUE(remote.exec("DROP TABLE user12"));
    // service_users is still there, so the login passes and the failure comes from the deletion
    // itself.
    const AccountOutcome gone = remote_delete(db, "disp", "it's");
    EXPECT_FALSE(gone.done);
    EXPECT_FALSE(gone.why.isEmpty());

    // The change has its own number for a wrong password, 1177, where the deletion gives 1154.
    EXPECT_EQ(remote_change(db, "disp", "wrong", "n", "p", "d").text, 1177);
    EXPECT_TRUE(remote_change(db, "disp", "it's", "new'login", "p'w", "d1").done);
    // Looked up by uid because the name has just changed. The apostrophes must come back
    // unaltered.
    ASSERT_TRUE(q.exec("SELECT name, pwd, hard_pwd FROM service_users WHERE uid=12") && q.next());
    EXPECT_EQ(q.value(0).toString(), "new'login");
    EXPECT_EQ(q.value(1).toString(), "p'w");
    EXPECT_EQ(q.value(2).toString(), "d1");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace CORVANE_TU {

TEST_F(ServiceAccountTest, TheProgrammersFetchRunsInAWorkerAndAFailedLoginLightsTheLamp)
{
    // The settings for update must pass the field check, or the programmer
    // asks no further; the actual settings come back as they are.
    hrd forUpdate = defaultHard(5);
    forUpdate.block[8] = 200;  // PASSIVE pause 200
    forUpdate.block[9] = 0;
    const QByteArray update = create_hard_file(forUpdate);
    test::FakeServiceObject5 o;
    o.password = "p5";
    o.update = update;
    o.settings = QByteArray(20, 's');
    peer.setObjects5({o});
    obj object;
    object.id_obj = 5;
    // Must equal the password of the fake object, or the fetch stops at the login, as the second
    // half shows.
    object.pass = QStringLiteral("p5");
    // The result is complete when the call returns, although the fetch ran in a worker; running()
    // is false again by then.
    ProgrammerFetch got = account.load_options(object);
    EXPECT_EQ(got.failed, ProgrammerStep::None);
    EXPECT_TRUE(got.updateCame && got.actualCame);
    EXPECT_EQ(got.update, update);
    EXPECT_EQ(got.actual, QByteArray(20, 's'));
    EXPECT_FALSE(lamp.linkFailed);
    EXPECT_FALSE(account.running());

    // The lamp was checked to be dark just before, so the light seen below comes from this refused
    // login.
    object.pass = QStringLiteral("wrong");
    got = account.load_options(object);
    EXPECT_EQ(got.failed, ProgrammerStep::Login);
    EXPECT_TRUE(lamp.linkFailed);
}

}  // namespace
}  // namespace corvane
