// The routes panel's operations over a real table: the right and the pin
// in front of the editing buttons, the route being laid shortened, erased
// and saved, the group dialogs, the check boxes and the quick search, and
// the export and import of the table; the editor's store: its changes run
// on a worker, the rows come back with a change, a connection that does not
// open is told and never shown as an empty tree, a held table leaves the
// panel answering, and an answer after the editor is gone does nothing.
#include "data/connection.h"
#include "geo/laid_routes.h"
#include "geo/route_edit_store.h"
#include "geo/windows/routes_editor.h"
#include "geo/windows/routes_panel.h"
#include "geo/windows/tfmaddgroupr.h"
#include "geo/windows/tfmaddr.h"
#include "shell/app.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

namespace corvane {
namespace CORVANE_TU {

// The fixture is itself the editor's RoutesHost, so database, connection state and track come from
// the overrides below, while the editor's worker requests go through `connections`. Balloon
// questions are answered from `answer` and dialogs by a runner that types `name`. The usual order
// in a test is insertRow(), rebuild(), settle(), then clicks on the panel's buttons, with settle()
// again before anything the worker answers is checked.
class RoutesEditorTest : public test::SchemaDatabaseTest, public RoutesHost {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so without this
        // test the objects below would be built over a database that was not set up.
        if (HasFatalFailure())
            return;
        // Questions and plain messages both pass through this hook, so a test that counts
        // `messages` counts the question asked before a delete as well.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            messages.push_back(m);
            return answer;
        });
        // The lambda reads `denied` at each call, so a test can take the right away and give it
        // back between two clicks. Other rights are not denied here.
        app.seams.shell.rightDenied.set([this](Right r) { return denied && r == RightLaidRoutes; });
        panel = std::make_unique<RoutesPanel>(routes);
        editor = std::make_unique<RoutesEditor>(app, routes, *panel, *this);
        // The editor gets a plain pointer to this object, so it has to live as long as the editor
        // does; TearDown() resets the editor explicitly while it still exists.
        connections = std::make_unique<FixedConnection>(params());
        editor->setConnections(connections.get());
        // No dialog runs its own loop: the name is typed and the OK handler called directly, and
        // the dialog's result goes back to the editor. The count goes up before the type is looked
        // at, so a dialog of another kind is counted too and then rejected.
        editor->setDialogRunner([this](QDialog* d) {
            ++dialogs;
            if (auto* r = qobject_cast<TfmAddR*>(d)) {
                r->edName->setText(name);
                r->TeButton1Click();
                return r->result();
            }
            if (auto* g = qobject_cast<TfmAddGroupR*>(d)) {
                g->edName->setText(name);
                g->TeButton1Click();
                return g->result();
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // The editor was built over the panel and uses the database, so it goes first. Leaving
        // this to the members' destructors would be too late, as those run after the base
        // TearDown().
        editor.reset();
        panel.reset();
        SchemaDatabaseTest::TearDown();
    }

    // The qualified name is needed: a plain db() here would call this override again without end.
    QSqlDatabase db() const override { return SchemaDatabaseTest::db(); }
    // The editor's awaited answer has come and been shown.
    void settle() { ASSERT_TRUE(test::runEventsUntil([this] { return !editor->waiting(); })); }
    bool connected() const override { return true; }
    void setRouteDrawing(bool down) override { drawing = down; }
    std::vector<LonLatPoint> trackPositions() override { return track; }
    double trackLengthKm() override { return trackKm; }

    // Writes on the test's own connection, past the editor, so the tree knows nothing of the row
    // until the next rebuild(). The row is stored checked, and the returned id is what nodeOf()
    // looks nodes up by.
    qint64 insertRow(const QString& group, const QString& name, int colour = 0, double length = 2.5)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO laidroutes (l_group, l_name, l_date, l_time, l_len, l_color, l_route, "
                                 "checked) VALUES (?, ?, '2026-01-02', '03:04:05', ?, ?, ?, 1)"));
        q.addBindValue(group);
        q.addBindValue(name);
        q.addBindValue(length);
        q.addBindValue(colour);
        // A row with an empty name stands for a bare group and carries no points. QByteArray("")
        // is empty but not null, so an empty text is bound and not an SQL NULL.
        q.addBindValue(name.isEmpty() ? QByteArray("") : routePointsText(std::vector<LonLatPoint>{{1, 2}, {3, 4}}));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }
    // `columns` is pasted into the SELECT as an SQL expression and must yield one value per row.
    // Ordering by id gives the order of insertion. CONCAT turns NULL if one of its parts is NULL,
    // which would show here as an empty string.
    QStringList rows(const QString& columns = QStringLiteral("CONCAT(l_group, '/', l_name)"))
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM laidroutes ORDER BY id").arg(columns)));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    App app;
    LaidRouteDraft draft;
    // Built over `draft`, so `draft` has to stay declared before it.
    LaidRoutes routes{draft};
    std::unique_ptr<RoutesPanel> panel;
    std::unique_ptr<FixedConnection> connections;
    std::unique_ptr<RoutesEditor> editor;
    std::vector<BalloonMessage> messages;
    // Yes by default, so a delete goes through unless the test sets No first.
    int answer = MessageBalloon::Yes;
    bool denied = false;
    bool drawing = false;
    int dialogs = 0;
    QString name = QStringLiteral("Новый");
    std::vector<LonLatPoint> track;
    double trackKm = 0;
};

// The click meets its gates in turn: an unpinned panel spends it on pinning, a missing right stops
// it before the dialog, and a path that already exists gets as far as the dialog and is then
// refused with a message.
TEST_F(RoutesEditorTest, AnEditingClickOnAnUnpinnedPanelOnlyPinsItAndAMissingRightChangesNothing)
{
    editor->rebuild();
    settle();
    int pins = 0;
    QObject::connect(panel.get(), &RoutesPanel::pinnedChanged, [&pins] { ++pins; });
    panel->btAddGroup2->click();
    EXPECT_TRUE(panel->isPinned());
    EXPECT_EQ(pins, 1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(rows().isEmpty());
    panel->btAddGroup2->click();
    settle();
    EXPECT_EQ(dialogs, 1);
    // The group is stored as a row with an empty l_name, hence nothing after the slash.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Новый/")});

    denied = true;
    panel->btAddGroup2->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(rows().size(), 1);
    // The same group again is refused with the message and leaves no node.
    denied = false;
    // Emptied so that messages[0] below can only be the refusal of the second group.
    messages.clear();
    panel->btAddGroup2->click();
    settle();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Группа \"Новый\" уже существует!"));
    EXPECT_EQ(rows().size(), 1);
    // One node: the group added by the first accepted click.
    EXPECT_EQ(routes.tree.size(), 1);
}

TEST_F(RoutesEditorTest, TheRouteBeingLaidIsShortenedErasedAndSavedWithTwoPointsOrMore)
{
    panel->setPinned(true);
    // A single point makes no line, so saving must stop before the dialog; removing that last
    // point then leaves the draft empty and the length at "0".
    draft.newRoutePoints = {{37.6, 55.7}};
    panel->btAddRoute->click();
    EXPECT_EQ(dialogs, 0) << "one point: nothing happens";
    panel->btDelLine->click();
    EXPECT_TRUE(draft.newRoutePoints.empty());
    EXPECT_EQ(panel->edLLength->text(), QStringLiteral("0"));

    draft.newRoutePoints = {{37.6, 55.7}, {37.7, 55.7}, {37.7, 55.8}};
    panel->edLLength->setText(QStringLiteral("17.5"));
    // 0x00AA00 is 170 * 256 = 43520, the number expected in l_color below.
    routes.pickedColor = 0x00AA00;
    panel->btAddRoute->click();
    settle();
    // Nothing is selected in the tree, so the route falls into the undefined group. It is stored
    // unchecked, with the colour picked last and the length that stood in edLLength.
    EXPECT_EQ(rows(QStringLiteral("CONCAT(l_group, '/', l_name, '/', l_color, '/', checked, '/', l_len)")),
              QStringList{QStringLiteral("Неопределенная группа!/Новый/43520/0/17.5")});
    EXPECT_EQ(draft.newRoutePoints.size(), 3u) << "the route being laid stays until erased";

    // The hook reads `answer` when the question is asked, so it has to be set before the click.
    // With No the three points stay.
    answer = MessageBalloon::No;
    panel->btDelRoute->click();
    EXPECT_EQ(draft.newRoutePoints.size(), 3u);
    EXPECT_EQ(messages.back().text, QStringLiteral("Удалить проложенный маршрут?"));
    answer = MessageBalloon::Yes;
    panel->btDelRoute->click();
    EXPECT_TRUE(draft.newRoutePoints.empty());
    // Erasing the whole route clears the length text, whereas removing its last point by btDelLine
    // left "0".
    EXPECT_TRUE(panel->edLLength->text().isEmpty());
}

TEST_F(RoutesEditorTest, EditingARouteKeepsOrTakesTheColour)
{
    const qint64 r = insertRow(QStringLiteral("a"), QStringLiteral("x"), 0x112233);
    insertRow(QStringLiteral("ab"), QStringLiteral("y"));
    editor->rebuild();
    settle();
    panel->setPinned(true);
    // nodeOf() turns a row id into a node index and gives a negative number when the tree has no
    // such row. It is looked up anew after changes, as an index need not survive a rebuilt tree.
    panel->selectNode(routes.nodeOf(qint32(r)));
    name = QStringLiteral("x2");
    panel->btEdit2->click();
    settle();
    // 0x112233 is 17 * 65536 + 34 * 256 + 51 = 1122867: the rename left the colour as it was.
    EXPECT_EQ(rows(QStringLiteral("CONCAT(l_name, '/', l_color)")).first(), QStringLiteral("x2/1122867"));
    // A colour picked in the dialog is stored and becomes the colour picked last.
    editor->routeDialog()->setColourChooser([](QColor& c) {
        // Red sits in the lowest byte of a stored colour: 10, 20, 30 are 0A, 14, 1E in hex and
        // become 0x1E140A.
        c = QColor(10, 20, 30);
        return true;
    });
    // This runner types no name. The dialog must therefore come filled with the route's present
    // one, and the last check finds "x2" still there after the second edit.
    editor->setDialogRunner([](QDialog* d) {
        auto* dlg = qobject_cast<TfmAddR*>(d);
        dlg->TeButton3Click();
        dlg->TeButton1Click();
        return dlg->result();
    });
    panel->btEdit2->click();
    settle();
    EXPECT_EQ(rows(QStringLiteral("l_color")).first(), QString::number(0x1E140A));
    EXPECT_EQ(routes.pickedColor, 0x1E140A);
    EXPECT_EQ(panel->tvRoutes->model()->data(routes.model.indexOf(routes.nodeOf(qint32(r)))).toString(),
              QStringLiteral("x2"));
}

TEST_F(RoutesEditorTest, CheckBoxesOfAGroupReachItsBranchAndTheQuickSearchFindsByPrefixOrContext)
{
    // The bar separates the levels of a path, so "Север" becomes a group in the tree though no row
    // names it alone.
    const qint64 r1 = insertRow(QStringLiteral("Север|Abc"), QStringLiteral("r1"));
    // The length has a fourth decimal on purpose: 0.4469 would read 0.447 if rounded, and the cut
    // value expected at the end is 0.446.
    const qint64 r2 = insertRow(QStringLiteral("Юг"), QStringLiteral("Xabc"), 0, 0.4469);
    editor->rebuild();
    settle();
    int checks = 0;
    QObject::connect(panel.get(), &RoutesPanel::checksChanged, [&checks] { ++checks; });
    const QModelIndex north = routes.model.indexOf(routes.tree.groupAt(QStringLiteral("Север")));
    // The index comes from routes.model and is used on the view's model, so both have to be the
    // same model. Unchecking the group must reach r1 two levels down and still emit checksChanged
    // once.
    panel->tvRoutes->model()->setData(north, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(routes.isChecked(routes.nodeOf(qint32(r1))));
    EXPECT_TRUE(routes.isChecked(routes.nodeOf(qint32(r2))));
    // Both rows were inserted checked and only r1 has been unchecked, so the inversion leaves r1
    // checked and r2 not.
    panel->btInverse2->click();
    EXPECT_TRUE(routes.isChecked(routes.nodeOf(qint32(r1))));
    EXPECT_FALSE(routes.isChecked(routes.nodeOf(qint32(r2))));

    EXPECT_TRUE(panel->chLaidRoutesContext->isChecked()) << "context search by default";
    // Set before the text, since typing is what starts the search. By prefix "ab" fits "Abc" and
    // not "Xabc"; case does not matter and groups are found as well as routes.
    panel->chLaidRoutesContext->setChecked(false);
    panel->edSearch2->setText(QStringLiteral("ab"));
    EXPECT_EQ(panel->selectedNode(), routes.tree.groupAt(QStringLiteral("Север|Abc")));
    // Clears the selection, so that the next check cannot pass on a node left selected.
    panel->selectNode(-1);
    panel->chLaidRoutesContext->setChecked(true);
    panel->edSearch2->setText(QStringLiteral("xab"));
    EXPECT_EQ(panel->selectedNode(), routes.nodeOf(qint32(r2)));
    // A click on a route with a length shows it as the route being laid
    // shows its length: cut to three decimals.
    EXPECT_EQ(panel->edLLength->text(), QStringLiteral("0.446"));
}

TEST_F(RoutesEditorTest, AnExportedTableReadBackRestoresEveryRoutesPointsAndColour)
{
    insertRow(QStringLiteral("g"), QString());
    // The apostrophe and the double quotes have to be escaped in the exported script, or the
    // statement would break when read back.
    insertRow(QStringLiteral("g|h"), QStringLiteral("O'Neil \"Склад\""), 0xABCDEF);
    insertRow(QStringLiteral("g"), QStringLiteral("второй"), 7);
    // The points are compared as hex, byte for byte. The id is left out of the text and serves
    // only for the order.
    const QString cols = QStringLiteral("CONCAT(l_group, '|', l_name, '|', l_color, '|', l_len, '|', l_date, '|', "
                                        "l_time, '|', HEX(l_route), '|', checked)");
    const QStringList before = rows(cols);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("routes.sql"));
    ASSERT_TRUE(editor->TeItem12Click(file));
    QSqlQuery q(db());
    // Deleted past the editor, so the tree needs the rebuild() below. Once it is seen empty, the
    // group found at the end can only come from the import.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM laidroutes")));
    editor->rebuild();
    settle();
    EXPECT_EQ(routes.tree.size(), 0);
    ASSERT_TRUE(editor->TeItem13Click(file));
    // Compared without settle(): the rows are in the table when the import call returns, and only
    // the tree is still to come.
    EXPECT_EQ(rows(cols), before);
    // The tree is rebuilt from the imported rows.
    settle();
    EXPECT_GE(routes.tree.groupAt(QStringLiteral("g|h")), 0);
}

TEST_F(RoutesEditorTest, TheStoreWritesAChangeAndAnswersWithTheRowsReadAfterIt)
{
    insertRow(QString(), QStringLiteral("loose"));
    RouteEditStore store;
    store.setConnections(connections.get());
    std::optional<RouteEditAnswer> got;
    quint64 awaited = 0;
    // Only the answer to the awaited ticket is kept, so one belonging to another request cannot
    // end the wait.
    QObject::connect(&store, &RouteEditStore::answered, &store, [&](quint64 t, const RouteEditAnswer& a) {
        if (t == awaited)
            got = a;
    });
    // The ticket is known only after change() has returned, so `awaited` is set after the request
    // has started. That is in time as long as answers are delivered by the event loop, which runs
    // first in runEventsUntil(). Ticket 0 means the request was refused, and waiting for it would
    // be pointless.
    auto answerTo = [&](quint64 ticket) {
        awaited = ticket;
        got.reset();
        EXPECT_NE(ticket, 0u);
        EXPECT_TRUE(test::runEventsUntil([&] { return got.has_value(); }));
        return got.value_or(RouteEditAnswer{});
    };

    RouteChange group;
    group.kind = RouteChange::Kind::InsertGroup;
    group.records.push_back(LaidRouteRecord{QStringLiteral("Север")});
    const quint64 ticket = store.change(group, true);
    // Checked before events run, while the request is still out: a second one gets ticket 0.
    EXPECT_TRUE(store.busy());
    EXPECT_EQ(store.read(), 0u) << "one request at a time";
    RouteEditAnswer a = answerTo(ticket);
    EXPECT_FALSE(store.busy());
    EXPECT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_FALSE(a.groupTaken);
    ASSERT_TRUE(a.rowsRead);
    QStringList got2;
    for (const LaidRouteRow& r : a.rows)
        got2 << r.group + QLatin1Char('/') + r.route.name;
    // The loose row has an empty l_group and comes back under the undefined group's name; the new
    // group is a row with an empty route name.
    EXPECT_EQ(got2, (QStringList{undefinedGroupName() + "/loose", "Север/"}));
    // The same path again: taken, nothing written.
    a = answerTo(store.change(group, false));
    EXPECT_TRUE(a.groupTaken);
    EXPECT_FALSE(a.reread);
    // The loose row and the group; the repeated insert added no third.
    EXPECT_EQ(rows().size(), 2);

    // A route: its id and the moment as stored (whole seconds).
    RouteChange route;
    route.kind = RouteChange::Kind::Insert;
    LaidRouteRecord r;
    r.group = QStringLiteral("Север");
    r.name = QStringLiteral("r");
    r.date = 46000;
    // The time is a fraction of a day of 86400 seconds: this is noon and 0.4 seconds, which must
    // come back as 0.5, plain noon.
    r.time = 0.5 + 0.4 / 86400;
    r.points = {{1, 2}, {3, 4}};
    route.records.push_back(r);
    a = answerTo(store.change(route, false));
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_GT(a.id, 0);
    EXPECT_TRUE(a.momentRead);
    EXPECT_DOUBLE_EQ(a.date, 46000);
    EXPECT_DOUBLE_EQ(a.time, 0.5);
}

TEST_F(RoutesEditorTest, AConnectionThatDoesNotOpenIsToldAndTheTreeIsKept)
{
    const qint64 r = insertRow(QStringLiteral("g"), QStringLiteral("x"));
    editor->rebuild();
    settle();
    panel->setPinned(true);
    // Only this copy is spoiled. The test's own connection still works, so rows() can tell what is
    // really in the table.
    ConnectionParams bad = params();
    bad.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    FixedConnection broken(bad);
    editor->setConnections(&broken);

    panel->selectNode(routes.nodeOf(qint32(r)));
    panel->btDelete2->click();
    settle();
    // The question is answered Yes, so the delete does reach the store and fails there.
    ASSERT_EQ(messages.size(), 2u) << "the question, then the failure";
    EXPECT_EQ(messages[1].text, QStringLiteral("Маршрут не удален"));
    EXPECT_EQ(messages[1].kind, BalloonKind::Error);
    EXPECT_GE(routes.nodeOf(qint32(r)), 0) << "a failed request is not shown as an empty tree";
    EXPECT_EQ(rows().size(), 1);
    // The button is disabled while an answer is awaited, and a failure has to give it back as a
    // success does.
    EXPECT_TRUE(panel->btDelete2->isEnabled());

    // A route that could not be saved is told and not added to the tree.
    draft.newRoutePoints = {{37.6, 55.7}, {37.7, 55.7}};
    const int nodes = routes.tree.size();
    panel->btAddRoute->click();
    settle();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].text, QStringLiteral("Маршрут не сохранен"));
    EXPECT_EQ(routes.tree.size(), nodes);
}

TEST_F(RoutesEditorTest, AHeldTableLeavesThePanelAnsweringAndTheDeleteLandsWhenFreed)
{
    const qint64 x = insertRow(QStringLiteral("g"), QStringLiteral("x"));
    insertRow(QStringLiteral("g"), QStringLiteral("y"));
    editor->rebuild();
    settle();
    panel->setPinned(true);
    // The WRITE lock keeps every other connection from reading or writing the table, this test's
    // own included. Rows are therefore inserted before it, and rows() must not be called until it
    // is released.
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES laidroutes WRITE"));
    ASSERT_TRUE(lock.locked());

    panel->selectNode(routes.nodeOf(qint32(x)));
    panel->btDelete2->click();
    ASSERT_TRUE(editor->waiting()) << "the click came back while the table is held";
    EXPECT_FALSE(panel->btDelete2->isEnabled());
    // A further change is refused meanwhile: no dialog opens.
    panel->btAddGroup2->click();
    // No dialog at all: the refusal comes before the user is asked for a name.
    EXPECT_EQ(dialogs, 0);
    // Gives an answer that came too early the chance to arrive and be shown; the node must still
    // be there afterwards.
    test::runEventsFor(150);
    EXPECT_TRUE(editor->waiting());
    EXPECT_GE(routes.nodeOf(qint32(x)), 0);

    lock.release();
    settle();
    EXPECT_TRUE(panel->btDelete2->isEnabled());
    EXPECT_LT(routes.nodeOf(qint32(x)), 0);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("g/y")});
    EXPECT_EQ(messages.size(), 1u) << "only the question";
}

TEST_F(RoutesEditorTest, ARebuildOnAHeldTableReturnsAtOnceAndTheTreeFillsWhenFreed)
{
    const qint64 x = insertRow(QStringLiteral("g"), QStringLiteral("x"));
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES laidroutes WRITE"));
    ASSERT_TRUE(lock.locked());
    editor->rebuild(qint32(x));
    // A read on this thread would block on the table and come back only once the lock had ended,
    // so a lock still held shows that rebuild() did not wait.
    EXPECT_TRUE(lock.held()) << "the rows were read on the main thread";
    EXPECT_TRUE(editor->waiting());
    test::runEventsFor(150);
    EXPECT_LT(routes.nodeOf(qint32(x)), 0);

    lock.release();
    settle();
    const int node = routes.nodeOf(qint32(x));
    ASSERT_GE(node, 0);
    EXPECT_EQ(panel->selectedNode(), node) << "the route asked for is selected";
    EXPECT_TRUE(messages.empty());
}

TEST_F(RoutesEditorTest, RebuildsAskedWhileAChangeRunsMakeOneReadAfterIt)
{
    const qint64 x = insertRow(QStringLiteral("g"), QStringLiteral("x"));
    editor->rebuild();
    settle();
    panel->setPinned(true);
    // Another workstation adds a route; the program asks twice for the
    // tree while a delete waits on the held table.
    const qint64 y = insertRow(QStringLiteral("h"), QStringLiteral("y"));
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES laidroutes WRITE"));
    ASSERT_TRUE(lock.locked());
    panel->selectNode(routes.nodeOf(qint32(x)));
    panel->btDelete2->click();
    ASSERT_TRUE(editor->waiting());
    // Neither call may be dropped or run beside the delete. The later one names y, so after the
    // read that follows the delete y must be both in the tree and selected.
    editor->rebuild();
    editor->rebuild(qint32(y));

    lock.release();
    settle();
    EXPECT_LT(routes.nodeOf(qint32(x)), 0);
    const int node = routes.nodeOf(qint32(y));
    ASSERT_GE(node, 0) << "the read asked during the delete was lost";
    EXPECT_EQ(panel->selectedNode(), node);
    EXPECT_EQ(messages.size(), 1u) << "only the question";
}

TEST_F(RoutesEditorTest, AnAnswerAfterTheEditorIsGoneDoesNothing)
{
    const qint64 x = insertRow(QStringLiteral("g"), QStringLiteral("x"));
    editor->rebuild();
    settle();
    panel->setPinned(true);
    const int nodes = routes.tree.size();
    {
        // The lock has to end by itself here. Destroying the editor blocks this thread until the
        // running request is done, so the test could not release the lock and would hang.
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES laidroutes WRITE"), 300);
        ASSERT_TRUE(lock.locked());
        panel->selectNode(routes.nodeOf(qint32(x)));
        panel->btDelete2->click();
        ASSERT_TRUE(editor->waiting());
        // Waits for the request running (the lock ends by itself).
        editor.reset();
    }
    // An answer still queued for the destroyed editor would be delivered now. The panel and the
    // routes outlive the editor, so a late message or rebuilt tree would show in the checks below.
    test::runEventsFor(100);
    EXPECT_EQ(messages.size(), 1u) << "only the question";
    EXPECT_EQ(routes.tree.size(), nodes) << "nobody rebuilt the tree";
}

}  // namespace
}  // namespace corvane
