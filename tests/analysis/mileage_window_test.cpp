// The mileage recalculation window over a fixture of objects and positions.
#include "analysis/windows/tfmprobeg2.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"
#include "tests/support/schema_fixture.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

class MileageWindowTest : public SchemaDatabaseTest, public MileageHost {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name) VALUES (12, 1, 'Камаз'), (13, 1, 'Газель')"));
        exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite) VALUES "
                            "(12, '2024-01-05', '10:00:00', 55.0, 37.00, 10, 255, 9),"
                            "(12, '2024-01-05', '10:10:00', 55.0, 37.10, 10, 255, 9)"));
        for (qint32 id : {12, 13}) {
            all_obj a;
            a.obj.id_obj = id;
            a.obj.name = id == 12 ? QStringLiteral("Камаз") : QStringLiteral("Газель");
            a.obj.active = id == 12;
            a.obj.id_group = 1;
            a.obj.prkm1 = 100;
            a.obj.prkm2 = 100;
            objects.insert(a);
        }
    }
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    Objects& mileageObjects() override { return objects; }
    QSqlDatabase mileageDatabase() override { return db(); }
    MileageQuery mileageQuery(const obj& o) override
    {
        MileageQuery m;
        m.idObj = o.id_obj;
        m.filter.gpsFilterOn = false;
        m.filter.nowStored = EncodeDate(2025, 1, 1);
        return m;
    }
    QHash<qint32, QString> groupNames() override { return {{1, QStringLiteral("Все")}}; }
    void mileageChanged(int index) override { changed.push_back(index); }
    void vplan() override { ++plans; }
    void mileageFailed(const QString& text) override { failures << text; }

    Objects objects;
    std::vector<int> changed;
    int plans = 0;
    QStringList failures;
};

TEST_F(MileageWindowTest, RowsButtonsAndTheRecalculationOfTheTickedObjects)
{
    TfmProbeg2 w;
    w.setHost(this);
    w.fillRows();
    QTreeWidget& list = *w.lvObjects;
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("Все"));
    EXPECT_EQ(list.topLevelItem(0)->text(2), QStringLiteral("Камаз"));
    EXPECT_EQ(list.topLevelItem(0)->text(3), QStringLiteral("---"));  // never calculated
    EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Checked);      // active
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list.topLevelItem(1)->background(0).color(), QColor(255, 79, 0));
    EXPECT_EQ(list.topLevelItem(1)->foreground(0).color(), QColor(Qt::white));
    w.btInvert->click();
    EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Checked);
    w.btAll->click();
    w.btNone->click();
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked);
    list.topLevelItem(0)->setCheckState(0, Qt::Checked);

    w.AdvGlowButton2->click();
    const double km = length_coords(37.0, 55.0, 37.1, 55.0);
    const obj& o = objects.allObjects[0].obj;
    EXPECT_DOUBLE_EQ(o.prkm2, okr2(1, 100 + km));
    EXPECT_EQ(list.topLevelItem(0)->text(3), NumText(o.prkm2));
    EXPECT_EQ(changed, std::vector<int>{0});
    EXPECT_EQ(plans, 1);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_DOUBLE_EQ(objects.allObjects[1].obj.prkm2, 100);  // not ticked
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT prkm2 FROM gps_objects WHERE id_obj=12")) && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), o.prkm2);
}

}  // namespace
}  // namespace corvane::test
