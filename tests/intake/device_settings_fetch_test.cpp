// The device programmer's requests of the settings for update (command 17)
// and the actual settings (command 1) against the fake service.
#include <gtest/gtest.h>

#include "data/objects.h"
#include "intake/device_settings_fetch.h"
#include "intake/service_config.h"
#include "intake/service_login.h"
#include "intake/service_sock.h"
#include "intake/tracker_packet.h"
#include "shell/settings.h"
#include "tests/support/fake_service.h"

namespace corvane {
namespace CORVANE_TU {

using test::FakeService;
using test::FakeServiceFaults;
using test::FakeServiceObject5;

// Fetches a device's settings records over a logged-in connection to a fake service and checks the
// four outcomes: settings received, another kind of reply, no reply, and nothing sent. The fixture
// starts the service and gives the object and its counterpart there the same password; a test then
// shapes the reply, opens a ServiceSock, logs in and only then fetches. The report passed to the
// login discards its messages.
struct NoReport : ServiceReport {
    void status(const QString&) override {}
    void errorLine(const QString&) override {}
    void balloon(const QString&, const QString&) override {}
};

class DeviceSettingsFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.start());
        config.host = QStringLiteral("127.0.0.1");
        config.port = peer.port();
        config.dataSource = 1;
        object.id_obj = 5;
        object.pass = QStringLiteral("p5");
        service.password = "p5";
    }
    // Gives the service its object just before the login, so a test has to fill in the reply
    // fields before calling this. A failed ASSERT here only leaves this helper; the test body goes
    // on.
    void loggedIn(ServiceSock& sock)
    {
        peer.setObjects5({service});
        ASSERT_TRUE(aut_service2(sock, object, true, report));
    }

    FakeService peer;
    ServiceConfig config;
    obj object;
    FakeServiceObject5 service;
    NoReport report;
    const quint32 password = tracker_device_password(QString::fromLatin1(kDefaultDevicePassword));
};

TEST_F(DeviceSettingsFetchTest, BothRecordsComeAsCommandTwoFrames)
{
    service.update = QByteArray(30, 'u');
    service.settings = QByteArray(20, 's');
    ServiceSock sock(config);
    loggedIn(sock);
    QByteArray record;
    EXPECT_EQ(fetch_settings_record(sock, kCommandUpdateSettings, password, 2, &record), SettingsFetch::Settings);
    EXPECT_EQ(record, QByteArray(30, 'u'));
    EXPECT_EQ(fetch_settings_record(sock, kCommandActualSettings, password, 2, &record), SettingsFetch::Settings);
    EXPECT_EQ(record, QByteArray(20, 's'));
    // A successful fetch leaves the connection open, so both requests run on one login.
    EXPECT_TRUE(sock.connected());
}

TEST_F(DeviceSettingsFetchTest, AnotherKindOfReplyIsPassedOverAndAnEmptyRecordIsStillARecord)
{
    service.updateCommand = 3;
    service.update = QByteArray(30, 'u');
    ServiceSock sock(config);
    loggedIn(sock);
    // The preset text shows that a reply of another kind leaves the caller's buffer untouched.
    QByteArray record("kept");
    EXPECT_EQ(fetch_settings_record(sock, kCommandUpdateSettings, password, 2, &record), SettingsFetch::NotSettings);
    EXPECT_EQ(record, "kept");
    EXPECT_TRUE(sock.connected());
    // command 1 without settings: the fake answers with command 3 too.
    EXPECT_EQ(fetch_settings_record(sock, kCommandActualSettings, password, 2, &record), SettingsFetch::NotSettings);

    // A command 2 reply without data still counts as Settings and empties the buffer, so callers
    // must tell the cases apart by the result, not by the record's size.
    service.updateCommand = 2;
    service.update.clear();
    ServiceSock again(config);
    loggedIn(again);
    EXPECT_EQ(fetch_settings_record(again, kCommandUpdateSettings, password, 2, &record), SettingsFetch::Settings);
    EXPECT_TRUE(record.isEmpty());
}

TEST_F(DeviceSettingsFetchTest, ASilentServiceIsNoReplyAndClosesTheConnection)
{
    ServiceSock sock(config);
    loggedIn(sock);
    // The fault is set after the login, which needs answers itself.
    FakeServiceFaults f;
    f.silent = true;
    peer.setFaults(f);
    QByteArray record;
    EXPECT_EQ(fetch_settings_record(sock, kCommandUpdateSettings, password, 1, &record), SettingsFetch::NoReply);
    EXPECT_FALSE(sock.connected());
    // The timed-out request closed the connection, so this one fails before anything is sent.
    EXPECT_EQ(fetch_settings_record(sock, kCommandActualSettings, password, 1, &record), SettingsFetch::NotSent);
}

}  // namespace
}  // namespace corvane
