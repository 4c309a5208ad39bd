// Tile requests go straight to the tile servers unless the user turns the
// anonymizing proxy on: nothing leaves through an outside proxy by default.
#include "shell/settings.h"
#include "shell/settings_catalogue.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(PrivacyDefaults, AnonymizerIsOffInTheStructAndTheCatalogue)
{
    EXPECT_FALSE(Settings{}.useAnonymizer);
    const SettingEntry* e = settingByRow(148);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(QString::fromUtf8(e->name), QStringLiteral("useAnonymizer"));
    EXPECT_EQ(QString::fromUtf8(e->defaultText), QStringLiteral("False"));
}

}  // namespace
}  // namespace corvane
