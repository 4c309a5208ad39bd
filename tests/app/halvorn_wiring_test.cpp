// The security-program link in the whole program as its entry wires it, on
// a database of its own and against the fake security program: the main
// window's button runs the connection sequence, events arrive, are stored
// and reach the map, the operator acknowledges them, and a coordinate
// request is answered from the connect window.
#include "app/halvorn_wiring.h"
#include "data/window_read.h"
#include "data/window_write.h"
#include "intake/windows/tfmconnect_halvorn.h"
#include "intake/windows/tfmsethalvorn.h"
#include "map/projection.h"
#include "shell/daycount.h"
#include "shell/line_list.h"
#include "shell/local_time.h"
#include "shell/shutdown.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/halvorn_peer.h"
#include "tests/support/lock_waits.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <thread>

namespace corvane {
namespace CORVANE_TU {

template <class Pred>
bool waitUntil(Pred pred, int timeoutMs = kHangCapMs)
{
    const int capMs = testCapMs(timeoutMs);
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > capMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

class HalvornWholeProgram : public test::WiredProgramTest {
protected:
    HalvornWholeProgram() : WiredProgramTest(QStringLiteral("hvn")) {}

    void beforeStart() override
    {
        ASSERT_TRUE(peer.start());
        app().settings.useHalvorn = true;
        app().settings.halvornHost = QStringLiteral("127.0.0.1");
        app().settings.halvornPort = QString::number(peer.port());
        wired()->halvorn().link().processes = [] { return QStringList{QStringLiteral("halvorn.exe")}; };
    }
    void TearDown() override
    {
        peer.stop();
        WiredProgramTest::TearDown();
    }

    HalvornWiring& halvorn() { return wired()->halvorn(); }
    bool peerSaw(const QString& line) { return waitUntil([&] { return peer.log().contains(line); }); }

    void switchOn()
    {
        QToolButton* bt = form1()->findChild<QToolButton*>(QStringLiteral("btHalvorn"));
        ASSERT_NE(bt, nullptr);
        bt->click();
        ASSERT_TRUE(bt->isChecked());
        ASSERT_TRUE(waitUntil([&] { return halvorn().link().step() == HalvornLink::Step::Done; }));
        ASSERT_TRUE(halvorn().link().active());
        ASSERT_TRUE(peerSaw(QStringLiteral("6009 format 2")));
    }

    // id, m_active, m_kvit of every row.
    QStringList rows()
    {
        QStringList out;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT id, m_active, m_kvit FROM s_halvorn ORDER BY id")));
        while (q.next())
            out << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out;
    }

    // Waits until the writes of events and acknowledgements have landed and
    // the lists read after them have come.
    void settleWrites()
    {
        ASSERT_TRUE(
            waitUntil([&] { return halvorn().writes().pending() == 0 && !halvorn().reads().isReading(); }));
    }

    // Sends an event and waits until it is in the map's list.
    void arrive(quint16 code, quint16 object, float lat, float lon)
    {
        const int before = int(halvorn().mapData().events.size());
        ASSERT_TRUE(peer.send(test::halvorn_peer_event(code, object, 1, lat, lon, "Склад", "Ленина 1")));
        ASSERT_TRUE(waitUntil([&] { return halvorn().mapData().events.size() > before; }));
    }

    test::HalvornPeer peer;
};

TEST_F(HalvornWholeProgram, TheButtonConnectsAndTheLampAndLogFollowTheLink)
{
    for (const char* name : {"btHalvorn", "btHalvornOptions", "paNET", "imgNet"}) {
        QWidget* w = form1()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isHidden()) << name;  // shown by useHalvorn (on its ribbon page)
    }
    EXPECT_EQ(halvorn().lampImage(), 0);
    switchOn();
    EXPECT_NE(halvorn().lampImage(), 0);  // connected, writing or reading
    auto* connectWindow = app().window<TfmConnect_halvorn>(u"fmConnect_halvorn");
    ASSERT_NE(connectWindow, nullptr);
    EXPECT_FALSE(connectWindow->isVisible());
    EXPECT_FALSE(halvorn().Timer7()->isActive());
    // The lamp tick brings it back to "connected" once the countdowns ran out.
    EXPECT_TRUE(waitUntil([&] { return halvorn().lampImage() == 1; }));
    auto* settingsWindow = app().window<TfmSetHalvorn>(u"fmSetHalvorn");
    ASSERT_NE(settingsWindow, nullptr);
    const LineList& log = *settingsWindow->linkLog();
    bool pinged = false;
    for (int i = 0; i < log.lineCount(); ++i)
        pinged = pinged || log.line(i).endsWith(QStringLiteral("  1006ответ на пинг"));
    EXPECT_TRUE(pinged);

    // The peer drops the link: the lamp goes out and the button comes up.
    peer.closeConnection();
    ASSERT_TRUE(waitUntil([&] { return !halvorn().link().lamp().connected; }));
    EXPECT_EQ(halvorn().lampImage(), 0);
    EXPECT_FALSE(form1()->findChild<QToolButton*>(QStringLiteral("btHalvorn"))->isChecked());
    EXPECT_TRUE(log.line(log.lineCount() - 1).endsWith(QStringLiteral("  Отключение от Halvorn")));
}

TEST_F(HalvornWholeProgram, AnEventIsStoredShownAndAcknowledgedByHalvorn)
{
    switchOn();
    arrive(84, 7, 55.75f, 37.5f);
    EXPECT_EQ(rows(), QStringList({"1 1 0"}));
    EXPECT_EQ(halvorn().halvornOpenCount(), 1);
    EXPECT_EQ(halvorn().unacked(), 1);
    EXPECT_DOUBLE_EQ(wired()->map().map.curLat, double(55.75f));
    EXPECT_DOUBLE_EQ(wired()->map().map.curLon, double(37.5f));
    // The lamp tick and the hints see it.
    const QList<HalvornMark> marks = halvorn().halvornEvents();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_FALSE(marks[0].acknowledged);
    EXPECT_EQ(wired()->map().hints.sources.halvornEvents.size(), 1);
    EXPECT_EQ(wired()->map().objects.halvornEvents.size(), 1u);

    // Halvorn's acknowledgement a second later.
    QThread::msleep(1100);
    ASSERT_TRUE(peer.send(test::halvorn_peer_event(0xFFFF, 7, 1, 0, 0, "", "")));
    ASSERT_TRUE(waitUntil([&] { return halvorn().halvornOpenCount() == 0; }));
    EXPECT_EQ(rows(), QStringList({"1 1 1"}));
    EXPECT_EQ(halvorn().unacked(), 0);
    ASSERT_EQ(halvorn().halvornEvents().size(), 1);
    EXPECT_TRUE(halvorn().halvornEvents()[0].acknowledged);
}

// Two events arrive while another workstation holds s_halvorn (a read lock:
// the lists are still read, writes wait): neither is lost nor said to have
// failed, the window keeps turning while they wait and the status bar names
// the table; once it is free both are stored in the order received, with
// the time they were received, and reach the map.
TEST_F(HalvornWholeProgram, EventsOnAHeldTableWaitOffTheWindowAndAreStoredInOrderWithTheirReceiptTime)
{
    switchOn();
    auto* notice = form1()->findChild<QLabel*>(QStringLiteral("statusWriteWait"));
    ASSERT_NE(notice, nullptr);
    const auto storedNow = [&] { return localToStored(Now(), app().session.tzOffset, app().settings.seasonalTime); };
    const int errorsBefore = app().errorLog.entryCount();
    shown.clear();
    test::TableLock lock(wired()->program().data().connection(), QStringLiteral("LOCK TABLES s_halvorn READ"),
                         testCapMs(kHangCapMs));
    ASSERT_TRUE(lock.locked());

    const double sent = storedNow();
    ASSERT_TRUE(peer.send(test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a")
                          + test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b")));
    ASSERT_TRUE(waitUntil([&] { return halvorn().writes().pending() == 2; }));
    // Something posted after the events runs while their writes still wait.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_TRUE(lock.held()) << "the events waited for the table on the main thread";
    EXPECT_EQ(halvorn().writes().pending(), 2);
    ASSERT_TRUE(waitUntil([&] { return !notice->isHidden(); }));
    EXPECT_EQ(notice->text(), QStringLiteral("Запись ждёт: таблица s_halvorn занята другим рабочим местом"));
    // Held two seconds past the receipt, so that a time taken at the landing
    // shows.
    ASSERT_TRUE(waitUntil([&] { return storedNow() - sent > 2.0 / 86400; }));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(halvorn().mapData().events.isEmpty());

    const double released = storedNow();
    lock.release();
    settleWrites();
    ASSERT_TRUE(waitUntil([&] { return notice->isHidden(); }));

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT m_ObjectNum, m_command, m_time FROM s_halvorn ORDER BY id")));
    QStringList stored;
    while (q.next()) {
        stored << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        const double t = toDayCount(q.value(2).toDateTime());
        EXPECT_GE(t, sent - 1.0 / 86400) << stored.last().toStdString();
        EXPECT_LE(t, released - 1.0 / 86400) << "the time of the landing, not of the receipt";
    }
    EXPECT_EQ(stored, QStringList({"7 84", "8 19"}));
    ASSERT_EQ(halvorn().mapData().events.size(), 2);
    EXPECT_EQ(wired()->map().objects.halvornEvents.size(), 2u);
    EXPECT_EQ(halvorn().unacked(), 2);
    EXPECT_DOUBLE_EQ(wired()->map().map.curLat, double(55.5f));  // the last one inserted
    EXPECT_EQ(app().errorLog.entryCount(), errorsBefore);
    for (const BalloonMessage& m : shown)
        ADD_FAILURE() << "said: " << m.title.toStdString() << " " << m.text.toStdString();
}

// The acknowledgements from the menu and from the map wait for a held table
// off the window the same way and land once it is free.
TEST_F(HalvornWholeProgram, AcknowledgementsOnAHeldTableWaitOffTheWindowAndLand)
{
    switchOn();
    arrive(84, 7, 55.75f, 37.5f);
    arrive(19, 8, 55.5f, 37.25f);
    MapWiring& map = wired()->map();
    struct Case {
        const char* command;
        std::function<void()> run;
        QStringList rows;
    };
    const Case cases[] = {
        {"one under the click",
         [&] {
             map.mouse.clickLon = double(37.5f);
             map.mouse.clickLat = double(55.75f);
             map.controls()->itKvitMessHalvorn->setEnabled(true);
             map.controls()->itKvitMessHalvorn->trigger();
         },
         {"1 0 1", "2 1 0"}},
        {"all", [&] { form1()->findChild<QAction*>(QStringLiteral("itKvitAllHalvorn"))->trigger(); },
         {"1 0 1", "2 0 1"}},
    };
    const int errorsBefore = app().errorLog.entryCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        test::TableLock lock(wired()->program().data().connection(), QStringLiteral("LOCK TABLES s_halvorn READ"),
                             testCapMs(kHangCapMs));
        ASSERT_TRUE(lock.locked());
        c.run();
        EXPECT_TRUE(lock.held()) << "the command waited for the table";
        EXPECT_EQ(halvorn().writes().pending(), 1);
        lock.release();
        settleWrites();
        EXPECT_EQ(rows(), c.rows);
    }
    EXPECT_TRUE(halvorn().mapData().events.isEmpty());
    EXPECT_EQ(halvorn().unacked(), 0);
    EXPECT_EQ(app().errorLog.entryCount(), errorsBefore);
}

// A write that fails is said as before (the status log and the error log)
// and the lists stay as they were.
TEST_F(HalvornWholeProgram, AnEventWhoseWriteFailsIsSaid)
{
    switchOn();
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE s_halvorn TO s_halvorn_away")));
    const int errorsBefore = app().errorLog.entryCount();
    ASSERT_TRUE(peer.send(test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a")));
    ASSERT_TRUE(waitUntil([&] { return app().errorLog.entryCount() > errorsBefore; }));
    EXPECT_TRUE(app().errorLog.entry(app().errorLog.entryCount() - 1).contains(QStringLiteral("s_halvorn")))
        << app().errorLog.entry(app().errorLog.entryCount() - 1).toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE s_halvorn_away TO s_halvorn")));
    EXPECT_TRUE(halvorn().mapData().events.isEmpty());
}

// Events whose writes still wait for a held s_halvorn when the program is
// closed (SIGTERM's way out): the close ends within its bound without
// waiting for the table, and its list of what was not saved says how many
// events were not stored.
TEST_F(HalvornWholeProgram, EventsWaitingForAHeldTableAtTheCloseAreNamedInItsList)
{
    switchOn();
    test::TableLock lock(wired()->program().data().connection(), QStringLiteral("LOCK TABLES s_halvorn READ"),
                         testCapMs(kHangCapMs));
    ASSERT_TRUE(lock.locked());
    ASSERT_TRUE(peer.send(test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a")
                          + test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b")));
    ASSERT_TRUE(waitUntil([&] { return halvorn().writes().pending() == 2; }));

    QElapsedTimer clock;
    clock.start();
    wired()->program().shutdown().terminationRequested();
    const qint64 closedMs = clock.elapsed();
    EXPECT_TRUE(lock.held()) << "the close waited for the table";
    EXPECT_LT(closedMs, testCapMs(Shutdown::kCloseBoundMs));
    const QString log = logLines().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("При закрытии программы не сохранено:\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\nзапись в таблицу s_halvorn не завершена: событий охраны: 2")))
        << log.toStdString();
}

// With s_halvorn held for writing by another workstation, neither the list's
// refresh (after an event, on the lamp tick) nor the tick's expiry of an
// acknowledged event runs a statement on the main connection: the window
// keeps its list and says why it is not read, and once the table is free
// the list follows the table.
TEST_F(HalvornWholeProgram, WithTheTableHeldTheEventsAreReadAndExpiredOffTheMainThread)
{
    switchOn();
    arrive(84, 7, 55.75f, 37.5f);
    settleWrites();
    ASSERT_EQ(halvorn().mapData().events.size(), 1);
    const qint32 first = halvorn().mapData().events[0].id;
    QSqlQuery idOf(db());
    ASSERT_TRUE(idOf.exec(QStringLiteral("SELECT CONNECTION_ID()")) && idOf.next());
    const qint64 mainId = idOf.value(0).toLongLong();

    const ConnectionParams params = wired()->program().data().connection();
    test::TableLock held(params, QStringLiteral("LOCK TABLES s_halvorn WRITE"), testCapMs(kHangCapMs));
    ASSERT_TRUE(held.locked());
    test::LockWaitWatch watch(params);
    ASSERT_TRUE(watch.watching());
    const int linesBefore = logLines().size();

    halvorn().refresh_mess_halvorn();
    halvorn().expireHalvornEvent(first);
    ASSERT_TRUE(peer.send(test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b")));
    // The read gives up behind the table (on its own connection) and says so.
    ASSERT_TRUE(waitUntil([&] {
        return logLines().mid(linesBefore).join(u'\n').contains(QStringLiteral("События охраны не прочитаны"));
    }));
    EXPECT_TRUE(held.held());
    EXPECT_TRUE(watch.otherWaitsNow(mainId)) << "nothing waited for the table off the main connection";
    EXPECT_FALSE(watch.sawWaiting(mainId)) << "the main connection waited for the held table";
    ASSERT_EQ(halvorn().mapData().events.size(), 1) << "a failed read emptied the list";
    EXPECT_EQ(halvorn().mapData().events[0].id, first);
    EXPECT_EQ(halvorn().halvornOpenCount(), 1);

    held.release();
    ASSERT_TRUE(waitUntil([&] {
        return halvorn().writes().pending() == 0 && halvorn().mapData().events.size() == 1
            && halvorn().mapData().events[0].id != first;
    }));
    settleWrites();
    EXPECT_EQ(rows(), QStringList({"1 0 0", "2 1 0"}));
    ASSERT_EQ(halvorn().mapData().events.size(), 1);
    EXPECT_EQ(halvorn().mapData().events[0].object, 8);
    EXPECT_EQ(halvorn().halvornOpenCount(), 2);
    watch.stop();
    EXPECT_FALSE(watch.sawWaiting(mainId)) << "the main connection waited for the held table";
}

TEST_F(HalvornWholeProgram, AcknowledgeOneTakesTheEventUnderTheClickWithinSevenPixels)
{
    switchOn();
    arrive(84, 7, 55.75f, 37.5f);
    MapWiring& map = wired()->map();
    const int zoom = map.map.curZoom;
    WorldPixel p;
    ASSERT_TRUE(calc_xy(double(37.5f), double(55.75f), zoom, app().settings.baseMapType, p));
    const auto clickAt = [&](qint64 dx, qint64 dy) {
        ASSERT_TRUE(calc_LonLat(p.x + dx, p.y + dy, zoom, app().settings.baseMapType, map.mouse.clickLon,
                                map.mouse.clickLat));
        map.controls()->itKvitMessHalvorn->setEnabled(true);
        map.controls()->itKvitMessHalvorn->trigger();
    };
    clickAt(8, 0);
    EXPECT_EQ(rows(), QStringList({"1 1 0"}));
    clickAt(0, -7);
    settleWrites();
    EXPECT_EQ(rows(), QStringList({"1 0 1"}));
    EXPECT_TRUE(halvorn().mapData().events.isEmpty());
    EXPECT_EQ(halvorn().halvornOpenCount(), 0);
}

TEST_F(HalvornWholeProgram, AcknowledgeAllNeedsTheRightAndAYes)
{
    switchOn();
    arrive(84, 7, 55.75f, 37.5f);
    arrive(19, 8, 55.5f, 37.25f);
    QAction* all = form1()->findChild<QAction*>(QStringLiteral("itKvitAllHalvorn"));
    ASSERT_NE(all, nullptr);

    QList<Right> asked;
    app().seams.shell.rightDenied.set([&](Right r) {
        asked << r;
        return true;
    });
    shown.clear();
    all->trigger();
    EXPECT_EQ(asked, QList<Right>({RightAckAllAlarms}));
    EXPECT_TRUE(shown.isEmpty());  // no question after the refusal
    EXPECT_EQ(rows(), QStringList({"1 1 0", "2 1 0"}));

    app().seams.shell.rightDenied.set([](Right) { return false; });
    all->trigger();
    settleWrites();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().title, QStringLiteral("Вы уверены?"));
    EXPECT_EQ(rows(), QStringList({"1 0 1", "2 0 1"}));
    EXPECT_TRUE(halvorn().mapData().events.isEmpty());
    EXPECT_EQ(halvorn().unacked(), 0);
}

TEST_F(HalvornWholeProgram, ACoordinateRequestIsAnsweredWithTheMapPointAndTheTypedNumbers)
{
    switchOn();
    ASSERT_TRUE(peer.send(test::halvorn_peer_request(12, 3)));
    auto* w = app().window<TfmConnect_halvorn>(u"fmConnect_halvorn");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitUntil([&] { return w->isVisible(); }));
    EXPECT_EQ(w->edObj->text(), QStringLiteral("12"));
    EXPECT_EQ(w->edPar->text(), QStringLiteral("3"));
    EXPECT_TRUE(w->btCoords->isVisible());
    EXPECT_TRUE(halvorn().Timer7()->isActive());
    wired()->map().map.curLat = 55.75;
    wired()->map().map.curLon = 37.62;
    w->edPar->setText(QStringLiteral("4"));
    w->btCoords->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(peerSaw(QStringLiteral("6012 lat 55.75 lon 37.62 object 12 partition 4")));
}

TEST_F(HalvornWholeProgram, TheSettingsWindowAppliesItsValuesAndLogsAFailedStart)
{
    auto* w = app().window<TfmSetHalvorn>(u"fmSetHalvorn");
    ASSERT_NE(w, nullptr);
    // The start-up copied the settings into the edits.
    EXPECT_EQ(w->edPort_Halvorn->text(), QString::number(peer.port()));
    QAction* item = form1()->findChild<QAction*>(QStringLiteral("itSetHalvorn"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(w->isVisible());
    w->edHost_Halvorn->setText(QStringLiteral("10.0.0.5"));
    w->edPort_Halvorn->setText(QStringLiteral("4441"));
    w->edPath_Halvorn->setText(QStringLiteral("/nonexistent/halvorn.exe /mapservice"));
    w->spTimeHalvorn->setValue(90);
    w->Button15->click();  // StartHalvorn with the command still in force
    w->btAppHalvorn->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(app().settings.halvornHost, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(app().settings.halvornPort, QStringLiteral("4441"));
    EXPECT_EQ(app().settings.halvornCommand, QStringLiteral("/nonexistent/halvorn.exe /mapservice"));
    EXPECT_EQ(app().settings.halvornActiveSeconds, 90);
    // The menu toggles: the setting, the item's mark.
    QAction* all = form1()->findChild<QAction*>(QStringLiteral("itViewAllHalvorn"));
    ASSERT_NE(all, nullptr);
    const bool before = app().settings.halvornShowAll;
    all->trigger();
    EXPECT_EQ(app().settings.halvornShowAll, !before);
    EXPECT_EQ(all->isChecked(), !before);
    w->Button15->click();
    const LineList& log = *w->linkLog();
    EXPECT_TRUE(log.line(log.lineCount() - 1).endsWith(
        QStringLiteral("Не удалось запустить: /nonexistent/halvorn.exe /mapservice")));
}

// A mebibyte of random bytes from the peer, then two events, with the
// settings window hidden and then shown: the events are stored and reach
// the map, and the link log stays within its lines and their length.
TEST_F(HalvornWholeProgram, JunkFromThePeerLeavesTheLogBoundedAndTheEventsAfterItStored)
{
    switchOn();
    auto* w = app().window<TfmSetHalvorn>(u"fmSetHalvorn");
    ASSERT_NE(w, nullptr);
    const QByteArray a = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
    const QByteArray b = test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b");
    const qsizetype maxText = qsizetype(TfmSetHalvorn::kLogLines) * TfmSetHalvorn::kLogLineChars;
    int stored = 0;
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "window shown" : "window hidden");
        w->setVisible(shown);
        const int before = int(halvorn().mapData().events.size());
        const QByteArray junk = test::halvorn_peer_junk(1 << 20, shown ? 2 : 1);
        bool sent = false;
        std::thread sender([&] { sent = peer.send(junk + a + b, 64, 2); });
        const bool arrived =
            waitUntil([&] { return halvorn().mapData().events.size() >= before + 2; }, testCapMs(120000));
        if (!arrived)
            halvorn().link().socket_disconnect();  // the peer's writes fail and its thread ends
        sender.join();
        ASSERT_TRUE(arrived) << halvorn().mapData().events.size() - before << " of 2 events";
        EXPECT_TRUE(sent);
        stored += 2;
        EXPECT_EQ(rows().size(), stored);

        const QAbstractItemModel* log = w->memo->model();
        ASSERT_LE(log->rowCount(), TfmSetHalvorn::kLogLines);
        qsizetype text = 0;
        const QString eventLine = QStringLiteral("  1010объект:7/1  84  Скрытая тревога  55.75 37.5    A  a");
        bool eventLogged = false;
        for (int row = 0; row < log->rowCount(); ++row) {
            const QString line = log->index(row, 0).data().toString();
            ASSERT_LE(line.size(), TfmSetHalvorn::kLogLineChars) << row;
            text += line.size();
            eventLogged = eventLogged || line.endsWith(eventLine);
        }
        EXPECT_LE(text, maxText);
        EXPECT_TRUE(eventLogged);
        EXPECT_LE(app().statusLog.lineCount(), StatusLog::kMaxLines + 1);
    }
    w->hide();
}

TEST_F(HalvornWholeProgram, NoAnswerThenCancelReleasesTheButton)
{
    peer.setAnswerPing(false);
    QToolButton* bt = form1()->findChild<QToolButton*>(QStringLiteral("btHalvorn"));
    bt->click();
    ASSERT_TRUE(peerSaw(QStringLiteral("6005")));
    auto* w = app().window<TfmConnect_halvorn>(u"fmConnect_halvorn");
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->btCoords->isVisible());
    EXPECT_TRUE(halvorn().Timer7()->isActive());
    w->btCancel->click();
    EXPECT_FALSE(bt->isChecked());
    EXPECT_FALSE(halvorn().link().active());
    EXPECT_FALSE(halvorn().Timer7()->isActive());
    EXPECT_TRUE(peerSaw(QStringLiteral("closed")));
}

}  // namespace
}  // namespace corvane
