// ImportCards as the window sees it, its two halves around the writing run
// here one after the other: a file that does not read is refused before
// anything is asked or written, a cancelled mode question writes nothing,
// the modes given are the ones used, and a failing statement ends the
// import with a warning that counts what was written.
#include "geo/kvq_import.h"
#include "geo/cards_import_window.h"
#include "geo/kvq_file.h"
#include "geo/primitive_groups.h"
#include "tests/support/schema_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace corvane {
namespace CORVANE_TU {

struct ScriptedImportWindow : CardsImportWindow {
    QStringList calls;
    bool answer = true;
    ImportModes modes;
    int groupLines = 0;
    int primitiveLines = 0;

    bool askModes(ImportModes& m) override
    {
        calls << QStringLiteral("modes %1 %2").arg(m.group).arg(m.primitive);
        if (answer)
            m = modes;
        return answer;
    }
    void showProgress(bool on) override { calls << (on ? "shown" : "hidden"); }
    void groupStarted(const QString&, int, int) override { ++groupLines; }
    void primitiveStarted(const QString&, int, int) override { ++primitiveLines; }
    void warn(const QString& text) override { calls << "warn " + text; }
    void refreshList() override { calls << "refresh"; }
    void completed() override { calls << "completed"; }
};

class CardsImportTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        test::SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        // The two groups of the fixture ("Город" with three primitives, an
        // empty "Пусто") as a map file.
        QString root = qEnvironmentVariable("CORVANE_SOURCE_DIR");
        if (root.isEmpty())
            root = QCoreApplication::applicationDirPath() + QStringLiteral("/../..");
        QFile f(root + QStringLiteral("/tests/geo/data/two_groups.kvqg"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        KvqMap map;
        QString error;
        ASSERT_TRUE(parseKvqText(f.readAll(), map, &error)) << error.toStdString();
        path = dir.filePath(QStringLiteral("city.kvq"));
        ASSERT_TRUE(writeKvqFile(path, map, &error)) << error.toStdString();
    }
    // The halves with the writing between them, on this thread.
    ImportReport importCards(const QString& file)
    {
        KvqMap map;
        ImportModes modes;
        ImportReport r;
        if (!startCards(file, window, map, modes, r))
            return r;
        r = importKvq(db(), map, modes, &window);
        finishCards(file, r, window);
        return r;
    }
    QStringList groupNames()
    {
        std::vector<PrimitiveGroupRow> rows;
        EXPECT_TRUE(readGroups(db(), rows));
        QStringList out;
        for (const PrimitiveGroupRow& g : rows)
            out << g.name;
        return out;
    }

    QTemporaryDir dir;
    QString path;
    ScriptedImportWindow window;
};

TEST_F(CardsImportTest, AFileThatDoesNotReadIsRefusedBeforeTheQuestion)
{
    const QString broken = dir.filePath(QStringLiteral("broken.kvq"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    f.close();
    const ImportReport r = importCards(broken);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    ASSERT_EQ(window.calls.size(), 1);
    EXPECT_EQ(window.calls[0], QStringLiteral("warn Файл карт %1 не прочитан: %2").arg(broken, r.error));
    EXPECT_TRUE(groupNames().isEmpty());
}

TEST_F(CardsImportTest, ACancelledQuestionWritesNothing)
{
    window.answer = false;
    const ImportReport r = importCards(path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(window.calls, QStringList{"modes 2 2"}) << "the question starts at two and two";
    EXPECT_TRUE(groupNames().isEmpty());
}

TEST_F(CardsImportTest, TheModesGivenAreUsedAndTheListIsReadAgain)
{
    ASSERT_TRUE(importCards(path).ok);
    EXPECT_EQ(window.calls, (QStringList{"modes 2 2", "shown", "hidden", "refresh", "completed"}));
    EXPECT_EQ(window.groupLines, 2);
    EXPECT_EQ(window.primitiveLines, 3);
    // A new name for a group that is there already.
    window.modes = ImportModes{3, 2};
    const ImportReport r = importCards(path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.primitives, 3);
    EXPECT_EQ(groupNames(), (QStringList{QStringLiteral("Город"), QStringLiteral("Пусто"),
                                         QStringLiteral("Город1"), QStringLiteral("Пусто1")}));
}

TEST_F(CardsImportTest, AFailingStatementEndsWithTheCountsWritten)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE sobj_coords")));
    const ImportReport r = importCards(path);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(window.calls.mid(0, 4), (QStringList{"modes 2 2", "shown", "hidden", "refresh"}));
    ASSERT_EQ(window.calls.size(), 5) << window.calls.join(" / ").toStdString();
    EXPECT_EQ(window.calls[4],
              QStringLiteral("warn Импорт карт из %1 прерван: %2. Записано групп: %3, примитивов: %4, вершин: %5.")
                  .arg(path, r.error)
                  .arg(r.groups)
                  .arg(r.primitives)
                  .arg(r.vertices));
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(window.calls.contains("completed"));
}

}  // namespace CORVANE_TU
}  // namespace corvane
