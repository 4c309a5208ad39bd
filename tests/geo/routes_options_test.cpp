// The laid routes' display options: OK copies the selectors' item indexes
// into the settings (the width is the item's index, the first item the
// thinnest line), the swatch picks the colour of the route being laid and
// saves at once, "Закрыть" changes nothing.
#include "geo/windows/tfmlroptions.h"
#include "shell/settings.h"

#include <QColor>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(RouteOptions, OkCopiesTheItemIndexesAndTheSwatchSavesItsColourAtOnce)
{
    Settings s;
    int saves = 0;
    TfmLROptions d;
    d.attach(&s);
    QObject::connect(&d, &TfmLROptions::settingsChanged, [&saves] { ++saves; });
    ASSERT_EQ(d.spM1->count(), 9);
    EXPECT_EQ(d.spM1->itemText(0), QStringLiteral("1/4 pt"));
    EXPECT_EQ(d.spM1->itemText(8), QStringLiteral("6 pt"));
    ASSERT_EQ(d.spt1->count(), 11);
    EXPECT_EQ(d.spt1->itemText(0), QStringLiteral("Нет"));
    EXPECT_EQ(d.spt1->itemText(10), QStringLiteral("100%"));
    EXPECT_EQ(d.sps1->count(), 9);

    d.spM1->setCurrentIndex(0);
    d.spM2->setCurrentIndex(8);
    d.sps1->setCurrentIndex(3);
    d.sps2->setCurrentIndex(8);
    d.spt1->setCurrentIndex(10);
    d.spt2->setCurrentIndex(1);
    d.TeButton2->click();
    EXPECT_EQ(s.routeWidth, 2);
    EXPECT_EQ(saves, 0);
    d.TeButton1->click();
    EXPECT_EQ(s.routeWidth, 0);
    EXPECT_EQ(s.newRouteWidth, 8);
    EXPECT_EQ(s.routeStyle, 3);
    EXPECT_EQ(s.newRouteStyle, 8);
    EXPECT_EQ(s.routeAlpha, 10);
    EXPECT_EQ(s.newRouteAlpha, 1);
    EXPECT_EQ(saves, 1);

    d.setColourChooser([](QColor& c) {
        c = QColor(1, 2, 3);
        return true;
    });
    d.picClick();
    EXPECT_EQ(s.newRouteColor, 0x030201);
    EXPECT_EQ(saves, 2);
    d.setColourChooser([](QColor&) { return false; });
    d.picClick();
    EXPECT_EQ(s.newRouteColor, 0x030201);
    EXPECT_EQ(saves, 2);
}

}  // namespace
}  // namespace corvane
