// The incoming-messages list and its window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include "intake/messages_model.h"
#include "intake/windows/tfm_mess_gps.h"

namespace corvane {
namespace CORVANE_TU {

// The number n ties the fields together: the times lie n seconds after a fixed start and the text
// is "m" plus n, so a test can tell from the text which entry a row shows.
mess_auto entry(int idObj, int n)
{
    mess_auto e;
    e.idObj = idObj;
    e.msgTime = 45000 + n / 86400.0;
    e.recvTime = 45000.5 + n / 86400.0;
    e.text = QStringLiteral("m%1").arg(n);
    return e;
}

TEST(MessagesModel, KeepsTheNewest5000AndNamesOnlyObjectsStillListed)
{
    MessagesModel m;
    int resets = 0, inserted = 0, removed = 0;
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        EXPECT_EQ(first, 0);
        inserted += last - first + 1;
    });
    QObject::connect(&m, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    // Object 1 occurs in this batch alone. Once its three entries are trimmed, its id must leave
    // the object list too.
    mess_auto_array batch{entry(1, 0), entry(1, 1), entry(1, 2)};
    m.addtotable(batch);
    // The 50 batches of 100 bring the total to 5003, numbered 0 to 5002, so exactly m0, m1 and m2
    // exceed the limit of 5000. The ids cycle through 2, 3 and 4, and the last entry (i = 99)
    // belongs to object 2.
    for (int b = 0; b < 50; ++b) {
        mess_auto_array more;
        for (int i = 0; i < 100; ++i)
            more.append(entry(2 + (i % 3), 3 + b * 100 + i));
        m.addtotable(more);
    }
    EXPECT_EQ(m.entryCount(), 5000);
    EXPECT_EQ(m.rowCount(), 5000);
    EXPECT_EQ(inserted, 5003);
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(resets, 0);  // appended, never refilled
    EXPECT_EQ(m.objectIds(), (QVector<int>{2, 3, 4}));
    // Newest first.
    EXPECT_EQ(m.data(m.index(0, 3)).toString(), QStringLiteral("m5002"));
    EXPECT_EQ(m.data(m.index(4999, 3)).toString(), QStringLiteral("m3"));
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), QStringLiteral("2"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Спутниковое время"));
}

TEST(MessagesModel, FilterShowsOneObjectNewestFirstAndTrimsWithTheList)
{
    MessagesModel m;
    m.addtotable({entry(7, 1), entry(8, 2), entry(7, 3)});
    m.setFilter(7);
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.entryAt(0).text, QStringLiteral("m3"));
    EXPECT_EQ(m.entryAt(1).text, QStringLiteral("m1"));
    // An entry of another object is stored but must not change the filtered rows.
    m.addtotable({entry(8, 4)});
    EXPECT_EQ(m.rowCount(), 2);
    m.addtotable({entry(7, 5)});
    EXPECT_EQ(m.entryAt(0).text, QStringLiteral("m5"));
    // A filter that matches nothing shows nothing.
    m.setFilter(99);
    EXPECT_EQ(m.rowCount(), 0);
    // Filter 0 means no filter: all five entries come back, including m4, which was added while
    // object 7 was selected.
    m.setFilter(0);
    EXPECT_EQ(m.rowCount(), 5);
    // Trimming takes the oldest shown rows away at the bottom.
    m.setFilter(7);
    mess_auto_array many;
    for (int i = 0; i < MessagesModel::kMaxEntries - 3; ++i)
        many.append(entry(8, 100 + i));
    m.addtotable(many);  // 5 + 4997: the two oldest (m1 of 7, m2 of 8) leave
    EXPECT_EQ(m.entryCount(), 5000);
    // Object 7 had m1, m3 and m5. Only m1 was old enough to be trimmed, so m3 is now the bottom
    // row.
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.entryAt(1).text, QStringLiteral("m3"));
    // The filter for 7 is still set here, so the empty object list is what proves that the entries
    // themselves are gone.
    m.clear();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_TRUE(m.objectIds().isEmpty());
}

TEST(MessagesWindow, ObjectFilterClearingAndClosing)
{
    TfmMessGps w;
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Загрузчик сообщений"));
    auto* combo = w.findChild<QComboBox*>(QStringLiteral("cbObjects"));
    auto* tbl = w.findChild<QTableView*>(QStringLiteral("tbl"));
    auto* clear = w.findChild<QPushButton*>(QStringLiteral("TeButton1"));
    auto* close = w.findChild<QPushButton*>(QStringLiteral("TeButton2"));
    // The widgets are looked up by object name, and a renamed one gives null. The test must stop
    // here, before they are used.
    ASSERT_TRUE(combo && tbl && clear && close);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Все объекты"));

    w.addtotable({entry(5, 1), entry(6, 2), entry(5, 3)});
    // Two entries of object 5 give one item, so the count is the "all objects" item plus 5 and 6.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("5"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("6"));
    combo->setCurrentIndex(2);
    EXPECT_EQ(tbl->model()->rowCount(), 1);
    // A new batch keeps the chosen object.
    w.addtotable({entry(4, 4), entry(6, 5)});
    // The choice is checked by its text, since a new object may move the items. Object 6 now has
    // m2 and m5, with m5 on top.
    EXPECT_EQ(combo->currentText(), QStringLiteral("6"));
    EXPECT_EQ(tbl->model()->rowCount(), 2);
    EXPECT_EQ(tbl->model()->data(tbl->model()->index(0, 3)).toString(), QStringLiteral("m5"));
    combo->setCurrentIndex(0);
    EXPECT_EQ(tbl->model()->rowCount(), 5);
    EXPECT_GT(tbl->columnWidth(3), 0);

    clear->click();
    EXPECT_EQ(tbl->model()->rowCount(), 0);
    // Clearing also drops the object items and leaves just the first one.
    EXPECT_EQ(combo->count(), 1);

    bool closed = false;
    QObject::connect(&w, &TfmMessGps::closed, [&] { closed = true; });
    w.show();
    close->click();
    // This is checked straight after the click with no event loop run, so the signal has to be
    // emitted during the click itself.
    EXPECT_TRUE(closed);
    EXPECT_FALSE(w.isVisible());
    // The list survives hiding and showing.
    w.addtotable({entry(9, 9)});
    // The entry was added while the window was hidden. The single row shows that it was kept and
    // that the earlier clearing still holds.
    w.show();
    EXPECT_EQ(tbl->model()->rowCount(), 1);
}

}  // namespace
}  // namespace corvane
