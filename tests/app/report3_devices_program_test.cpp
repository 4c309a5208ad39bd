// The sensor list of the page "По сработке датчиков" in the whole program as
// its entry wires it: the list holds the chosen object's sensors whatever
// came first, the choice of the object or the opening of the page, and also
// for the object chosen at start-up.
#include "analysis/windows/report3_page.h"
#include "analysis/windows/reports_panel.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/report_pages_wiring.h"
#include "app/reports_wiring.h"
#include "data/objects.h"
#include "data/windows/objects_tree.h"
#include "monitor/track_monitor.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/test_caps.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// The tests drive the real wiring end to end: rows go into the database, the lists are reloaded,
// an object is chosen and the page opened in either order, and the sensor list is read back.
// Helpers that use ASSERT_ macros must return void, because such a macro leaves its function with
// a bare return.
class Report3DevicesProgram : public test::WiredProgramTest {
protected:
    Report3DevicesProgram() : WiredProgramTest(QStringLiteral("r3d")) {}

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    // Car 41 reported sensors 5 and 2 today (on and off); car 42 sensor 9.
    void addObjects()
    {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name, active) VALUES (41, 'Car41', '1'), "
                            "(42, 'Car42', '1')"));
        // The speed column carries the sensor number in the sensor messages: codes 234 and 235
        // with speed 5 give sensor 5, code 106 with speed 2 gives sensor 2. The row with code 255
        // and speed 40 must add nothing, so car 41 lists 2 and 5, not 40.
        exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite) VALUES "
                            "(41, '%1', '00:00:01', 55.0, 37.00, 5, 234, 9),"
                            "(41, '%1', '00:00:02', 55.0, 37.01, 5, 235, 9),"
                            "(41, '%1', '00:00:03', 55.0, 37.02, 2, 106, 9),"
                            "(41, '%1', '00:00:04', 55.0, 37.03, 40, 255, 9),"
                            "(42, '%1', '00:00:01', 56.0, 38.00, 9, 107, 9)")
                 .arg(today));
        // The rows were written behind the program's back, so its object list is reloaded first
        // and the tree after it; choose() matches tree nodes by their position in that list.
        ASSERT_TRUE(wired()->program().refresh_all_objects());
        wired()->objects().refresh_objects();
    }

    ObjectsTree* tree() { return wired()->objects().tree(); }
    SensorReportPage& page() { return wired()->reports().pages().report3(); }
    ReportsPanel& panel() { return *wired()->reports().panel(); }

    // Gives a position in the program's object list, which is neither the object's id nor a row of
    // the tree.
    int positionOf(qint32 idObj) { return wired()->program().objects().ind_from_id_obj(idObj); }

    // Searches depth first and returns an invalid index when nothing matches. A row with children
    // is never taken: without position data it would read as 0 and pass for the first object.
    QModelIndex nodeOf(int position, const QModelIndex& parent = QModelIndex())
    {
        QStandardItemModel* m = tree()->treeModel();
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            if (i.data(ObjectsTree::kPositionRole).toInt() == position && m->rowCount(i) == 0)
                return i;
            if (const QModelIndex inner = nodeOf(position, i); inner.isValid())
                return inner;
        }
        return QModelIndex();
    }

    // The user picks the object's node in the tree's popup; the deferred
    // selection runs to its end.
    void choose(qint32 idObj)
    {
        const QModelIndex node = nodeOf(positionOf(idObj));
        ASSERT_TRUE(node.isValid());
        tree()->treeView()->setCurrentIndex(node);
        // The row counts within the node's parent and does not identify a nested node by itself,
        // so the current index is set before the signal.
        emit tree()->activated(node.row());
        ASSERT_EQ(wired()->monitor().selectedObject(), positionOf(idObj));
        QElapsedTimer t;
        t.start();
        // Events are handled in slices of up to 20 ms until the timer stops or the cap runs out;
        // the check after the loop tells the two apart.
        while (tree()->tmSelect().isActive() && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(tree()->tmSelect().isActive());
        ASSERT_TRUE(wired()->monitor().monitor.controller.waitIdle());
        settle();
    }

    // The panel "Отчеты" opened with its button, then the sensors' page.
    void openPage()
    {
        auto* bt = form1()->findChild<QToolButton*>(QStringLiteral("btReports"));
        ASSERT_NE(bt, nullptr);
        // A click on a checked button would close the panel, and openPage() may be called with it
        // already open.
        if (!bt->isChecked())
            bt->click();
        QTabWidget* pager = panel().AdvOfficePager3;
        for (int i = 0; i < pager->count(); ++i)
            if (pager->widget(i)->isAncestorOf(panel().pageOfPeriodTag(SensorReportPage::kTag)->page))
                pager->setCurrentIndex(i);
        ASSERT_TRUE(page().cbDevice->isVisible());
        settle();
    }

    void settle()
    {
        // Handling events can start a reading, and a finished reading can leave events to handle,
        // so the two waits alternate for several rounds.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_TRUE(page().waitIdle());
        }
    }

    QStringList devices()
    {
        QStringList out;
        for (int i = 0; i < page().cbDevice->count(); ++i)
            out << page().cbDevice->itemText(i);
        // The order is that of text, so "10" would come before "2" in an expected list. Duplicates
        // stay: sensor 5, reported twice, must still appear once.
        out.sort();
        return out;
    }
};

TEST_F(Report3DevicesProgram, TheObjectChosenBeforeThePageOpensFillsTheList)
{
    addObjects();
    form1()->resize(1200, 800);
    choose(41);
    openPage();
    EXPECT_EQ(devices(), (QStringList{QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_FALSE(page().cbDevice->currentText().isEmpty());
}

TEST_F(Report3DevicesProgram, ThePageOpenedFirstFollowsEveryChoiceOfObject)
{
    addObjects();
    form1()->resize(1200, 800);
    openPage();
    // With no object chosen yet, the open page has nothing to list.
    EXPECT_TRUE(devices().isEmpty());
    choose(41);
    EXPECT_EQ(devices(), (QStringList{QStringLiteral("2"), QStringLiteral("5")}));
    choose(42);
    // Exact equality also shows that car 41's sensors were replaced, not added to.
    EXPECT_EQ(devices(), QStringList{QStringLiteral("9")});
    EXPECT_EQ(page().cbDevice->currentText(), QStringLiteral("9"));
}

TEST_F(Report3DevicesProgram, TheObjectSelectedWithoutTheTreesTimerFillsTheList)
{
    // Start-up and the other windows select an object without the deferred
    // selection (the default object, the status board, the directory).
    addObjects();
    form1()->resize(1200, 800);
    openPage();
    // Takes the position, not the id 42, and bypasses choose() with its wait for the timer.
    ASSERT_TRUE(tree()->selection_object(positionOf(42)));
    settle();
    EXPECT_EQ(devices(), QStringList{QStringLiteral("9")});
}

TEST_F(Report3DevicesProgram, ThePageShownAgainReadsTheSensorsAgain)
{
    addObjects();
    form1()->resize(1200, 800);
    choose(41);
    openPage();
    ASSERT_EQ(devices(), (QStringList{QStringLiteral("2"), QStringLiteral("5")}));
    // A sensor reported meanwhile shows when the page is shown next.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Neither the object list is reloaded nor the object chosen again, so sensor 7 can come only
    // from a new reading when the page is shown.
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite) VALUES "
                        "(41, '%1', '00:00:05', 55.0, 37.04, 7, 234, 9)")
             .arg(today));
    // Leaving for the first tab makes the return a real tab change; the panel itself stays open.
    panel().AdvOfficePager3->setCurrentIndex(0);
    settle();
    openPage();
    EXPECT_EQ(devices(), (QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("7")}));
}

}  // namespace
}  // namespace corvane
