// The security-program link in the whole program as its entry wires it, on
// a database of its own and against the fake security program: the main
// window's button runs the connection sequence, events arrive, are stored
// and reach the map, the operator acknowledges them, and a coordinate
// request is answered from the connect window.
#include "app/halvorn_wiring.h"
#include "intake/windows/tfmconnect_halvorn.h"
#include "intake/windows/tfmsethalvorn.h"
#include "map/projection.h"
#include "shell/line_list.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/halvorn_peer.h"
#include "tests/support/test_caps.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QToolButton>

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
