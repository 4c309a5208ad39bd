// The bookmark exchange menu: the table written as an SQL table file and
// read back restores every column byte for byte, and the tree is rebuilt.
#include "geo/windows/bookmark_exchange.h"
#include "tests/geo/bookmark_edit_fixture.h"

#include <QTemporaryDir>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;

class BookmarkExchangeTest : public test::BookmarkEditFixture {};

TEST_F(BookmarkExchangeTest, AnExportedTableReadBackRestoresEveryColumnByteForByte)
{
    QByteArray photo;
    for (int i = 0; i < 4096; ++i)
        photo.append(char(i * 7));  // every byte value, quotes and NUL among them
    const QString name = QStringLiteral("O'Neil \"Склад\" C:\\x\\");
    const QString comment = QStringLiteral("строка 1\r\nстрока 2 ' \" \\");
    QSqlDatabase d = db();
    insertBookmark(d, {QStringLiteral("a|b"), name, 37.617698, 55.755864, 14, true, photo, comment});
    insertBookmark(d, {QStringLiteral("a"), QString(), 255, 255, 255});
    QSqlQuery q(d);
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE bookmarks SET radius=321 WHERE b_name<>''")));
    const auto snapshot = [&] {
        QStringList out;
        QSqlQuery r(d);
        EXPECT_TRUE(r.exec(QStringLiteral("SELECT b_group, b_name, b_lon, b_lat, b_level, HEX(photo), comment, "
                                          "checked, radius FROM bookmarks ORDER BY b_name")));
        while (r.next()) {
            QStringList cols;
            for (int i = 0; i < 9; ++i)
                cols << r.value(i).toString();
            out << cols.join(QLatin1Char('\x1f'));
        }
        return out;
    };
    const QStringList before = snapshot();

    QTemporaryDir dir;
    BookmarkExchange exchange(app, *panel, *this);
    const QString file = dir.filePath(QStringLiteral("bookmarks.sql"));
    ASSERT_TRUE(exchange.itBookExportClick(file));
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM bookmarks")));
    ASSERT_TRUE(exchange.itBookImportClick(file));
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace corvane
