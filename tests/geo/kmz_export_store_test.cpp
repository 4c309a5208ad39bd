// The KMZ export on its store's worker, as the exchange menu runs it: the
// file is written off the main thread and the outcome told in the status
// log when the store answers; a second export waits for the first; a file
// that cannot be written is told with its reason and leaves nothing.
#include "data/connection.h"
#include "geo/windows/bookmark_exchange.h"
#include "tests/geo/bookmark_edit_fixture.h"
#include "tests/support/run_events.h"

#include <QAction>
#include <QFile>
#include <QStringListModel>
#include <QTemporaryDir>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;

class KmzExportStoreTest : public test::BookmarkEditFixture {
protected:
    QString lastLogLine() const { return app.statusLog.model()->stringList().value(app.statusLog.model()->rowCount() - 1); }
};

TEST_F(KmzExportStoreTest, TheExportRunsOnTheWorkerAndIsToldWhenItAnswers)
{
    QSqlDatabase d = db();
    insertBookmark(d, {QStringLiteral("g"), QStringLiteral("Склад"), 37.617698, 55.755864, 12});
    FixedConnection connections(params());
    BookmarkExchange exchange(app, *panel, *this);
    exchange.setConnections(&connections);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marks.kmz"));

    ASSERT_TRUE(exchange.KMZ1Click(path));
    EXPECT_TRUE(exchange.kmzStore().busy());
    EXPECT_FALSE(panel->KMZ1->isEnabled()) << "the menu item waits while the export runs";
    EXPECT_FALSE(exchange.KMZ1Click(dir.filePath(QStringLiteral("again.kmz")))) << "one export at a time";

    ASSERT_TRUE(test::runEventsUntil([&] { return !exchange.kmzStore().busy(); }));
    EXPECT_TRUE(panel->KMZ1->isEnabled());
    EXPECT_EQ(lastLogLine(), QStringLiteral("Закладки выгружены в файл ") + path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(2) == QByteArray("PK")) << "a zip archive";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("again.kmz"))));
}

TEST_F(KmzExportStoreTest, AFileThatCannotBeWrittenIsToldWithItsReason)
{
    QSqlDatabase d = db();
    insertBookmark(d, {QStringLiteral("g"), QStringLiteral("Склад"), 37.617698, 55.755864, 12});
    FixedConnection connections(params());
    KmzExportStore store;
    store.setConnections(&connections);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no such folder/marks.kmz"));
    bool answered = false;
    bool ok = true;
    QString error;
    QObject::connect(&store, &KmzExportStore::exported, [&](bool o, const QString& p, const QString& e) {
        answered = true;
        ok = o;
        error = e;
        EXPECT_EQ(p, path);
    });

    ASSERT_TRUE(store.exportTo(path));
    ASSERT_TRUE(test::runEventsUntil([&] { return answered; }));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(store.busy());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(KmzExportStoreTest, WithoutConnectionsNothingStarts)
{
    KmzExportStore store;
    EXPECT_FALSE(store.exportTo(QStringLiteral("/tmp/never.kmz")));
    EXPECT_FALSE(store.busy());
}

}  // namespace
}  // namespace corvane
