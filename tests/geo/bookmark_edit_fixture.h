#pragma once
// The bookmark editor over a real table: a fresh schema, the Bookmarks,
// the panel (pinned) and the editor, dialogs answered by a hook, messages
// by the balloon's hook. Rows are read back by id and path; the editor's
// store runs on this test's database, and settle() waits for its answer.
#include "data/connection.h"
#include "geo/bookmarks.h"
#include "geo/windows/bookmark_editor.h"
#include "geo/windows/bookmarks_panel.h"
#include "shell/app.h"
#include "tests/geo/bookmark_rows.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"

#include <QDialog>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace corvane::test {

class BookmarkEditFixture : public SchemaDatabaseTest, public BookmarkDatabase {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            messages.push_back(m);
            return answer;
        });
        app.seams.shell.rightDenied.set([this](Right r) { return denied && r == RightBookmarks; });
        panel = std::make_unique<BookmarksPanel>(bookmarks, app.settings);
        panel->setPinned(true);
        editor = std::make_unique<BookmarkEditor>(app, bookmarks, *panel, *this, clipboard);
        connections = std::make_unique<FixedConnection>(params());
        editor->setConnections(connections.get());
        editor->setDialogRunner([this](QDialog* d) { return dialogAnswer ? dialogAnswer(d) : int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        editor.reset();
        panel.reset();
        SchemaDatabaseTest::TearDown();
    }

    QSqlDatabase db() const override { return SchemaDatabaseTest::db(); }
    bool connected() const override { return true; }

    // The editor's awaited answer has come and been shown.
    void settle() { ASSERT_TRUE(test::runEventsUntil([this] { return !editor->waiting(); })); }

    void reload() { ASSERT_TRUE(bookmarks.refresh_tvBookMarks(db())); }
    int node(const QString& path) const { return bookmarks.tree.groupAt(path); }
    void select(int n) { panel->selectNode(n); }

    // "group/name" of every row, by id.
    QStringList rows(const QString& where = QString()) const
    {
        QStringList out;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT b_group, b_name FROM bookmarks ") + where + QStringLiteral(" ORDER BY id")));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
        return out;
    }

    App app;
    Bookmarks bookmarks;
    BookmarkClipboard clipboard;
    std::unique_ptr<BookmarksPanel> panel;
    std::unique_ptr<FixedConnection> connections;
    std::unique_ptr<BookmarkEditor> editor;
    std::vector<BalloonMessage> messages;
    int answer = MessageBalloon::Yes;
    bool denied = false;
    std::function<int(QDialog*)> dialogAnswer;
};

}  // namespace corvane::test
