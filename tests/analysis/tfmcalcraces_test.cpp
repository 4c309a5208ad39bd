// The trip recalculation dialog: all trips by default; the number of days
// is used, and can be edited, only while its choice is made.
#include "analysis/windows/tfmcalcraces.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;

TEST(TfmCalcRacesTest, TheDaysCountOnlyWhileTheirChoiceIsMade)
{
    TfmCalcRaces d;
    EXPECT_TRUE(d.rb1->isChecked());
    EXPECT_EQ(d.spInterval->minimum(), 1);
    EXPECT_EQ(d.spInterval->maximum(), 1000);
    EXPECT_EQ(d.spInterval->value(), 2);
    EXPECT_FALSE(d.spInterval->isEnabled());
    EXPECT_EQ(d.days(), 0);

    d.rb2->setChecked(true);
    EXPECT_TRUE(d.spInterval->isEnabled());
    d.spInterval->setValue(7);
    EXPECT_EQ(d.days(), 7);

    d.rb1->setChecked(true);
    EXPECT_FALSE(d.spInterval->isEnabled());
    EXPECT_EQ(d.days(), 0);
}

TEST(TfmCalcRacesTest, OkAndCancelCloseWithTheirResults)
{
    for (const bool ok : {true, false}) {
        TfmCalcRaces d;
        QTimer::singleShot(0, &d, [&] { (ok ? d.btOk : d.btCancel)->click(); });
        EXPECT_EQ(d.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}
