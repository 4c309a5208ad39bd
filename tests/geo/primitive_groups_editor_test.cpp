// The groups dialog over its store: a list that does not read keeps the old
// list and says why, a tick that is not written goes back, a load that
// fails keeps the group's tick and the editor, and an answer that comes
// after the editor is gone or while the program closes does nothing. A map
// file's import leaves the dialog free while the tables are held, lands
// when they are freed, and a malformed file is told before anything is
// written.
#include "geo/kvq_file.h"
#include "geo/primitive_groups.h"
#include "geo/windows/primitive_groups_editor.h"
#include "geo/windows/tfmgroupprimitives.h"
#include "map/object_tool_data.h"
#include "platform/worker_call.h"
#include "shell/app.h"
#include "tests/support/run_events.h"
#include "tests/support/primitive_line.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace corvane {
namespace CORVANE_TU {

// Drives a real editor and dialog over the test database, with the fixture itself as the editor's
// host. A click, tick or import starts a request and the editor reports `waiting()` until it ends;
// `settle()` runs events up to that point, and only then are the dialog, the draft and the tables
// compared. Balloons are answered by a hook that collects their texts, and host calls are counted.
// Where an answer must come late, a `TableLock` in an inner scope holds the request back, and the
// end of that scope lets it go on, so `settle()` comes after the scope.
Primitive road(const QString& comment)
{
    return test::primitiveLine(comment);
}

class PrimitiveGroupsEditorTest : public test::SchemaDatabaseTest, public PrimitiveGroupsHost {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal assertion in the base `SetUp` returns from that function only; without this
        // check the editor would be built over a database that is not there.
        if (HasFatalFailure())
            return;
        // Stands in for the user: a balloon with only Ok gets Ok, any other gets Yes. A question
        // is therefore agreed to and counted in `messages` ahead of the outcome it leads to.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            messages.push_back(m.text);
            return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
        });
        dialog = std::make_unique<TfmGroupPrimitives>();
        // The editor takes a raw pointer to the dialog and a reference to the app and the host, so
        // the dialog must exist first and outlive it.
        editor = std::make_unique<PrimitiveGroupsEditor>(app, dialog.get(), *this);
        connections = std::make_unique<FixedConnection>(params());
        editor->setConnections(connections.get());
    }
    void TearDown() override
    {
        // The editor goes before the dialog it points to. Both resets do nothing on null, which
        // covers a `SetUp` that returned early.
        editor.reset();
        dialog.reset();
        SchemaDatabaseTest::TearDown();
    }

    // A reference to the fixture's own draft, so a test can add primitives while a request runs
    // and see what the answer does to them.
    EditorDraft& draft() override { return editorDraft; }
    void refresh_lvGrObjects() override { ++refreshed; }
    void lock_paGrObjects() override { ++locked; }
    void reloadPresets(bool) override {}
    void groupsChanged() override { ++changed; }

    // On a timeout the assertion leaves only `settle()`; the test is marked failed but goes on
    // with its next checks.
    void settle() { ASSERT_TRUE(test::runEventsUntil([this] { return !editor->waiting(); })); }
    // A group with one primitive, active, shown in the dialog's list.
    qint64 shownGroup(const QString& name)
    {
        qint64 id = 0;
        EXPECT_TRUE(addGroup(db(), name, &id));
        EXPECT_TRUE(saveIntoGroup(db(), id, {road(QStringLiteral("Дорога"))}, false).ok);
        editor->refresh_list();
        settle();
        return id;
    }
    // The row must exist: `item()` gives null outside the list.
    Qt::CheckState tick(int row) const { return dialog->lbGroups->item(row)->checkState(); }
    // A map file of "Город" with "Дорога" and "Мост".
    QString cityFile()
    {
        KvqMap map;
        map.groups = {KvqGroup{QStringLiteral("Город"), {road(QStringLiteral("Дорога")), road(QStringLiteral("Мост"))}}};
        const QString path = files.filePath(QStringLiteral("city.kvq"));
        QString error;
        EXPECT_TRUE(writeKvqFile(path, map, &error)) << error.toStdString();
        return path;
    }
    // The comments stored in group `id`.
    QStringList storedComments(qint64 id)
    {
        std::vector<Primitive> stored;
        EXPECT_TRUE(loadGroup(db(), id, stored));
        QStringList out;
        for (const Primitive& p : stored)
            out << p.comment;
        return out;
    }

    // Declared first and so destroyed last, after the editor that refers to it.
    App app;
    EditorDraft editorDraft;
    std::unique_ptr<TfmGroupPrimitives> dialog;
    std::unique_ptr<FixedConnection> connections;
    std::unique_ptr<PrimitiveGroupsEditor> editor;
    QTemporaryDir files;
    QStringList messages;
    int refreshed = 0;
    int locked = 0;
    int changed = 0;
};

TEST_F(PrimitiveGroupsEditorTest, AListThatDoesNotReadKeepsTheOldListAndSaysWhy)
{
    shownGroup(QStringLiteral("Город"));
    ASSERT_EQ(dialog->names(), QStringList{QStringLiteral("Город")});
    // A copy of the working parameters with only the socket changed, so opening is the one thing
    // that fails.
    ConnectionParams bad = params();
    bad.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    // Lives in the test body, so the editor must be off it before the test ends; the second pass
    // puts the fixture's connection back.
    FixedConnection broken(bad);
    // The connection does not open; the table does not read.
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "table dropped" : "connection broken");
        messages.clear();
        if (dropped) {
            editor->setConnections(connections.get());
            ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("DROP TABLE sobj_groups")));
        } else {
            editor->setConnections(&broken);
        }
        editor->refresh_list();
        settle();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Список групп примитивов не прочитан: ")))
            << messages[0].toStdString();
        // The prefix alone is 37 characters, so more than 40 needs at least four characters of
        // reason after it.
        EXPECT_GT(messages[0].size(), 40) << "the reason is said";
        EXPECT_EQ(dialog->names(), QStringList{QStringLiteral("Город")});
        EXPECT_TRUE(dialog->btAddGroup->isEnabled());
    }
}

TEST_F(PrimitiveGroupsEditorTest, ATickThatIsNotWrittenGoesBackAndIsTold)
{
    shownGroup(QStringLiteral("Город"));
    ConnectionParams bad = params();
    bad.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    FixedConnection broken(bad);
    editor->setConnections(&broken);
    // Changing the check state in code raises the same `itemChanged` as a click of the user, so
    // this starts the write.
    dialog->lbGroups->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(editor->waiting());
    EXPECT_FALSE(dialog->lbGroups->isEnabled()) << "no second tick meanwhile";
    settle();
    // Putting the tick back changes the item again. A single message shows that the undo was not
    // taken for another tick and sent as well.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(tick(0), Qt::Checked);
    EXPECT_TRUE(dialog->lbGroups->isEnabled());

    // Written, it stays.
    editor->setConnections(connections.get());
    dialog->lbGroups->item(0)->setCheckState(Qt::Unchecked);
    settle();
    EXPECT_EQ(tick(0), Qt::Unchecked);
    // The widget would show the new tick even if nothing were stored, so the flag is read from the
    // table.
    std::vector<PrimitiveGroupRow> rows;
    ASSERT_TRUE(readGroups(db(), rows));
    EXPECT_FALSE(rows[0].active);
}

TEST_F(PrimitiveGroupsEditorTest, ALoadThatFailsKeepsTheGroupsTickAndTheEditor)
{
    shownGroup(QStringLiteral("Город"));
    // With a primitive already in the editor the load asks before replacing it, which accounts for
    // the first of the two messages below.
    editorDraft.figures = {road(QStringLiteral("Тропа"))};
    dialog->lbGroups->setCurrentRow(0);
    // Only the coordinates go. `sobj_groups` still reads, so the list and the group's flag can be
    // checked after the failed load.
    ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("DROP TABLE sobj_coords")));
    editor->btLoadClick();
    settle();
    ASSERT_EQ(messages.size(), 2) << "the question, then the failure";
    EXPECT_FALSE(messages[1].isEmpty());
    EXPECT_EQ(tick(0), Qt::Checked);
    ASSERT_EQ(editorDraft.figures.size(), 1u);
    EXPECT_EQ(editorDraft.figures[0].comment, QStringLiteral("Тропа"));
    // The host is not told to lock its panel for a load that brought nothing.
    EXPECT_EQ(locked, 0);
    std::vector<PrimitiveGroupRow> rows;
    ASSERT_TRUE(readGroups(db(), rows));
    // A load that succeeds leaves the group inactive; still active here means the failed one
    // changed nothing in the table.
    EXPECT_TRUE(rows[0].active);
}

TEST_F(PrimitiveGroupsEditorTest, AnAnswerAfterTheEditorIsGoneOrWhileTheProgramClosesDoesNothing)
{
    shownGroup(QStringLiteral("Город"));
    // The pass without an editor runs first and builds a new one at its end, which the closing
    // pass then uses.
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "editor gone");
        messages.clear();
        refreshed = 0;
        editorDraft.figures = {road(QStringLiteral("Мост"))};
        dialog->lbGroups->setCurrentRow(0);
        {
            // Holds the save back so that the editor goes, or the closing begins, before any
            // answer can arrive.
            test::TableLock held(params(), QStringLiteral("LOCK TABLES primitives WRITE"));
            ASSERT_TRUE(held.locked());
            editor->btSaveClick();
            ASSERT_TRUE(editor->waiting());
            EXPECT_FALSE(dialog->btSave->isEnabled());
            // `giveUp()` is a static state and not part of the fixture, so it outlasts this pass
            // until `resume()` below ends it.
            if (closing)
                NestedWaits::giveUp();
            else
                editor.reset();
        }
        if (closing) {
            // The save lands in the table; the editor does not follow it.
            ASSERT_TRUE(test::runEventsUntil([this] { return !editor->waiting(); }));
            // `waiting()` has already ended; the extra events give a wrongly followed answer the
            // chance to show itself.
            test::runEventsFor(100);
            NestedWaits::resume();
        } else {
            // There is no editor left to ask about waiting, so a fixed time has to cover the end
            // of the save.
            test::runEventsFor(300);
        }
        EXPECT_EQ(messages.size(), 1) << "only the question";
        // A save that is followed takes the stored primitive out of the draft, so one left over
        // means the answer was ignored.
        ASSERT_EQ(editorDraft.figures.size(), 1u);
        EXPECT_EQ(refreshed, 0);
        if (!closing) {
            // A new editor starts without connections and needs `setConnections` before its first
            // request.
            editor = std::make_unique<PrimitiveGroupsEditor>(app, dialog.get(), *this);
            editor->setConnections(connections.get());
        }
    }
}

TEST_F(PrimitiveGroupsEditorTest, PrimitivesDrawnWhileASaveOrLoadRunsStayInTheEditor)
{
    const qint64 id = shownGroup(QStringLiteral("Город"));
    dialog->lbGroups->setCurrentRow(0);
    // The dialog was closed while the table was held, and the user drew on.
    {
        // Set before the click, so "Мост" is what the save carries; "Переезд", pushed after it, is
        // not part of the request.
        editorDraft.figures = {road(QStringLiteral("Мост"))};
        test::TableLock held(params(), QStringLiteral("LOCK TABLES primitives WRITE"));
        ASSERT_TRUE(held.locked());
        editor->btSaveClick();
        ASSERT_TRUE(editor->waiting());
        editorDraft.figures.push_back(road(QStringLiteral("Переезд")));
    }
    settle();
    ASSERT_EQ(editorDraft.figures.size(), 1u) << "the stored one leaves, the new one stays";
    EXPECT_EQ(editorDraft.figures[0].comment, QStringLiteral("Переезд"));

    {
        test::TableLock held(params(), QStringLiteral("LOCK TABLES primitives WRITE"));
        ASSERT_TRUE(held.locked());
        // At this click the draft holds only "Переезд", and that is what the yes gives up.
        // "Тоннель" is added later and must not be swept away with it.
        editor->btLoadClick();  // "replace the editor's one?" yes
        ASSERT_TRUE(editor->waiting());
        editorDraft.figures.push_back(road(QStringLiteral("Тоннель")));
    }
    settle();
    QStringList comments;
    for (const Primitive& p : editorDraft.figures)
        comments << p.comment;
    // The group's two, then the one drawn during the load; the replaced
    // one is gone.
    EXPECT_EQ(comments, (QStringList{QStringLiteral("Дорога"), QStringLiteral("Мост"), QStringLiteral("Тоннель")}));
    std::vector<PrimitiveGroupRow> rows;
    ASSERT_TRUE(readGroups(db(), rows));
    // The save and the load worked on the same group: no second one was made and its id is
    // unchanged.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, id);
}

TEST_F(PrimitiveGroupsEditorTest, AnImportWithTheTablesHeldComesBackAtOnceAndLandsWhenFreed)
{
    const qint64 id = shownGroup(QStringLiteral("Город"));
    // The panel counts as visible only inside a shown dialog, and the closing message is given
    // only while the dialog is open.
    dialog->show();
    settle();
    const QString path = cityFile();
    // Empty means no report has come, which a default report with `ok` false could not be told
    // from.
    std::optional<ImportReport> report;
    QObject::connect(editor.get(), &PrimitiveGroupsEditor::cardsImported, editor.get(),
            [&report](const ImportReport& r) { report = r; });
    messages.clear();
    {
        test::TableLock held(params(), QStringLiteral("LOCK TABLES primitives WRITE"));
        ASSERT_TRUE(held.locked());
        // True means the request was taken, not that the import succeeded; that comes later with
        // `cardsImported`.
        ASSERT_TRUE(editor->ImportCards(path, true));
        EXPECT_TRUE(held.held()) << "the import came back while the table is held";
        EXPECT_TRUE(editor->waiting());
        EXPECT_FALSE(dialog->btImport->isEnabled());
        EXPECT_FALSE(dialog->btSave->isEnabled()) << "no second request meanwhile";
        EXPECT_TRUE(dialog->panell->isVisible());
        // The steps reach the dialog through the event loop, so the label below is filled only
        // once events have run.
        test::runEventsFor(300);
        EXPECT_TRUE(editor->waiting());
        EXPECT_FALSE(report);
        EXPECT_EQ(dialog->label1->text(), QStringLiteral("Группа:Город")) << "the group's step is shown";
        // The refusal is silent: the one message counted at the end is the import's own.
        EXPECT_FALSE(editor->ImportCards(path, true)) << "not asked twice";
    }
    settle();
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->ok) << report->error.toStdString();
    EXPECT_EQ(report->primitives, 2);
    // "Дорога" was taken, so the file's one is stored as "Дорога1"; "Мост" was free and keeps its
    // name. That makes the two primitives in the report.
    EXPECT_EQ(storedComments(id),
              (QStringList{QStringLiteral("Дорога"), QStringLiteral("Дорога1"), QStringLiteral("Мост")}));
    EXPECT_TRUE(dialog->btImport->isEnabled());
    EXPECT_FALSE(dialog->panell->isVisible());
    // The panel is hidden by now, but its label keeps the last step it was given.
    EXPECT_EQ(dialog->label2->text(), QStringLiteral("Примитив:Мост"));
    ASSERT_EQ(messages.size(), 1) << messages.join(" / ").toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Импорт карт Tarvisk")));
    EXPECT_EQ(changed, 0) << "the dialog is open: the map follows when it closes";
}

TEST_F(PrimitiveGroupsEditorTest, AMalformedFileIsToldAndNothingStoredIsLost)
{
    const qint64 id = shownGroup(QStringLiteral("Город"));
    dialog->show();
    settle();
    QByteArray badText;
    QString error;
    // A primitive count that is not a number, in an archive that reads.
    const QString bad = files.filePath(QStringLiteral("bad.kvq"));
    // Packed as a proper archive, so unpacking succeeds and the failure can come only from the
    // text, where a word stands in place of the count.
    ASSERT_TRUE(zipKvqText(kvqEntryName(bad), QByteArray("1\r\nГород\r\nмного\r\n"), badText, &error));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"not an archive", QByteArray("not a zip")}, {"text that does not parse", badText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // The file must be closed first, or the bytes may still sit in the buffer when the import
        // opens it.
        f.close();
        messages.clear();
        bool reported = false;
        // Ends the connection with the pass, before the `reported` it writes to goes out of scope.
        QObject ctx;
        QObject::connect(editor.get(), &PrimitiveGroupsEditor::cardsImported, &ctx, [&reported] { reported = true; });
        // The file is read inside the call, before any request starts. That is why the message is
        // there at once, with no `settle()`.
        EXPECT_FALSE(editor->ImportCards(bad, true));
        EXPECT_FALSE(editor->waiting());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Файл карт %1 не прочитан: ").arg(bad)))
            << messages[0].toStdString();
        EXPECT_GT(messages[0].size(), QStringLiteral("Файл карт %1 не прочитан: ").arg(bad).size()) << "why is said";
        test::runEventsFor(100);
        EXPECT_FALSE(reported);
        EXPECT_FALSE(dialog->panell->isVisible());
        EXPECT_TRUE(dialog->btImport->isEnabled());
        EXPECT_EQ(dialog->names(), QStringList{QStringLiteral("Город")});
        EXPECT_EQ(storedComments(id), QStringList{QStringLiteral("Дорога")});
    }
}

TEST_F(PrimitiveGroupsEditorTest, AnImportAnsweredAfterTheDialogClosedOrWhileTheProgramClosesOnlyLands)
{
    const qint64 id = shownGroup(QStringLiteral("Город"));
    const QString path = cityFile();
    // Grows over the passes, since both imports land in the same group.
    QStringList expected{QStringLiteral("Дорога")};
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "dialog closed");
        // The first pass hides the dialog, so each pass has to open it again.
        dialog->show();
        settle();
        messages.clear();
        changed = 0;
        std::optional<ImportReport> report;
        QObject ctx;
        QObject::connect(editor.get(), &PrimitiveGroupsEditor::cardsImported, &ctx,
                [&report](const ImportReport& r) { report = r; });
        {
            test::TableLock held(params(), QStringLiteral("LOCK TABLES primitives WRITE"));
            ASSERT_TRUE(held.locked());
            ASSERT_TRUE(editor->ImportCards(path, true));
            // Here the editor outlives both cases; only the dialog is hidden, or the program is
            // closing.
            if (closing)
                NestedWaits::giveUp();
            else
                dialog->hide();
        }
        settle();
        test::runEventsFor(100);
        if (closing)
            NestedWaits::resume();
        // The data is in the tables either way.
        if (closing)
            expected << QStringLiteral("Дорога2") << QStringLiteral("Мост1");
        else
            expected << QStringLiteral("Дорога1") << QStringLiteral("Мост");
        // The first pass finds "Дорога" taken and adds "Дорога1" and "Мост". The second finds all
        // three taken, so it adds "Дорога2" and "Мост1".
        EXPECT_EQ(storedComments(id), expected);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" / ").toStdString();
        if (closing) {
            EXPECT_FALSE(report) << "not followed while the program closes";
            EXPECT_EQ(changed, 0);
        } else {
            ASSERT_TRUE(report);
            EXPECT_TRUE(report->ok);
            // With the dialog open this count stays 0 after an import; here the dialog is already
            // hidden, so the answer itself has to tell the host.
            EXPECT_EQ(changed, 1) << "the stored layer follows the change";
        }
    }

    // A failure after the dialog closed goes to the status log.
    dialog->show();
    settle();
    messages.clear();
    // The file still parses and the request is taken; the import fails only on the worker, when it
    // needs the dropped table.
    ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("DROP TABLE sobj_coords")));
    {
        // Without the lock the failure could arrive before `hide()` and be told in a balloon.
        test::TableLock held(params(), QStringLiteral("LOCK TABLES primitives WRITE"));
        ASSERT_TRUE(held.locked());
        ASSERT_TRUE(editor->ImportCards(path, true));
        dialog->hide();
    }
    settle();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" / ").toStdString();
    const QStringList log = app.statusLog.model()->stringList();
    ASSERT_FALSE(log.isEmpty());
    // The last entry is the newest, and it names the file because no dialog is open to show which
    // import it was.
    EXPECT_TRUE(log.last().contains(QStringLiteral("Импорт карт из %1 прерван: ").arg(path))) << log.last().toStdString();
}

}  // namespace
}  // namespace corvane
