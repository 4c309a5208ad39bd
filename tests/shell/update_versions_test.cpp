/*
 * Exercises the reading of version texts: versionDate turns the end of one version into a QDate,
 * invalid when no real date stands there, and parseVersionFile splits a file's bytes into release
 * and beta or returns false with a reason.
 */
#include "shell/update_versions.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(UpdateVersions, TheDateIsTheLastTenCharacters)
{
    // The row with the trailing space holds only if the text is trimmed first: its raw last ten
    // characters are "1.02.2024 ", which is no date.
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"1.0.31.10.2013", QDate(2013, 10, 31)},
        {"1.10.31.10.2013", QDate(2013, 10, 31)},  // a two-digit version number
        {"12.34.01.02.2024 ", QDate(2024, 2, 1)},
        {"1.0.32.10.2013", QDate()},
        {"31.10.13", QDate()},
        {"", QDate()},
        {"<html><body>", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(versionDate(QString::fromLatin1(c.text)), c.date) << c.text;
}

TEST(UpdateVersions, TheVersionFileIsTwoLinesEndingInDates)
{
    VersionFile file;
    QString why;
    ASSERT_TRUE(parseVersionFile("1.0.31.10.2013\r\n1.0.15.11.2013\r\n", &file, &why)) << why.toStdString();
    EXPECT_EQ(file.release, "1.0.31.10.2013");
    EXPECT_EQ(file.beta, "1.0.15.11.2013");
    ASSERT_TRUE(parseVersionFile("1.0.31.10.2013\n1.0.15.11.2013", &file, &why));

    for (const QByteArray& bad : {QByteArray("1.0.31.10.2013\r\n"), QByteArray("<!DOCTYPE html>\n<html>\n</html>\n"),
                                  QByteArray("1.0.31.10.2013\nnext\n"), QByteArray(),
                                  QByteArray(5000, 'x')}) {
        // The string is shared by all rounds, so a reason left from the previous body would
        // satisfy the check below.
        why.clear();
        EXPECT_FALSE(parseVersionFile(bad, &file, &why)) << bad.left(40).toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
}

}  // namespace
}  // namespace corvane
