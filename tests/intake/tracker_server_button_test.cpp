// The tracker server on the main window: the button starts and stops it,
// the session grid follows it, stored rows reach the messages window only
// while it takes entries, and the shutdown's seam closes it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <QDialog>
#include <QFontMetrics>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>

#include "intake/messages_model.h"
#include "intake/windows/tfm_mess_gps.h"
#include "intake/windows/tracker_server_button.h"
#include "shell/app.h"
#include "shell/grid_sizing.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"
#include "tests/support/test_caps.h"
#include "fake_objects.h"
#include "tracker_server_fixture.h"
#include "tests/support/main_window_controls.h"

namespace corvane {
using test::ui;
namespace CORVANE_TU {

using test::build_tracker_packet;
using test::expected_tracker_reply;
using test::position_record;
using test::TrackerPacketFields;
using test::TrackerPeer;
using test::waitUntil;

class TrackerServerButtonTest : public test::TrackerServerTest {
protected:
    void SetUp() override
    {
        test::TrackerServerTest::SetUp();
        if (HasFatalFailure())
            return;
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        form = new TForm1(app);
        app.addWindow(form);
        auto* dialog = new TfmOptions;
        app.addWindow(dialog);
        app.forms.fmOptions = dialog;
        options = dialog;
        button = std::make_unique<TrackerServerButton>(app, *form);
        button->hooks.database = [this] { return config.database; };
        button->hooks.adjustConfig = [this](TrackerServerConfig& c) {
            seenPort = c.port;
            c.address = QHostAddress::LocalHost;
            c.port = port;
            c.settleMs = 300;
        };
        QObject::connect(button.get(), &TrackerServerButton::objectCreated, [this](int id) { created << id; });
        QObject::connect(button.get(), &TrackerServerButton::connectionsEnded, [this] { ++badsRuns; });
        app.seams.intake.modes = &modes;
        button->setMessagesWindow(&window);
    }

    void TearDown() override
    {
        button.reset();
        test::TrackerServerTest::TearDown();
    }

    QByteArray packet(quint16 device, quint16 no)
    {
        TrackerPacketFields fields;
        fields.device = device;
        fields.packetNo = no;
        return build_tracker_packet(fields, {position_record(pastUtc(5) + no / 86400.0, no)});
    }

    QString grid(int row, int column) const
    {
        const QTableWidgetItem* item = ui(form).sgSessions->item(row, column);
        return item ? item->text() : QString();
    }

    QTemporaryDir dir;
    App app;
    TForm1* form = nullptr;
    QDialog* options = nullptr;  // stands for the options dialog
    TfmMessGps window;
    std::unique_ptr<TrackerServerButton> button;
    quint16 port = 0;
    quint16 seenPort = 0;
    QList<int> created;
    QList<bool> autoTrackingCalls;
    // The tracking button: its clicks are recorded.
    struct RecordedModes : IntakeSourceModes {
        explicit RecordedModes(QList<bool>& calls) : calls_(calls) {}
        void btAutoTrackingClick(bool down) override { calls_ << down; }
        bool connect_remote2() override { return false; }
        QList<bool>& calls_;
    } modes{autoTrackingCalls};
    int badsRuns = 0;
};

TEST_F(TrackerServerButtonTest, TheButtonRunsTheServerAndTheGridAndWindowFollowIt)
{
    app.settings.trackerTcpPort = 5099;
    ui(form).btServer->click();
    ASSERT_TRUE(button->server().isActive());
    EXPECT_TRUE(ui(form).btServer->isChecked());
    EXPECT_EQ(seenPort, 5099);  // the configured port
    EXPECT_EQ(ui(form).sgSessions->horizontalHeaderItem(0)->text(), QStringLiteral("Объект"));
    EXPECT_EQ(ui(form).sgSessions->horizontalHeaderItem(1)->text(), QStringLiteral("Сессия"));

    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(button->server().port()));
    // The messages window is not taking entries: the row is stored, no line.
    ASSERT_TRUE(peer.send(packet(77, 1)));
    QByteArray reply;
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    EXPECT_EQ(reply, expected_tracker_reply(77, 1));
    ASSERT_TRUE(waitUntil([&] { return created == QList<int>{77}; }));
    EXPECT_EQ(window.model()->entryCount(), 0);

    button->setMessagesButton(true);
    ASSERT_TRUE(peer.send(packet(77, 2)));
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    ASSERT_TRUE(waitUntil([&] { return window.model()->entryCount() == 1; }));
    EXPECT_EQ(window.model()->entryAt(0).idObj, 77);
    EXPECT_TRUE(window.model()->entryAt(0).text.endsWith(QStringLiteral(" (Online)")));
    EXPECT_FALSE(window.model()->entryAt(0).text.contains(QStringLiteral("sim=")));
    EXPECT_TRUE(waitUntil([&] { return grid(0, 0) == QStringLiteral("77"); }));

    // Up: automatic tracking ends first, then every connection closes.
    ui(form).btAutoTracking->setChecked(true);
    ui(form).btServer->click();
    EXPECT_FALSE(button->server().isActive());
    EXPECT_FALSE(ui(form).btServer->isChecked());
    EXPECT_FALSE(ui(form).btAutoTracking->isChecked());
    EXPECT_EQ(autoTrackingCalls, QList<bool>{false});
    EXPECT_EQ(peer.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=77")), 2);
}

// An object that never sent data takes its last position from the rows the
// server stores, with the messages window closed too: the board and the
// objects window, which read that state, show its last message rather than
// "Нет сообщений по данному объекту".
TEST_F(TrackerServerButtonTest, StoredRowsBecomeTheObjectsLastPosition)
{
    test::FakeObjects objects;
    objects.add(77);
    objects.add(78);
    button->objects = &objects;
    ui(form).btServer->click();
    ASSERT_TRUE(button->server().isActive());
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(button->server().port()));
    const double base = std::floor(pastUtc(5) * 86400) / 86400;  // a whole second
    const auto at = [&](quint16 no) {
        TrackerPacketFields fields;
        fields.device = 77;
        fields.packetNo = no;
        return build_tracker_packet(fields, {position_record(base + no * 60 / 86400.0, no)});
    };
    QByteArray reply;
    for (quint16 no : {2, 1}) {  // the newer first: the older one changes nothing
        ASSERT_TRUE(peer.send(at(no)));
        ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    }
    const LivePosition& pos = objects.list[0].live.pos;
    ASSERT_TRUE(waitUntil([&] { return pos.message == 255; }));
    // The stored moment of packet 2's record.
    EXPECT_NEAR(pos.moment(), base + 120 / 86400.0, 0.5 / 86400);
    ASSERT_TRUE(waitUntil([&] { return scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=77")) == 2; }));
    // Packet 1 was answered after packet 2 was applied: its older record
    // did not take the newer one's place.
    QCoreApplication::processEvents();
    EXPECT_NEAR(pos.moment(), base + 120 / 86400.0, 0.5 / 86400);
    EXPECT_NE(pos.lat, 0);
    EXPECT_EQ(objects.list[1].live.pos.message, 0) << "another object is untouched";
    button->objects = nullptr;
}

// A fleet sending fast: every packet is its own stored batch, and the
// objects' last state still reaches the main thread at most once per
// newestRowsEveryMs (before, once per batch), and the board ends with each
// object's newest message.
TEST_F(TrackerServerButtonTest, ManyPacketsReachTheObjectsInFewMainThreadCallsAndTheNewestStays)
{
    test::FakeObjects objects;
    objects.add(77);
    objects.add(78);
    button->objects = &objects;
    int calls = 0;
    QObject::connect(&button->server(), &TrackerServer::newestRowsStored, &receiver, [&] { ++calls; });
    ui(form).btServer->click();
    ASSERT_TRUE(button->server().isActive());
    const int everyMs = TrackerServerConfig{}.newestRowsEveryMs;
    TrackerPeer peers[2];
    const quint16 devices[2] = {77, 78};
    for (TrackerPeer& peer : peers)
        ASSERT_TRUE(peer.connectTo(button->server().port()));
    const double base = std::floor(pastUtc(5) * 86400) / 86400;  // a whole second
    const auto at = [&](quint16 device, quint16 no) {
        TrackerPacketFields fields;
        fields.device = device;
        fields.packetNo = no;
        return build_tracker_packet(fields, {position_record(base + no / 86400.0, no)});
    };
    constexpr quint16 kPackets = 150;
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    for (quint16 no = 1; no <= kPackets; ++no)
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(peers[i].send(at(devices[i], no)));
            ASSERT_EQ(peers[i].read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
            ASSERT_EQ(reply, expected_tracker_reply(devices[i], no));
        }
    const double newest = base + kPackets / 86400.0;
    for (int i = 0; i < 2; ++i) {
        const LivePosition& pos = objects.list[i].live.pos;
        ASSERT_TRUE(waitUntil([&] { return std::abs(pos.moment() - newest) < 0.5 / 86400; }))
            << i << " holds " << pos.moment() << ", not " << newest;
    }
    const qint64 elapsed = clock.elapsed();
    EXPECT_LE(calls, elapsed / (everyMs * 9 / 10) + 2) << "in " << elapsed << " ms";
    EXPECT_GE(calls, 1);
    button->objects = nullptr;
}

// The grid has the object and the session columns only (no empty numbered
// columns), and an idle session's text fits its column on one line.
TEST_F(TrackerServerButtonTest, TheSessionGridShowsTwoColumnsWideEnoughForTheirTexts)
{
    QTableWidget* sessions = ui(form).sgSessions;
    ASSERT_EQ(sessions->columnCount(), 2);
    EXPECT_FALSE(sessions->wordWrap());
    const QFontMetrics fm(sessions->font());
    const struct {
        int column;
        QString text;
    } cases[] = {
        {0, QStringLiteral("Неизвестно")},
        {0, QStringLiteral("65535")},
        {1, QStringLiteral("Время:3600Простой:59/60сек.")},
        {1, QStringLiteral("Время сессии истекло!")},
        {1, QStringLiteral("Сессия завершена...")},
    };
    for (const auto& c : cases) {
        EXPECT_GT(sessions->columnWidth(c.column), fm.horizontalAdvance(c.text)) << c.text.toStdString();
    }
    EXPECT_GE(sessions->minimumWidth(), sessions->columnWidth(0) + sessions->columnWidth(1));

    // The language refresh fits the columns to the empty grid; a connection
    // that has sent nothing yet still shows "Неизвестно" uncut.
    auto_size(sessions);
    ui(form).btServer->click();
    ASSERT_TRUE(button->server().isActive());
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(button->server().port()));
    ASSERT_TRUE(waitUntil([&] { return grid(0, 0) == QStringLiteral("Неизвестно"); }));
    EXPECT_GT(sessions->columnWidth(0), fm.horizontalAdvance(QStringLiteral("Неизвестно")));
}

// The options may switch the forced message log on while devices are
// connected: their next packets reach the window without btMessGPS.
TEST_F(TrackerServerButtonTest, AForcedMessageLogSetWhileConnectedReachesTheWindow)
{
    ui(form).btServer->click();
    ASSERT_TRUE(button->server().isActive());
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(button->server().port()));
    QByteArray reply;
    ASSERT_TRUE(peer.send(packet(31, 1)));
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    ASSERT_TRUE(waitUntil([&] { return grid(0, 0) == QStringLiteral("31"); }));
    EXPECT_EQ(window.model()->entryCount(), 0);

    app.settings.forceMessageLog = true;  // as the options' Apply stores it
    // One session report later (the grid's next second).
    const QString before = grid(0, 1);
    ASSERT_TRUE(waitUntil([&] { return grid(0, 1) != before; }));
    ASSERT_TRUE(peer.send(packet(31, 2)));
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    ASSERT_TRUE(waitUntil([&] { return window.model()->entryCount() == 1; }));
    EXPECT_EQ(window.model()->entryAt(0).idObj, 31);

    app.settings.forceMessageLog = false;
    const QString later = grid(0, 1);
    ASSERT_TRUE(waitUntil([&] { return grid(0, 1) != later; }));
    ASSERT_TRUE(peer.send(packet(31, 3)));
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.model()->entryCount(), 1);
}

// A device password or group id changed in the options while the server
// runs checks the next packets: no restart of the server is needed.
TEST_F(TrackerServerButtonTest, PasswordAndGroupChangedWhileRunningCheckTheNextPackets)
{
    ui(form).btServer->click();
    ASSERT_TRUE(button->server().isActive());
    TrackerPeer keeper;  // keeps the session reports coming
    ASSERT_TRUE(keeper.connectTo(button->server().port()));
    QByteArray reply;
    ASSERT_TRUE(keeper.send(packet(40, 1)));
    ASSERT_EQ(keeper.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);

    TrackerPacketFields fields;
    fields.device = 41;
    fields.groupId = 7;
    fields.password = 123456;
    const QByteArray moved = build_tracker_packet(fields, {position_record(pastUtc(5), 1)});
    {
        TrackerPeer early;  // the settings in force: refused
        ASSERT_TRUE(early.connectTo(button->server().port()));
        ASSERT_TRUE(early.send(moved));
        EXPECT_EQ(early.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    }

    app.settings.trackerGroupId = 7;
    app.settings.devicePassword = QStringLiteral("123456");
    // A session report hands the settings to the server's thread; the
    // report after it comes from that thread once it has taken them.
    const QString before = grid(0, 1);
    ASSERT_TRUE(waitUntil([&] { return grid(0, 1) != before; }));
    const QString handedOver = grid(0, 1);
    ASSERT_TRUE(waitUntil([&] { return grid(0, 1) != handedOver; }));
    TrackerPeer late;
    ASSERT_TRUE(late.connectTo(button->server().port()));
    ASSERT_TRUE(late.send(moved));
    ASSERT_EQ(late.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    // The reply stays keyed by the built-in password.
    EXPECT_EQ(reply, expected_tracker_reply(41, 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=41")), 1);
    // The keeper's old group is refused now.
    ASSERT_TRUE(keeper.send(packet(40, 2)));
    EXPECT_EQ(keeper.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
}

// The options' OK hands the new password and group to the server at once:
// the very next packet is checked with them, with no session report in
// between (this thread does not run its event loop while the devices wait
// for their answers).
TEST_F(TrackerServerButtonTest, PasswordAndGroupAppliedInTheOptionsCheckTheVeryNextPacket)
{
    ui(form).btServer->click();
    ASSERT_TRUE(button->server().isActive());
    QCoreApplication::processEvents();

    app.settings.trackerGroupId = 7;
    app.settings.devicePassword = QStringLiteral("123456");
    options->accept();

    TrackerPacketFields moved;
    moved.device = 41;
    moved.groupId = 7;
    moved.password = 123456;
    TrackerPacketFields old;  // the group and password in force before
    old.device = 42;
    const struct {
        TrackerPacketFields fields;
        bool answered;
    } cases[] = {{moved, true}, {old, false}};
    for (const auto& c : cases) {
        TrackerPeer peer;
        ASSERT_TRUE(peer.connectTo(button->server().port()));
        ASSERT_TRUE(peer.send(build_tracker_packet(c.fields, {position_record(pastUtc(5), c.fields.device)})));
        QByteArray reply;
        const TrackerPeer::ReadResult r = peer.read(9, &reply, testCapMs(kHangCapMs));
        if (c.answered) {
            ASSERT_EQ(r, TrackerPeer::ReadResult::Ok) << "device " << c.fields.device;
            EXPECT_EQ(reply, expected_tracker_reply(c.fields.device, 1));
        } else {
            EXPECT_EQ(r, TrackerPeer::ReadResult::Closed) << "device " << c.fields.device;
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=41")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=42")), 0);
}

// In mode 3 the status log is hidden: a refused store shows once in the
// error panel and the status bar, however often the device sends again,
// and both say when storing works again.
TEST_F(TrackerServerButtonTest, ARefusedStoreShowsOnceInTheErrorPanelAndStatusBarAndItsEndToo)
{
    ui(form).btServer->click();
    ASSERT_TRUE(button->server().isActive());
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(button->server().port()));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE gps_coords TO gps_coords_away")));
    const QByteArray p = packet(33, 1);
    QByteArray reply;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(peer.send(p));
        EXPECT_EQ(peer.read(9, &reply, 200), TrackerPeer::ReadResult::Timeout);
    }
    ASSERT_TRUE(waitUntil([&] { return app.errorLog.entryCount() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(app.errorLog.entryCount(), 1);
    EXPECT_TRUE(app.errorLog.entry(0).contains(QStringLiteral("не записываются"))) << app.errorLog.entry(0).toStdString();
    EXPECT_TRUE(ui(form).status->panelText(StatusPanel::Activity).contains(QStringLiteral("не записываются")));
    // Other writers of the panel (a calculation's progress and its end) do
    // not put the failure away while it holds.
    form->setStatusText(StatusPanel::Activity, QStringLiteral("Контроль: 1 из 3"));
    form->setStatusText(StatusPanel::Activity, QString());
    EXPECT_TRUE(ui(form).status->panelText(StatusPanel::Activity).contains(QStringLiteral("не записываются")));

    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE gps_coords_away TO gps_coords")));
    ASSERT_TRUE(peer.send(p));
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    ASSERT_TRUE(waitUntil([&] { return app.errorLog.entryCount() == 2; }));
    EXPECT_TRUE(app.errorLog.entry(1).contains(QStringLiteral("возобновлена")));
    EXPECT_TRUE(ui(form).status->panelText(StatusPanel::Activity).contains(QStringLiteral("возобновлена")));
    // Once storing works, the panel is everyone's again.
    form->setStatusText(StatusPanel::Activity, QString());
    EXPECT_EQ(ui(form).status->panelText(StatusPanel::Activity), QString());
}

// A server stopped while its stores fail stores nothing more: its failure
// leaves the status bar with it.
TEST_F(TrackerServerButtonTest, StoppingTheServerTakesItsStoreFailureFromTheStatusBar)
{
    ui(form).btServer->click();
    ASSERT_TRUE(button->server().isActive());
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(button->server().port()));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE gps_coords TO gps_coords_away")));
    ASSERT_TRUE(peer.send(packet(33, 1)));
    ASSERT_TRUE(waitUntil([&] { return app.errorLog.entryCount() > 0; }));
    form->setStatusText(StatusPanel::Activity, QStringLiteral("Контроль: 2 из 3"));
    ASSERT_TRUE(ui(form).status->panelText(StatusPanel::Activity).contains(QStringLiteral("не записываются")));

    ui(form).btServer->click();
    ASSERT_FALSE(button->server().isActive());
    EXPECT_EQ(ui(form).status->panelText(StatusPanel::Activity), QStringLiteral("Контроль: 2 из 3"));
}

TEST_F(TrackerServerButtonTest, APortInUsePopsTheButtonUpAndSaysWhy)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    port = taken.serverPort();
    ui(form).btServer->click();
    EXPECT_FALSE(button->server().isActive());
    EXPECT_FALSE(ui(form).btServer->isChecked());
    ASSERT_GT(app.statusLog.lineCount(), 0);
    const QString last = app.statusLog.line(app.statusLog.lineCount() - 1);
    EXPECT_TRUE(last.startsWith(QStringLiteral("Сервер сообщений: не запущен"))) << last.toStdString();
}

TEST_F(TrackerServerButtonTest, TheShutdownSeamClosesTheServerAndEndedConnectionsCleanUp)
{
    app.seams.intake.btServerClick(true);
    ASSERT_TRUE(button->server().isActive());
    EXPECT_TRUE(ui(form).btServer->isChecked());
    {
        TrackerPeer peer;
        ASSERT_TRUE(peer.connectTo(button->server().port()));
        ASSERT_TRUE(peer.send(packet(5, 1)));
        QByteArray reply;
        ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    }
    // The device went: its session ends and the future points are deleted.
    EXPECT_TRUE(waitUntil([&] { return badsRuns == 1; }));
    EXPECT_TRUE(waitUntil([&] { return grid(0, 1) == QStringLiteral("Сессия завершена..."); }));

    app.seams.intake.btServerClick(false);
    EXPECT_FALSE(button->server().isActive());
    EXPECT_FALSE(ui(form).btServer->isChecked());
}

}  // namespace
}  // namespace corvane
