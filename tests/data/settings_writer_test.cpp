// Table params written by the settings writer on its worker: a held table
// leaves the caller free and gets the last values once freed, a table that
// cannot be written is answered with the reason, a link the server dropped
// is opened anew and the write made once more, and the store hands its
// running saves to the writer but writes the close's save itself.
#include "data/settings_writer.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

struct WriteAnswer {
    bool ok = false;
    QString error;
};

class SettingsWriterTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        connections = std::make_unique<FixedConnection>(params());
        writer = std::make_unique<SettingsWriter>(*connections);
        QObject::connect(writer.get(), &SettingsWriter::saved, writer.get(),
                         [this](bool ok, const QString& error, const QStringList&) { answers.push_back({ok, error}); });
    }

    QString storedHost()
    {
        Settings stored;
        QString error;
        EXPECT_TRUE(loadSettingsRows(db(), stored, nullptr, {}, &error)) << error.toStdString();
        return stored.remoteDbHost;
    }
    void write(const QString& host)
    {
        values.remoteDbHost = host;
        writer->write(values);
    }
    bool settle() { return runEventsUntil([this] { return !writer->busy(); }); }

    Settings values;
    std::unique_ptr<FixedConnection> connections;
    std::unique_ptr<SettingsWriter> writer;
    std::vector<WriteAnswer> answers;
};

TEST_F(SettingsWriterTest, WritesAskedWhileTheTableIsHeldLandAsTheLastValuesWhenItIsFreed)
{
    write(QStringLiteral("before.example"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(storedHost(), QStringLiteral("before.example"));
    {
        TableLock lock(params(), QStringLiteral("LOCK TABLES params WRITE"));
        ASSERT_TRUE(lock.locked());
        for (const char* host : {"one.example", "two.example", "three.example"})
            write(QString::fromLatin1(host));
        runEventsFor(100);
        EXPECT_TRUE(writer->busy());
        EXPECT_EQ(answers.size(), 1u) << "nothing is answered while the table is held";
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(storedHost(), QStringLiteral("three.example"));
    // The running write and one of the last values: the middle one never ran.
    ASSERT_EQ(answers.size(), 3u);
    for (const WriteAnswer& a : answers)
        EXPECT_TRUE(a.ok) << a.error.toStdString();
}

// A close that gave up on the held write drops the one waiting behind it:
// only the held write lands once the table is free, nothing after it.
TEST_F(SettingsWriterTest, AWaitingWriteDroppedNeverStarts)
{
    write(QStringLiteral("before.example"));
    ASSERT_TRUE(settle());
    {
        TableLock lock(params(), QStringLiteral("LOCK TABLES params WRITE"));
        ASSERT_TRUE(lock.locked());
        write(QStringLiteral("held.example"));
        write(QStringLiteral("waiting.example"));
        writer->dropWaiting();
        EXPECT_TRUE(writer->busy()) << "the held write still runs";
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(storedHost(), QStringLiteral("held.example"));
    EXPECT_EQ(answers.size(), 2u);
}

// The close gives up on a held write and cuts its link: the cut write is
// not made again on a new connection (the server may be stopping) nor
// answered after the close said it was not saved.
TEST_F(SettingsWriterTest, AHeldWriteCutAfterTheCloseGaveUpIsNotMadeAgain)
{
    write(QStringLiteral("before.example"));
    ASSERT_TRUE(settle());
    {
        TableLock lock(params(), QStringLiteral("LOCK TABLES params WRITE"));
        ASSERT_TRUE(lock.locked());
        write(QStringLiteral("held.example"));
        QElapsedTimer t;
        t.start();
        qlonglong held = 0;
        while (held == 0 && t.elapsed() < testCapMs(kHangCapMs)) {
            QSqlQuery q(db());
            if (q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST "
                                      "WHERE STATE LIKE 'Waiting for%' AND INFO LIKE '%params%'"))
                && q.next())
                held = q.value(0).toLongLong();
            else
                QThread::msleep(20);
        }
        ASSERT_NE(held, 0) << "the write never waited on the held table";
        writer->dropWaiting();
        QSqlQuery kill(db());
        ASSERT_TRUE(kill.exec(QStringLiteral("KILL %1").arg(held)));
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(storedHost(), QStringLiteral("before.example"));
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(SettingsWriterTest, ATableThatCannotBeWrittenIsAnsweredWithTheReason)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE params TO params_away")));
    write(QStringLiteral("lost.example"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_TRUE(answers[0].error.contains(QStringLiteral("params"))) << answers[0].error.toStdString();
}

TEST_F(SettingsWriterTest, ALinkTheServerDroppedIsOpenedAnewAndTheWriteMadeAgain)
{
    write(QStringLiteral("first.example"));
    ASSERT_TRUE(settle());
    // Every other client of the server is the writer's connection.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST "
                                      "WHERE ID <> CONNECTION_ID() AND COMMAND <> 'Daemon'")));
    int killed = 0;
    while (q.next()) {
        QSqlQuery kill(db());
        if (kill.exec(QStringLiteral("KILL %1").arg(q.value(0).toLongLong())))
            ++killed;
    }
    ASSERT_GE(killed, 1);
    write(QStringLiteral("second.example"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(storedHost(), QStringLiteral("second.example"));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].ok) << answers[1].error.toStdString();
}

// The store against a real connection: its running saves go to the writer,
// the close's save is written before save_params returns.
class SettingsStoreWithWriter : public SettingsWriterTest, public SettingsStoreHost {
protected:
    QSqlDatabase database() const override { return db(); }
    bool openLocal(QString*) override { return true; }
    void fillBases() override {}
    void repairTables() override {}
    void shutdown() override {}

    Session session;
    MessageBalloon balloon;
    QTemporaryDir dir;
};

TEST_F(SettingsStoreWithWriter, TheRunningSavesAndTheClosesSaveGoToTheWriterNewestLast)
{
    Settings settings;
    SettingsStore store(settings, session, balloon);
    store.setParamsFilePath(dir.filePath(QStringLiteral("params.cip")));
    store.setHost(this);
    store.setRowsWriter(writer.get());
    QObject::connect(writer.get(), &SettingsWriter::saved, writer.get(),
                     [&store](bool ok, const QString& error, const QStringList& lines) {
                         store.rowsWritten(ok, error, lines);
                     });

    TableLock lock(params(), QStringLiteral("LOCK TABLES params WRITE"));
    ASSERT_TRUE(lock.locked());
    settings.remoteDbHost = QStringLiteral("running.example");
    store.save_params();
    EXPECT_TRUE(store.rowsBeingWritten()) << "the save waits on the worker, not here";
    lock.release();
    ASSERT_TRUE(runEventsUntil([&store] { return !store.rowsBeingWritten(); }));
    EXPECT_EQ(storedHost(), QStringLiteral("running.example"));
    EXPECT_TRUE(store.lastSaveError().isEmpty()) << store.lastSaveError().toStdString();

    // The close's save does not wait on the main thread for a held table:
    // it waits on the writer, after the write still running, and lands last.
    TableLock again(params(), QStringLiteral("LOCK TABLES params WRITE"));
    ASSERT_TRUE(again.locked());
    settings.remoteDbHost = QStringLiteral("running again.example");
    store.save_params();
    session.closing = true;
    settings.remoteDbHost = QStringLiteral("closing.example");
    store.save_params();
    EXPECT_TRUE(store.rowsBeingWritten()) << "the close's save waits on the worker, not here";
    again.release();
    ASSERT_TRUE(runEventsUntil([&store] { return !store.rowsBeingWritten(); }));
    EXPECT_EQ(storedHost(), QStringLiteral("closing.example"));
    EXPECT_TRUE(store.lastSaveError().isEmpty()) << store.lastSaveError().toStdString();
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
