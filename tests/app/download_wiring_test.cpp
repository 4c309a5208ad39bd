// The remote download in the wired main window, mode 4 against a second
// database of the private server: the download button with the selection
// dialog, a cancelled dialog, the tracking countdown (no dialog, new data
// only) and the modes without a remote source.
#include "app/download_wiring.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "data/schema.h"
#include "intake/windows/tfmselect.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/fake_service.h"
#include "tests/support/remote_databases.h"
#include "tests/support/test_caps.h"
#include "tests/support/tracker_peer.h"

#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

// Runs the download driver against two databases of one server: the fixture's own as the local
// side and an ExtraDatabase as the remote one, filled by addRows(). A test sets the counter
// lastMessageId, starts a download by button, by tracking ticks or by a direct call, then compares
// localRows() and the counter. answerDialog() must be called before a download that asks, because
// that download returns only after the dialog is answered; with autoTracking set there is no
// dialog. The last test puts a fake service in place of the remote database.
class DownloadWiringTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        test::MainWindowTest::SetUp();
        // An ASSERT in the base SetUp() only returns from that function, so its failure has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(setUpMainWindow(4));
        remote = std::make_unique<test::ExtraDatabase>(QStringLiteral("ws"));
        ASSERT_TRUE(remote->ok()) << remote->error().toStdString();
        QSqlDatabase rdb = remote->db();
        ASSERT_TRUE(createSchema(rdb).ok());
        // Empties the table first, so that object 7 is the only one on the remote side.
        ASSERT_TRUE(remote->exec(QStringLiteral("DELETE FROM gps_objects")));
        ASSERT_TRUE(remote->exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (7, 'Газель')")));

        wireMap();
        wiring = std::make_unique<MonitorWiring>(app, *form1, *map, monitorSources());
        objectsWiring = std::make_unique<ObjectsWiring>(app, *form1, *wiring, objectSources());
        objectsWiring->hookStartup(startup);
        dialog = app.forms.fmSelect.data();
        ASSERT_NE(dialog, nullptr);
        DownloadWiring::Sources d;
        // Both sides are databases of the private server.
        downloadData = std::make_shared<RunDataOnServer>(*this);
        downloadData->remoteDatabase = remote->name();
        // The fixture keeps its own share of this object, so tests can still read badsRefreshed
        // after the wiring has taken the sources over.
        d.data = downloadData;
        d.objects = &objects;
        download = std::make_unique<DownloadWiring>(app, *wiring, *objectsWiring, *dialog, std::move(d));
        app.session.busy = false;
    }

    void TearDown() override
    {
        // Reverse of the building order, as download was built from both wirings. The remote
        // database goes before the base class takes down its part.
        download.reset();
        objectsWiring.reset();
        wiring.reset();
        remote.reset();
        test::MainWindowTest::TearDown();
    }

    void addRows(int n, qint64 firstId = 1)
    {
        // A day count has the time of day as its fraction, so this is yesterday's midnight. Each
        // row is 1/1440 day, one minute, after the one before: i = 249 gives 04:09.
        const double t = std::floor(Now()) - 1;
        for (int i = 0; i < n; ++i) {
            test::WorkstationRow r;
            r.id = firstId + i;
            r.idObj = 7;
            const QDateTime m = fromDayCount(t + i / 1440.0);
            r.date = m.date().toString(Qt::ISODate);
            r.time = m.time().toString(QStringLiteral("HH:mm:ss"));
            ASSERT_TRUE(test::addWorkstationRow(*remote, r)) << remote->error().toStdString();
        }
    }

    // Answers the selection dialog when it shows: OK or cancel.
    void answerDialog(bool ok)
    {
        // The timer fires in the event loop that runs while the dialog is open. It removes itself
        // after one answer, so each showing needs its own call.
        auto* timer = new QTimer(dialog);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, dialog, [this, ok, timer] {
            if (!dialog->isVisible())
                return;
            ++dialogShown;
            timer->deleteLater();
            dialog->findChild<QPushButton*>(ok ? QStringLiteral("btOk") : QStringLiteral("btCancel"))->click();
        });
        timer->start();
    }

    qint64 localRows()
    {
        QSqlQuery q(db());
        // The -1 keeps a failed query apart from an empty table, which several tests expect.
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords")) && q.next() ? q.value(0).toLongLong() : -1;
    }

    QStringList log() const { return app.statusLog.model()->stringList(); }

    std::unique_ptr<test::ExtraDatabase> remote;
    std::unique_ptr<MonitorWiring> wiring;
    std::unique_ptr<ObjectsWiring> objectsWiring;
    std::unique_ptr<DownloadWiring> download;
    TfmSelect* dialog = nullptr;
    std::shared_ptr<RunDataOnServer> downloadData;
    int dialogShown = 0;
};

TEST_F(DownloadWiringTest, TheDownloadButtonAsksTheDialogAndStoresTheRows)
{
    addRows(250);
    // With the counter at 0 all the ids, 1 to 250, are new, so the counter must end at 250.
    app.settings.lastMessageId = 0;
    answerDialog(true);
    ASSERT_TRUE(ui(form1).btDownRemote);
    ui(form1).btDownRemote->setEnabled(true);
    ui(form1).btDownRemote->click();
    EXPECT_EQ(dialogShown, 1);
    EXPECT_EQ(localRows(), 250) << log().join(u'\n').toStdString();
    EXPECT_EQ(app.settings.lastMessageId, 250);
    EXPECT_FALSE(dialog->chSync->isChecked()) << "a synchronisation unchecks it";
    EXPECT_TRUE(log().join(u'\n').contains(QStringLiteral("Принято250из250пакетов"))) << log().join(u'\n').toStdString();
    EXPECT_EQ(downloadData->badsRefreshed, 1);
    // chLoadData is checked again whenever the dialog shows.
    dialog->chLoadData->setChecked(false);
    answerDialog(false);
    ui(form1).btDownRemote->click();
    EXPECT_TRUE(dialog->chLoadData->isChecked());
}

TEST_F(DownloadWiringTest, ACancelledDialogLeavesTheLogAndTheCounter)
{
    addRows(5);
    // Ids 3 to 5 are new to a counter of 2, so the zero rows below come from the cancel and not
    // from a source with nothing to give.
    app.settings.lastMessageId = 2;
    app.Memo_Lines_Add(QStringLiteral("прежняя строка"));
    const QStringList before = log();
    answerDialog(false);
    EXPECT_EQ(download->driver().load_from_server(), 0);
    EXPECT_EQ(dialogShown, 1);
    EXPECT_EQ(log(), before);
    EXPECT_EQ(app.settings.lastMessageId, 2);
    EXPECT_EQ(localRows(), 0);
    // A cancel also skips the common end, which the modes without a remote source do run.
    EXPECT_EQ(downloadData->badsRefreshed, 0);
}

TEST_F(DownloadWiringTest, TrackingDownloadsNewDataWithoutTheDialog)
{
    addRows(5);
    // Ids 4 and 5 lie above the counter, hence two rows stored and a counter of 5.
    app.settings.lastMessageId = 3;
    dialog->rb3->setChecked(true);  // "all" chosen before: tracking asks only new data
    app.settings.autoTrackPeriod = 1;
    app.session.autoTracking = true;
    ui(form1).btAutoTracking->setCheckable(true);
    ui(form1).btAutoTracking->setChecked(true);
    // The countdown is stepped by hand; with a period of 1 the second tick has reached the reload.
    wiring->lamps.tmTrackingTimer();
    wiring->lamps.tmTrackingTimer();  // reloads
    EXPECT_EQ(dialogShown, 0);
    EXPECT_TRUE(dialog->rb1->isChecked());
    EXPECT_EQ(localRows(), 2) << log().join(u'\n').toStdString();
    EXPECT_EQ(app.settings.lastMessageId, 5);
}

TEST_F(DownloadWiringTest, ModesWithoutARemoteSourceOnlyRunTheCommonEnd)
{
    addRows(3);
    app.session.autoTracking = true;  // no dialog
    for (int mode : {2, 3, 5}) {
        app.settings.dataSource = mode;
        // The count grows over the loop, so each mode is compared with the value just before its
        // call: no rows, yet one more refresh.
        const int before = downloadData->badsRefreshed;
        EXPECT_EQ(download->driver().load_from_server(), 0) << mode;
        EXPECT_EQ(downloadData->badsRefreshed, before + 1) << mode;
    }
    EXPECT_EQ(localRows(), 0);
}

// A break during a 100,000-row download ends it with the rows stored so
// far, the counter at the last of them; the window's event loop runs all
// along (a timer keeps ticking, the break button is clicked through it).
TEST_F(DownloadWiringTest, ABreakEndsALongDownloadWithTheRowsSoFarWhileTheWindowAnswers)
{
    // The server generates the rows itself from MariaDB's sequence table, in one statement instead
    // of 100,000. The remainder by 86400 keeps the time within one day, so row 86400 starts again
    // at 00:00:00.
    ASSERT_TRUE(remote->exec(QStringLiteral(
        "INSERT INTO gps_coords (id, id_obj, datetime, date, time, lat, lon, height, speed, message, satellite, "
        "starter, online) SELECT seq, 7, NOW(), CURDATE() - INTERVAL 2 DAY, SEC_TO_TIME(seq % 86400), "
        "55 + seq / 1000000, 37, 100, 10, 255, 9, 0, 1 FROM seq_1_to_100000")))
        << remote->error().toStdString();
    app.session.autoTracking = true;  // no dialog
    app.settings.lastMessageId = 0;
    int ticks = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // restart() returns the time since the tick before and starts anew, so the maximum is the
        // longest stretch between ticks.
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
        // Waits until the counter reaches 2000 so that there are rows to keep, and stops clicking
        // once the break is noted. The click has to arrive while load_from_server() below is still
        // running.
        if (app.settings.lastMessageId >= 2000 && !app.session.breakRequested)
            ui(form1).status->breakButton()->click();
    });
    ticker.start();
    const int rows = download->driver().load_from_server();
    ticker.stop();
    // The count must lie strictly between the two: 0 would mean nothing was kept, 100000 that the
    // break cut nothing off.
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 100000);
    EXPECT_EQ(localRows(), rows);
    EXPECT_EQ(app.settings.lastMessageId, rows) << "ids 1.. in order: the counter is the last stored";
    EXPECT_GE(ticks, 5);
    // Never held still for seconds (a busy machine may stall it briefly).
    EXPECT_LT(longestGapMs, testCapMs(5000));
}

// Mode 1 in the running program: the download goes through the remote
// service (the fake one on loopback), the rows reach the local table, the
// counter the settings; a service that stops answering gives -1 and lights
// the link lamp.
TEST_F(DownloadWiringTest, ModeOneDownloadsThroughTheServiceAndMovesTheSettingsCounter)
{
    test::FakeService peer;
    ASSERT_TRUE(peer.start());
    std::vector<test::FakeServiceMessage> messages;
    for (int i = 0; i < 3; ++i) {
        test::TrackerPacketFields f;
        f.device = 7;
        // The ids are 42, 43 and 44 and the counter starts at 41, so all three count as new.
        messages.push_back({quint32(42 + i),
                            test::build_tracker_packet(f, {test::position_record(std::floor(Now()) - 1 + i / 1440.0, i)}),
                            7, 0});
    }
    peer.setMessagesV1(messages);
    app.settings.dataSource = 1;
    app.settings.serviceHost = QStringLiteral("127.0.0.1");
    app.settings.servicePort = peer.port();
    app.settings.serviceLogin = QStringLiteral("demo");
    app.settings.servicePassword = QStringLiteral("secret");
    app.settings.pingBeforeConnect = false;
    app.settings.lastMessageId = 41;
    app.session.autoTracking = true;  // no dialog
    dialog->chSync->setChecked(false);
    EXPECT_EQ(download->driver().load_from_server(), 3) << log().join(u'\n').toStdString();
    EXPECT_EQ(localRows(), 3);
    EXPECT_EQ(app.settings.lastMessageId, 44);
    EXPECT_FALSE(wiring->sources.link.linkFailed);
    EXPECT_TRUE(log().join(u'\n').contains(QStringLiteral("Принято3из3пакетов"))) << log().join(u'\n').toStdString();

    peer.stop();
    // With the service stopped the call returns 0; the link state shows the failure, and the
    // counter stays where the last download left it.
    EXPECT_EQ(download->driver().load_from_server(), 0);
    EXPECT_TRUE(wiring->sources.link.linkFailed);
    EXPECT_EQ(app.settings.lastMessageId, 44);
}

}  // namespace
}  // namespace corvane
