// refresh_sgs writes the report grids' header rows in the current language
// into the grids the registered windows hold, and fits their columns.
#include "shell/language_grids.h"

#include "shell/language.h"
#include "shell/language_headers.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// A read-only model that answers its header from the named texts at the
// moment it is asked, as the program's message list does.
class LiveHeaderModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return 1; }
    int columnCount(const QModelIndex& = {}) const override { return 4; }
    QVariant data(const QModelIndex&, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("x")) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return restr(1107 + section);
        return QAbstractTableModel::headerData(section, o, role);
    }
};

// A window that fits its own grid, counting the calls.
class SelfFittingWindow : public QWidget {
    Q_OBJECT
public:
    int fits = 0;
    Q_INVOKABLE void auto_size() { ++fits; }
};

QString tableHeader(QTableWidget* t, int c)
{
    QTableWidgetItem* item = t->horizontalHeaderItem(c);
    return item ? item->text() : QStringLiteral("<none>");
}

QStringList treeHeader(QTreeWidget* t)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out.append(t->headerItem()->text(c));
    return out;
}

class LanguageGrids : public ::testing::Test {
protected:
    void SetUp() override
    {
        lang.scan(QDir::tempPath() + "/corvane-no-such-folder");  // Russian, then english
        lang.setlanguage(0);

        main.setObjectName("Form1");
        auto* lay = new QVBoxLayout(&main);
        sessions = new QTableWidget(0, 4, &main);  // two named headers, four columns
        sessions->setObjectName("sgSessions");
        sessions->setColumnWidth(0, 3);
        lay->addWidget(sessions);

        polygon.setObjectName("fmPolygon");
        lines = new QTreeWidget(&polygon);
        lines->setObjectName("lvLines");
        lines->setColumnCount(4);

        messages.setObjectName("fmMessGps");
        tbl = new QTableView(&messages);
        tbl->setObjectName("tbl");
        tbl->setModel(&live);
        QObject::connect(&live, &QAbstractItemModel::headerDataChanged,
                         [this](Qt::Orientation o, int first, int last) {
                             if (o == Qt::Horizontal && first == 0 && last == 3)
                                 ++headerChanges;
                         });

        // A grid of the same name in a window of another name is not one of them.
        other.setObjectName("fmOther");
        stranger = new QTableWidget(0, 2, &other);
        stranger->setObjectName("sgSessions");

        for (QWidget* w : {&main, &polygon, static_cast<QWidget*>(&messages), &other})
            lang.registerWindow(w);
    }
    void TearDown() override { lang.setlanguage(0); }

    void switchTo(int index)
    {
        ASSERT_EQ(lang.setlanguage(index), index);
        lang.refresh_sgs();
    }

    Language& lang = Language::instance();
    QWidget main;
    QTableWidget* sessions = nullptr;
    QWidget polygon;
    QTreeWidget* lines = nullptr;
    SelfFittingWindow messages;
    QTableView* tbl = nullptr;
    LiveHeaderModel live;
    int headerChanges = 0;
    QWidget other;
    QTableWidget* stranger = nullptr;
};

TEST_F(LanguageGrids, HeadersFollowTheLanguageInTheirOwnWindowsOnly)
{
    switchTo(1);
    EXPECT_EQ(tableHeader(sessions, 0), "Object");
    EXPECT_EQ(tableHeader(sessions, 1), "Session");
    EXPECT_EQ(tableHeader(sessions, 2), "<none>");  // beyond the named headers: untouched
    EXPECT_EQ(treeHeader(lines), QStringList({"Code", "Category", "Description", "Name"}));
    EXPECT_EQ(headerChanges, 1);
    EXPECT_EQ(tbl->model()->headerData(0, Qt::Horizontal).toString(), "Received");
    EXPECT_EQ(messages.fits, 1);  // the window fits its own grid
    EXPECT_EQ(tableHeader(stranger, 0), "<none>");

    switchTo(0);
    EXPECT_EQ(tableHeader(sessions, 0), u8("Объект"));
    EXPECT_EQ(tableHeader(sessions, 1), u8("Сессия"));
    // "Description" is the same in both languages.
    EXPECT_EQ(treeHeader(lines), QStringList({u8("Код"), u8("Категория"), "Description",
                                              u8("Наименование")}));
    EXPECT_EQ(headerChanges, 2);
    EXPECT_EQ(tbl->model()->headerData(0, Qt::Horizontal).toString(), u8("Получено"));
}

TEST_F(LanguageGrids, ReturnsTheGridsFoundAndFitsTheirColumns)
{
    const QStringList written = refreshGridHeaders(lang.windows());
    EXPECT_EQ(written, QStringList({"sgSessions", "fmMessGps.tbl", "fmPolygon.lvLines"}));
    // All columns of sgSessions fitted: the header text plus the margin.
    const int objectWidth = sessions->fontMetrics().horizontalAdvance(u8("Объект"));
    EXPECT_GE(sessions->columnWidth(0), objectWidth + 12);
}

TEST_F(LanguageGrids, DestroyedWindowIsNoLongerVisited)
{
    auto* late = new QWidget;
    late->setObjectName("fmSliv");
    auto* sliv = new QTableWidget(0, 5, late);
    sliv->setObjectName("sgSliv");
    lang.registerWindow(late);
    switchTo(1);
    EXPECT_EQ(tableHeader(sliv, 0), u8("  №  "));
    EXPECT_EQ(tableHeader(sliv, 4), "Place");
    delete late;
    switchTo(0);  // must not touch the deleted grid
    EXPECT_EQ(tableHeader(sessions, 0), u8("Объект"));
}

TEST(LanguageGridWriter, ModelsTakingHeaderDataAndLongerHeaders)
{
    QStandardItemModel model(0, 3);
    QTableView view;
    view.setModel(&model);
    int changes = 0;
    QObject::connect(&model, &QAbstractItemModel::headerDataChanged, [&] { ++changes; });
    writeGridHeader(&view, {"a", "b", "c", "d"});  // the fourth has no column
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "a");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "c");
    EXPECT_EQ(changes, 3);  // one per column set, no extra notice

    QTableWidget table(0, 2);
    table.setHorizontalHeaderLabels({"old", "kept"});
    writeGridHeader(&table, {"new"});
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), "new");
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), "kept");

    writeGridHeader(nullptr, {"x"});  // no grid: nothing happens
}

TEST(LanguageGridWriter, LeadingColumnsFitting)
{
    QTableWidget table(1, 3);
    table.setItem(0, 0, new QTableWidgetItem(QString(40, u'W')));
    table.setItem(0, 2, new QTableWidgetItem(QString(40, u'W')));
    table.setColumnWidth(0, 5);
    table.setColumnWidth(2, 5);
    const int before = table.columnWidth(2);
    fitGridColumns(&table, 2);
    EXPECT_GT(table.columnWidth(0), 100);
    EXPECT_EQ(table.columnWidth(2), before);  // beyond the fitted columns
}

}  // namespace
}  // namespace corvane

#include "language_grids_test.moc"
