// The data module: the local connection and its tables, the remote
// connection with its ping and messages, and the connection dialog.
#include "data/data_module.h"
#include "data/schema.h"
#include "data/windows/tfmsetmysql.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Runs DataModule against a real database on the private server, then checks the functions that
// build connection options and SQL text, and the connection dialog. The fixture replaces the ping
// with a recorder and collects the module's signals, so a test changes settings, calls the module
// and reads pinged, errors and released afterwards. Settings are changed after the module is built
// and still take effect, because it looks at them at each call tested here. The base SetUp has to
// come first, as it provides the socket path and database name.
class DataModuleTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        settings.useEmbeddedServer = true;
        settings.dbName = dbName();
        module = std::make_unique<DataModule>(settings, session);
        module->setPrivateSocketPath(socketPath());
        DataModuleHooks hooks;
        // No host is really contacted by this ping: it notes the name and gives the answer held in
        // pingAnswers, so names such as remote.example need not resolve.
        hooks.ping = [this](const QString& host) {
            pinged << host;
            return pingAnswers;
        };
        module->setHooks(hooks);
        QObject::connect(module.get(), &DataModule::errorToShow, [this](const QString& title, const QString& text) {
            errors << title + QLatin1Char('|') + text;
        });
        QObject::connect(module.get(), &DataModule::trackingControlsReleased, [this] { ++released; });
    }
    void TearDown() override
    {
        // The module and its connections go before the base class tears down the database they
        // use.
        module.reset();
        DatabaseTest::TearDown();
    }

    // settings and session are declared before the module that is built on them. Members are
    // destroyed in reverse order, so both outlive it even if TearDown did not run to its end.
    Settings settings;
    Session session;
    std::unique_ptr<DataModule> module;
    QStringList pinged;
    // The answer of the replaced ping. A test sets it to false before connect_remote to play an
    // unreachable host.
    bool pingAnswers = true;
    QStringList errors;
    // Counts the trackingControlsReleased signals, so a test can tell one release from two.
    int released = 0;
};

TEST_F(DataModuleTest, ConnectToBaseNeedsTheSixTables)
{
    EXPECT_FALSE(module->connect_to_base());  // an empty database
    QSqlDatabase connection = db();
    ASSERT_TRUE(createSchema(connection).ok());
    EXPECT_TRUE(module->connect_to_base());
    EXPECT_TRUE(module->isConnected());
    EXPECT_EQ(module->db().connectionName(), QStringLiteral("connection_emb"));
    // The session of the program's connections.
    EXPECT_EQ(column(module->db(), QStringLiteral("SELECT CONCAT(@@session.time_zone, ' ', @@session.sql_mode)")),
              QStringList{QStringLiteral("+00:00 NO_ENGINE_SUBSTITUTION")});

    module->disconnect_base();
    EXPECT_FALSE(module->isConnected());
    // The server still answers and the other tables are there, yet a single missing table is
    // enough for connect_to_base to return false.
    execOk(db(), QStringLiteral("DROP TABLE granted"));
    EXPECT_FALSE(module->connect_to_base());
}

TEST_F(DataModuleTest, WorkersGetTheParametersOfTheConnectionInUse)
{
    const ConnectionParams p = module->localParams();
    EXPECT_TRUE(p.privateServer);
    EXPECT_EQ(p.socketPath, socketPath());
    EXPECT_EQ(p.database, dbName());
    // The same module now has to describe a networked server: localParams builds its answer from
    // the settings at the moment of the call.
    settings.useEmbeddedServer = false;
    settings.dbHost = QStringLiteral("db.example");
    settings.dbPort = 3307;
    settings.dbUser = QStringLiteral("fleet");
    const ConnectionParams n = module->localParams();
    EXPECT_FALSE(n.privateServer);
    EXPECT_EQ(n.host, QStringLiteral("db.example"));
    EXPECT_EQ(n.port, 3307);
    EXPECT_EQ(n.user, QStringLiteral("fleet"));
    EXPECT_EQ(module->db().connectionName(), QString());  // "connection" was never opened
}

TEST_F(DataModuleTest, UnansweredPingMeansNoConnectAttempt)
{
    settings.remoteDbHost = QStringLiteral("remote.example");
    settings.remoteDbPort = QStringLiteral("3306");
    pingAnswers = false;
    LinkState link;
    // Starts as true so that the failed attempt can be seen to clear it.
    link.sourceConnected = true;
    module->connect_remote(link, false);
    EXPECT_EQ(pinged, QStringList{QStringLiteral("remote.example")});
    EXPECT_FALSE(link.sourceConnected);
    EXPECT_TRUE(link.linkFailed);
    // Qt does not even know the connection name, which shows that the attempt ended at the ping
    // and no connection was set up.
    EXPECT_FALSE(QSqlDatabase::contains(DataModule::remoteConnectionName()));
    EXPECT_EQ(errors, QStringList{QStringLiteral("ВНИМАНИЕ!|Невозможно подключиться к удаленной базе данных. "
                                                 "Проверьте настройки подключения к базе!")});
    EXPECT_EQ(released, 1);

    // During automatic tracking no message interrupts the loop.
    module->connect_remote(link, true);
    EXPECT_TRUE(link.linkFailed);
    // The counts carry over from the first call, so a 1 here means the second call added no
    // message and no release.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(released, 1);
}

TEST_F(DataModuleTest, PortThatIsNotANumberFailsWithTheMessage)
{
    // With the ping switched off the call goes straight on to the port. "33o6" has a letter o in
    // it and can't be read as a number.
    settings.pingBeforeConnect = false;
    settings.remoteDbHost = QStringLiteral("127.0.0.1");
    settings.remoteDbPort = QStringLiteral("33o6");
    LinkState link;
    module->connect_remote(link, false);
    EXPECT_TRUE(pinged.isEmpty());
    EXPECT_TRUE(link.linkFailed);
    EXPECT_FALSE(module->remoteDb().isOpen());
    EXPECT_EQ(errors.size(), 1);
}

// A remote server that takes the connection and does not answer: the
// window's events run while the connect waits (here the event that hangs
// the listener up), and the failure gets its message.
TEST_F(DataModuleTest, TheWindowStaysAliveWhileTheRemoteConnectWaits)
{
    QTcpServer silent;
    // The system completes the TCP connection for a listening socket before anyone accepts it. The
    // client therefore connects and then waits for a server greeting that does not come.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    settings.pingBeforeConnect = false;
    settings.remoteDbHost = QStringLiteral("127.0.0.1");
    settings.remoteDbPort = QString::number(silent.serverPort());
    bool inside = false;
    bool ranInside = false;
    // The timer can fire only while events are being handled, and it copies inside, which is true
    // just during connect_remote. If the call blocked the events, ranInside would stay false.
    QTimer::singleShot(100, &silent, [&] {
        ranInside = inside;
        silent.close();  // the waiting connection is hung up
    });
    LinkState link;
    link.sourceConnected = true;
    inside = true;
    module->connect_remote(link, false);
    inside = false;
    EXPECT_TRUE(ranInside) << "the events waited for the remote connect";
    EXPECT_FALSE(link.sourceConnected);
    EXPECT_TRUE(link.linkFailed);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(released, 1);
}

TEST_F(DataModuleTest, KeepAliveTouchesNothingWhileClosed)
{
    // 180000 ms are three minutes. The timer already runs although no connection has been opened,
    // so the tick must cope with a closed one.
    EXPECT_EQ(module->keepAliveTimer().interval(), 180000);
    EXPECT_TRUE(module->keepAliveTimer().isActive());
    module->keepAliveTick();  // nothing open: returns at once
    EXPECT_FALSE(module->isConnected());
}

// The start-up's acknowledgement, run on a worker against the real table:
// only the unacknowledged alarms change, to the user and the stored time,
// and a login with quotes and backslashes arrives as it is.
TEST_F(DataModuleTest, AcknowledgingAlarmsMarksOnlyTheOpenOnesWithTheUserAndTime)
{
    QSqlDatabase connection = db();
    ASSERT_TRUE(createSchema(connection).ok());
    ASSERT_TRUE(module->connect_to_base());
    // Rows 1 and 3 are open alarms. Row 2 is already acknowledged by another user at another time
    // and has to keep both.
    execOk(db(), QStringLiteral("INSERT INTO gps_coords (id, id_obj, kvit, timek, namek) VALUES "
                                "(1, 3, 0, NULL, NULL), (2, 3, 1, '2012-05-06 07:08:09', 'Пётр'), "
                                "(3, 4, 0, NULL, NULL)"));
    const QString login = QStringLiteral("Ив\"ан\\");
    // The time is a count of days from 30 December 1899 with the time of day as fraction: 41275 is
    // 1 January 2013 and .5 is noon.
    module->acknowledgeAlarms(QStringLiteral("gps_coords"), 41275.5, login);
    // Qt turns a date and time into ISO text with milliseconds, hence the T and the .000 in the
    // expected lines.
    const QStringList got = rows(db(), QStringLiteral("SELECT id, kvit, timek, namek FROM gps_coords ORDER BY id"));
    EXPECT_EQ(got, (QStringList{QStringLiteral("1\t1\t2013-01-01T12:00:00.000\t") + login,
                                QStringLiteral("2\t1\t2012-05-06T07:08:09.000\tПётр"),
                                QStringLiteral("3\t1\t2013-01-01T12:00:00.000\t") + login}))
        << got.join(u'\n').toStdString();
}

TEST(AcknowledgeAlarmsStatement, TheLoginIsQuoted)
{
    const QString sql = acknowledgeAlarmsStatement(QStringLiteral("gps_coords"), 41275.5,
                                                   QStringLiteral("Ив\"ан\\"));
    // The quote and the backslash in the login each get a backslash in front. Unescaped, the last
    // backslash would swallow the closing quote and the WHERE would become part of the text.
    EXPECT_EQ(sql, QStringLiteral("UPDATE gps_coords SET kvit=1, timek=\"2013-01-01 12:00:00\", "
                                  "namek=\"Ив\\\"ан\\\\\" WHERE kvit=0"));
}

TEST(ConnectionParams, LocalhostWithAnotherPortMeansTcp)
{
    struct Case {
        const char* host;
        int port;
        const char* client;
    } const cases[] = {
        {"localhost", 3306, "localhost"},  // the default socket, as the user's client does
        {"localhost", 3307, "127.0.0.1"},  // the port would be ignored on the socket
        {"LocalHost", 13306, "127.0.0.1"},
        {"db.office", 3307, "db.office"},
        {"127.0.0.1", 3307, "127.0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clientHostFor(QString::fromLatin1(c.host), c.port), QString::fromLatin1(c.client)) << c.host << c.port;
}

TEST(ConnectionParams, OnlyTheProbeLimitsItsReadsAndEveryConnectionItsWrites)
{
    // A statement waits for its answer however long the server works on it;
    // only the link watch's probe gives up on a silent server. A send the
    // server does not read ends on every connection.
    ConnectionParams networked;
    networked.privateServer = false;
    // The seconds alone have no effect. They appear among the options once limitReads is set, as
    // the second half of this test shows.
    networked.readTimeoutSeconds = 7;
    QString options = connectOptionsFor(networked);
    EXPECT_FALSE(options.contains(QStringLiteral("MYSQL_OPT_READ_TIMEOUT"))) << options.toStdString();
    EXPECT_TRUE(options.contains(QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=30"))) << options.toStdString();
    networked.limitReads = true;
    options = connectOptionsFor(networked);
    EXPECT_TRUE(options.contains(QStringLiteral("MYSQL_OPT_READ_TIMEOUT=7"))) << options.toStdString();
    ConnectionParams local;
    // privateServer is left at its default here, and the options then name the socket file.
    local.socketPath = QStringLiteral("/tmp/x.sock");
    EXPECT_FALSE(connectOptionsFor(local).contains(QStringLiteral("MYSQL_OPT_READ_TIMEOUT")));
    EXPECT_TRUE(connectOptionsFor(local).contains(QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=30")));
    EXPECT_TRUE(connectOptionsFor(local).contains(QStringLiteral("UNIX_SOCKET=/tmp/x.sock")));
}

TEST(TfmSetMySQLDialog, SaysBesideThePortWhenLocalhostMeansTcp)
{
    TfmSetMySQL dialog;
    // A child widget counts as visible only while its window is shown, so without this call the
    // note could never be seen as visible.
    dialog.show();
    auto* host = dialog.findChild<QLineEdit*>(QStringLiteral("edHost_Name"));
    auto* port = dialog.findChild<QLineEdit*>(QStringLiteral("edHost_Port"));
    auto* embedded = dialog.findChild<QCheckBox*>(QStringLiteral("chEmbedMysql"));
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("lbTcpNote"));
    ASSERT_TRUE(host && port && embedded);
    ASSERT_NE(note, nullptr) << "a note beside the port";
    struct Case {
        const char* host;
        const char* port;
        bool embedded;
        bool shown;
    } const cases[] = {
        {"localhost", "3307", false, true},   {" LocalHost ", "3310", false, true},
        {"localhost", "3306", false, false},  {"localhost", "", false, false},
        {"localhost", "x", false, false},     {"db.example", "3307", false, false},
        {"127.0.0.1", "3307", false, false},  {"localhost", "3307", true, false},
    };
    // The note needs three things together: a host that is localhost after trimming and ignoring
    // case, a port that is a number other than 3306, and the embedded switch off. An empty port or
    // "x" does not count as another port.
    for (const Case& c : cases) {
        dialog.setValues({QString::fromLatin1(c.host), QString::fromLatin1(c.port), QStringLiteral("u"),
                          QStringLiteral("p"), QStringLiteral("fleet"), c.embedded});
        EXPECT_EQ(note->isVisible(), c.shown) << c.host << ":" << c.port << " embedded " << c.embedded;
    }
    // It follows the typing.
    dialog.setValues({QStringLiteral("localhost"), QStringLiteral("3306"), QStringLiteral("u"), QStringLiteral("p"),
                      QStringLiteral("fleet"), false});
    // From here the fields change one at a time without setValues, so the note has to follow the
    // change of each field itself.
    port->setText(QStringLiteral("3307"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("TCP"))) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(QStringLiteral("127.0.0.1"))) << note->text().toStdString();
    host->setText(QStringLiteral("server"));
    EXPECT_FALSE(note->isVisible());
}

TEST(TfmSetMySQLDialog, DefaultsAndTheEmbeddedSwitch)
{
    TfmSetMySQL dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("fmSetMySQL"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки подключения к серверу MySQL"));
    // The server fields start with values other than the defaults, so the click below has
    // something visible to replace.
    dialog.setValues({QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("u"), QStringLiteral("p"),
                      QStringLiteral("fleet"), false});
    auto* host = dialog.findChild<QLineEdit*>(QStringLiteral("edHost_Name"));
    auto* base = dialog.findChild<QLineEdit*>(QStringLiteral("edBase"));
    auto* embedded = dialog.findChild<QCheckBox*>(QStringLiteral("chEmbedMysql"));
    auto* defaults = dialog.findChild<QPushButton*>(QStringLiteral("TeButton2"));
    ASSERT_TRUE(host && base && embedded && defaults);
    dialog.show();
    EXPECT_TRUE(host->isVisible());

    // The button resets host, port, user and password. The database name is not among them.
    defaults->click();
    const MySqlDialogValues v = dialog.values();
    EXPECT_EQ(v.host, QStringLiteral("localhost"));
    EXPECT_EQ(v.port, QStringLiteral("3306"));
    EXPECT_EQ(v.user, QStringLiteral("root"));
    EXPECT_EQ(v.password, QStringLiteral("mk7tza2w"));
    EXPECT_EQ(v.database, QStringLiteral("fleet"));  // left alone

    // The embedded server needs no host, so that field goes, but it still needs a database name
    // and edBase stays. The second click brings the host back.
    embedded->click();
    EXPECT_TRUE(dialog.values().embedded);
    EXPECT_FALSE(host->isVisible());
    EXPECT_TRUE(base->isVisible());
    embedded->click();
    EXPECT_TRUE(host->isVisible());

    auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("btApplyRMySQL"));
    ASSERT_NE(apply, nullptr);
    apply->click();
    // The dialog was opened with show and not exec, so the outcome is read from result() after the
    // click.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace corvane::test
