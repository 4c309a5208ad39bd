// The control-point names writer against the plain bound UPDATE of the same
// values: the names and distances it writes back land exactly as a bound
// statement would put them, in the foreground and in the background.
#include "analysis/control_names_writer.h"
#include "data/connection.h"
#include "tests/analysis/control_points_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::test {
namespace CORVANE_TU {

class ControlNamesWriterDb : public ControlPointsDb {
protected:
    // Writes the cases through a writer and the same values with a bound
    // UPDATE, and compares the rows. In the background the batches are of
    // three rows, so that several go through its thread.
    void compareWithBound(ControlNamesWriter::Where where);
};

// Two doubles a hair either side of the midpoint between two neighbouring
// floats: they fall to different floats in the FLOAT column only when the
// double reaches the server whole.
std::pair<double, double> besideFloatMidpoint(float f)
{
    const double mid = (double(f) + double(std::nextafter(f, 1e30f))) / 2;
    return {std::nextafter(mid, -1e300), std::nextafter(mid, 1e300)};
}

TEST_F(ControlNamesWriterDb, WritesWhatABoundUpdateWrites)
{
    for (const auto where : {ControlNamesWriter::Where::Foreground, ControlNamesWriter::Where::Background}) {
        SCOPED_TRACE(where == ControlNamesWriter::Where::Background ? "background" : "foreground");
        compareWithBound(where);
    }
}

void ControlNamesWriterDb::compareWithBound(ControlNamesWriter::Where where)
{
    static const char kControls[] = "nul\0 lf\n cr\r ctrl-z\x1a";
    const QString controls = QString::fromLatin1(kControls, sizeof kControls - 1);
    const auto [below, above] = besideFloatMidpoint(123.456f);
    ASSERT_NE(float(below), float(above));
    const struct {
        QString name;
        double distance;
    } cases[] = {
        {QStringLiteral("Склад"), 50.0},
        {QStringLiteral("O'Neil \"дом\""), 1.0 / 3},
        {QStringLiteral("back\\slash"), below},
        {QStringLiteral("trail\\"), above},
        {controls, 1e-7},
        {QStringLiteral("not in cp1251: 中 €"), 99999.99999},
        {QString(64, QChar(0x0416)), 1.0},  // 64 letters Ж
        {QString(), 2.5},                   // a place without a name
        {QStringLiteral(""), 0.0},
        {QStringLiteral("?, :name and -- are text"), 1e6 + 0.1},
    };
    const bool background = where == ControlNamesWriter::Where::Background;
    ControlNamesWriter writer(db(), QStringLiteral("gps_coords"), background ? 2 : 1000, where);
    std::vector<std::pair<qint64, qint64>> pairs;
    for (const auto& c : cases) {
        const qint64 written = position(1, 37.6, 55.75);
        const qint64 bound = position(1, 37.6, 55.75);
        writer.add(written, c.name, c.distance);
        QSqlQuery u(db());
        u.prepare(QStringLiteral("UPDATE gps_coords SET contr=?, lcontr=? WHERE id=?"));
        u.addBindValue(c.name);
        u.addBindValue(c.distance);
        u.addBindValue(bound);
        ASSERT_TRUE(u.exec()) << u.lastError().text().toStdString();
        pairs.emplace_back(written, bound);
    }
    ASSERT_TRUE(writer.flush()) << writer.lastError().toStdString();
    EXPECT_EQ(writer.batches(), background ? 4 : 1);
    EXPECT_EQ(writer.failures(), 0);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT a.contr <=> b.contr AND BINARY a.contr <=> BINARY b.contr, a.lcontr = b.lcontr, "
                                 "a.contr, b.contr, a.lcontr, b.lcontr FROM gps_coords a, gps_coords b "
                                 "WHERE a.id=? AND b.id=?"));
        q.addBindValue(pairs[i].first);
        q.addBindValue(pairs[i].second);
        ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        EXPECT_EQ(q.value(0).toInt(), 1) << i << ": " << q.value(2).toString().toStdString() << " | "
                                         << q.value(3).toString().toStdString();
        EXPECT_EQ(q.value(1).toInt(), 1) << i << ": " << q.value(4).toString().toStdString() << " | "
                                         << q.value(5).toString().toStdString();
    }
    // The exact cases themselves: the name intact, the two neighbours apart.
    EXPECT_EQ(contr(pairs[1].first), QStringLiteral("O'Neil \"дом\""));
    EXPECT_EQ(contr(pairs[4].first), controls);
    QSqlQuery apart(db());
    apart.prepare(QStringLiteral("SELECT a.lcontr < b.lcontr FROM gps_coords a, gps_coords b WHERE a.id=? AND b.id=?"));
    apart.addBindValue(pairs[2].first);
    apart.addBindValue(pairs[3].first);
    ASSERT_TRUE(apart.exec() && apart.next());
    EXPECT_EQ(apart.value(0).toInt(), 1);
}

TEST_F(ControlNamesWriterDb, WithoutASecondConnectionTheBackgroundWritesInTheForeground)
{
    // A connection of a user that is gone: it stays open, its clone cannot log in.
    exec(QStringLiteral("CREATE USER ctrl_writer@localhost IDENTIFIED BY 'pw'"));
    exec(QStringLiteral("GRANT ALL ON `") + dbName() + QStringLiteral("`.* TO ctrl_writer@localhost"));
    ConnectionParams p = params();
    p.user = QStringLiteral("ctrl_writer");
    p.password = QStringLiteral("pw");
    {
        ScopedConnection gone(p, QStringLiteral("ctrl_writer"));
        ASSERT_TRUE(gone.isOpen()) << gone.error().toStdString();
        exec(QStringLiteral("DROP USER ctrl_writer@localhost"));
        QList<qint64> ids;
        for (int i = 0; i < 5; ++i)
            ids << position(1, 37.6, 55.75);
        {
            ControlNamesWriter writer(gone.db(), QStringLiteral("gps_coords"), 1, ControlNamesWriter::Where::Background);
            for (int i = 0; i < 5; ++i)
                writer.add(ids[i], QStringLiteral("Место %1").arg(i), i);
            EXPECT_TRUE(writer.flush()) << writer.lastError().toStdString();
            EXPECT_EQ(writer.batches(), 3);
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(contr(ids[i]), QStringLiteral("Место %1").arg(i));
    }
}

TEST_F(ControlNamesWriterDb, AFailedBatchInTheBackgroundIsReportedAtTheFlush)
{
    const qint64 id = position(1, 37.6, 55.75);
    ControlNamesWriter writer(db(), QStringLiteral("no_such_table"), 1, ControlNamesWriter::Where::Background);
    writer.add(id, QStringLiteral("A"), 1);
    writer.add(id + 1, QStringLiteral("B"), 2);  // hands both over
    EXPECT_FALSE(writer.flush());
    EXPECT_EQ(writer.failures(), 1);
    EXPECT_TRUE(writer.lastError().contains(QStringLiteral("no_such_table"))) << writer.lastError().toStdString();
    EXPECT_TRUE(writer.flush());  // nothing failed since
    writer.setTable(QStringLiteral("gps_coords"));
    writer.add(id, QStringLiteral("C"), 3);
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(contr(id), QStringLiteral("C"));
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
