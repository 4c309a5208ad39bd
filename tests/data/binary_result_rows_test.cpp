// A streamed read through the binary protocol gives every field the text the
// plain protocol gives it (numbers compared by value: the binary read writes
// a double in its fewest exact digits).
#include "data/raw_result_page.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <charconv>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

using Row = std::vector<std::optional<QByteArray>>;

// Runs one SELECT over the same stored rows twice, once per protocol of RawResultPage, and
// compares the two results field by field. readAll copies a page into owned rows, so the text
// result outlives its page and can stand beside the binary one. The two floating point columns go
// through number and are compared by value, the other columns byte for byte. A second test checks
// that a failing statement is reported by run itself, with the server's text in the error.
std::vector<Row> readAll(QSqlDatabase db, const QString& sql, RawResultPage::Protocol protocol, QString* error)
{
    std::vector<Row> rows;
    RawResultPage page(true, protocol);
    if (!page.run(db, sql, error))
        return rows;
    // next() returns false at the end of the rows and after a broken read alike, so the page's
    // error is copied out after the loop. The caller has to look at it before using the rows.
    while (page.next()) {
        Row row;
        // A null data pointer stands for SQL NULL and becomes nullopt, while an empty string has a
        // pointer and size 0 and stays a value. Passing the size keeps bytes after a NUL, as in
        // 0x00FF27.
        for (int c = 0; c < page.columns(); ++c)
            row.push_back(page.data(c) ? std::optional(QByteArray(page.data(c), page.size(c))) : std::nullopt);
        rows.push_back(std::move(row));
    }
    *error = page.error();
    return rows;
}

double number(const QByteArray& text)
{
    double d = 0;
    // from_chars ignores the locale and stops at the first character it can't use, so the check
    // below demands that it reached the end: "1.5x" would stop at the x and fail.
    const auto read = std::from_chars(text.constData(), text.constData() + text.size(), d);
    EXPECT_EQ(read.ptr, text.constData() + text.size()) << text.toStdString();
    return d;
}

class BinaryResultRowsTest : public DatabaseTest {};

TEST_F(BinaryResultRowsTest, EveryFieldReadsAsThePlainProtocolText)
{
    // This mode leaves strict checking and the bans on zero dates off, so '0000-00-00' in the
    // second row goes in whatever the server's default is.
    execOk(db(), "SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'");
    execOk(db(), "CREATE TABLE v (id BIGINT AUTO_INCREMENT PRIMARY KEY, i INT, u BIGINT UNSIGNED, "
                 "z INT(6) UNSIGNED ZEROFILL, wide BIGINT(200) UNSIGNED ZEROFILL, t TINYINT(1), d DATE, dt DATETIME, dt3 DATETIME(3), tm TIME, "
                 "tm6 TIME(6), ts TIMESTAMP NULL DEFAULT NULL, f FLOAT, g DOUBLE, s VARCHAR(400), x TEXT, "
                 "b LONGBLOB) ENGINE=MyISAM DEFAULT CHARSET=cp1251");
    execOk(db(), "INSERT INTO v (i, u, z, wide, t, d, dt, dt3, tm, tm6, ts, f, g, s, x, b) VALUES "
                 "(-2147483648, 18446744073709551615, 42, 18446744073709551615, 1, '2012-03-05', '2012-03-05 09:05:03', "
                 "'2012-03-05 09:05:03.120', '-838:59:59', '101:02:03.000004', '2012-03-05 09:05:03', 0.1, "
                 "0.30000000000000004, 'Привет ''мир''', '', 0x00FF27),"
                 "(0, 0, 0, 0, 0, '0000-00-00', '0000-00-00 00:00:00', '0001-01-01 00:00:00', '00:00:00', "
                 "'-00:00:01.5', NULL, -3.4e38, -1e-300, '', 'a\\\\b\\nc', ''),"
                 "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                 // Values longer than the room a field starts with, then short ones again.
                 "(7, 7, 7, 7, 7, '9999-12-31', '9999-12-31 23:59:59', '9999-12-31 23:59:59.999', '23:59:59', "
                 "'00:00:00', '2038-01-19 03:14:07', 1.5, 2.5, REPEAT('ж', 400), REPEAT('Длинный текст ', 400), "
                 "REPEAT(0x00FF27, 40000)),"
                 "(8, 8, 8, 8, 0, '2000-01-01', '2000-01-01 00:00:00', NULL, '-01:00:00', NULL, NULL, 1, 1, 'x', 'y', "
                 "0x01)");
    // The cast makes both protocols send f as a double. Sent as a FLOAT, the text side would be
    // rounded to a few digits and 0.1 would not compare equal by value.
    const QString sql = QStringLiteral("SELECT id, i, u, z, wide, t, d, dt, dt3, tm, tm6, ts, CAST(f AS DOUBLE), g, s, x, b "
                                       "FROM v ORDER BY id");
    QString error;
    const std::vector<Row> plain = readAll(db(), sql, RawResultPage::Protocol::Text, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const std::vector<Row> binary = readAll(db(), sql, RawResultPage::Protocol::Binary, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The fixed count keeps two equally empty results from passing as equal.
    ASSERT_EQ(plain.size(), 5u);
    ASSERT_EQ(binary.size(), plain.size());
    // Positions in the SELECT list counted from 0: 12 is CAST(f AS DOUBLE), 13 is g.
    const std::size_t floats[] = {12, 13};
    for (std::size_t r = 0; r < plain.size(); ++r) {
        ASSERT_EQ(binary[r].size(), plain[r].size());
        for (std::size_t c = 0; c < plain[r].size(); ++c) {
            const auto& want = plain[r][c];
            const auto& got = binary[r][c];
            // This has to stop the test on a mismatch, because the comparisons below dereference
            // got whenever want holds a value.
            ASSERT_EQ(got.has_value(), want.has_value()) << "row " << r << " column " << c;
            if (!want)
                continue;
            if (c == floats[0] || c == floats[1])
                EXPECT_EQ(number(*got), number(*want)) << "row " << r << " column " << c;
            else
                EXPECT_EQ(*got, *want) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(binary[0][3], QByteArray("000042")) << "a ZEROFILL integer keeps its width";
    EXPECT_EQ(binary[0][4]->size(), 200) << "a ZEROFILL integer wider than any number keeps its width";
    // Result row 3 is the fourth inserted row and column 16 is b: 3 bytes repeated 40000 times
    // make 120000.
    EXPECT_EQ(binary[3][16]->size(), 120000) << "a long blob comes whole";
}

TEST_F(BinaryResultRowsTest, AFailedStatementIsAnError)
{
    QString error;
    QSqlDatabase c = db();
    RawResultPage page(true, RawResultPage::Protocol::Binary);
    EXPECT_FALSE(page.run(c, QStringLiteral("SELECT nothing FROM no_such_table"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no_such_table"))) << error.toStdString();
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
