// The map layers panel: one base map across the tool bars, the family rule
// that enables, disables and clears overlays, the overlay boxes, the icon
// strip and caption, the option panels and the restore from the settings.
#include <gtest/gtest.h>

#include "map/layers_panel.h"
#include "shell/settings.h"

#include <functional>

namespace corvane {
namespace CORVANE_TU {

// Drives a LayersPanel with named switch clicks and checks both the panel's state and the Settings
// object behind it. A click goes into the panel, which updates the shared settings and calls back
// through its view; FakeLayersView forwards those calls to hooks, and the fixture's hooks count
// them. The two name lists split the overlays by projection family: those here are usable over a
// spherical base, the next list over an ellipsoidal one. A base has to be chosen before overlay
// clicks, since the base decides which overlays are enabled.
const char* const kSphericalOverlays[] = {"rb2", "rb3", "rb4", "rb5", "chWiki", "chPhoto",
                                          "chYahoo2", "chYahoo3", "chVe2", "chWiki2", "chWiki3"};
// Usable over the bases chYandex1, chKs1, chMa1 and chEA; choosing a base such as rb1 or chOSM3
// disables and unchecks them.
const char* const kEllipsoidalOverlays[] = {"chYandex2", "chYandex3", "chYandex4", "chYandex5",
                                            "chYandex6", "chKs2", "chMa2"};

// The panel's view over plain function fields a test fills; an empty one
// does nothing, and a drawing switch without its handler sets its setting.
struct LayersCalls {
    std::function<void()> stateChanged;
    std::function<void()> stripChanged;
    std::function<void()> refresh_main_screen;
    std::function<void()> refresh_screen;
    std::function<void(bool checked)> chGradClick;
    std::function<void(bool checked)> chVectorClick;
    std::function<void()> optionPanelsChanged;
};

// Holds a reference to the settings, so they must outlive it. The hooks are public and can be
// replaced at any moment, as each call reads the current one.
class FakeLayersView : public LayersView {
public:
    explicit FakeLayersView(Settings& settings) : settings_(settings) {}
    LayersCalls hooks;

    void stateChanged() override { run(hooks.stateChanged); }
    void stripChanged() override { run(hooks.stripChanged); }
    void refresh_main_screen() override { run(hooks.refresh_main_screen); }
    void refresh_screen() override { run(hooks.refresh_screen); }
    void chGradClick(bool checked) override
    {
        // An installed hook replaces the write to the setting instead of adding to it, so a hook
        // that should keep the grid switch working must store the value itself.
        if (hooks.chGradClick)
            hooks.chGradClick(checked);
        else
            settings_.showGrid = checked;
    }
    void chVectorClick(bool checked) override
    {
        if (hooks.chVectorClick)
            hooks.chVectorClick(checked);
        else
            settings_.showVectorMaps = checked;
    }
    void optionPanelsChanged() override { run(hooks.optionPanelsChanged); }

private:
    // Calling an empty std::function throws, so the test comes first and a test can leave out the
    // hooks it doesn't need.
    static void run(const std::function<void()>& fn)
    {
        if (fn)
            fn();
    }
    Settings& settings_;
};

class LayersPanelTest : public ::testing::Test {
protected:
    LayersPanelTest()
    {
        // The view is attached in the body because fake is declared after panel and doesn't exist
        // yet when panel is built.
        panel.view = &fake;
        // Two separate counters: a base change asks for refresh_main_screen, while storing an
        // overlay asks for refresh_screen, so tests can tell the two redraws apart.
        fake.hooks.refresh_main_screen = [this] { ++fullRedraws; };
        fake.hooks.refresh_screen = [this] { ++redraws; };
        fake.hooks.stripChanged = [this] { ++strips; };
        fake.hooks.chGradClick = [this](bool on) { settings.showGrid = on; };
    }

    // Counts over the whole switch table, so a second radio button left on shows up as 2 even if
    // the expected one is checked.
    int checkedBases() const
    {
        int n = 0;
        for (size_t i = 0; i < layerSwitches().size(); ++i)
            if (layerSwitches()[i].kind == SwitchKind::Base && panel.checked(int(i)))
                ++n;
        return n;
    }

    // Declared before panel and fake, which are both constructed from it; members are initialised
    // in declaration order.
    Settings settings;
    LayersPanel panel{settings};
    FakeLayersView fake{settings};
    int fullRedraws = 0;
    int redraws = 0;
    int strips = 0;
};

TEST_F(LayersPanelTest, TheSwitchTableMatchesTheTileSources)
{
    EXPECT_EQ(layerSwitches().size(), 36u);
    int bases = 0;
    for (const LayerSwitchInfo& s : layerSwitches())
        bases += s.kind == SwitchKind::Base;
    EXPECT_EQ(bases, 16);
    // The tag is the number stored in baseMapType: 20 here is the value that the restore test maps
    // back to chTele.
    EXPECT_EQ(layerSwitches()[size_t(layerSwitchIndex("chTele"))].tag, 20);
    EXPECT_EQ(layerSwitchIndex("nothing"), -1);
}

TEST_F(LayersPanelTest, YandexBaseDisablesAndClearsTheOtherFamilyGoogleReenablesUnchecked)
{
    // The base comes first because overlays of a disabled family ignore clicks. This direct call
    // counts as a base change just as a click does.
    panel.selectBase(layerSwitchIndex("rb1"));
    for (const char* name : {"rb2", "rb3", "rb4", "rb5"})
        panel.click(QString::fromLatin1(name), true);
    EXPECT_TRUE(settings.googleHybridLayer && settings.googleMapLayer && settings.googleReliefLayer
                && settings.rasterLayer);

    panel.click("chYandex1", true);
    EXPECT_EQ(settings.baseMapType, 6);
    EXPECT_EQ(checkedBases(), 1);
    EXPECT_TRUE(panel.checked("chYandex1"));
    for (const char* name : kSphericalOverlays) {
        EXPECT_FALSE(panel.enabled(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(panel.checked(QString::fromLatin1(name))) << name;
    }
    EXPECT_FALSE(settings.googleHybridLayer || settings.googleMapLayer
                 || settings.googleReliefLayer || settings.rasterLayer);
    for (const char* name : kEllipsoidalOverlays)
        EXPECT_TRUE(panel.enabled(QString::fromLatin1(name))) << name;

    panel.click("rb1", true);
    EXPECT_EQ(settings.baseMapType, 1);
    for (const char* name : kSphericalOverlays) {
        EXPECT_TRUE(panel.enabled(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(panel.checked(QString::fromLatin1(name))) << name;
    }
    for (const char* name : kEllipsoidalOverlays)
        EXPECT_FALSE(panel.enabled(QString::fromLatin1(name))) << name;
    // One each for selectBase, chYandex1 and the return to rb1; the four overlay clicks add
    // nothing to this counter.
    EXPECT_EQ(fullRedraws, 3) << "every family rule empties the picture and redraws";
}

TEST_F(LayersPanelTest, GoingBetweenEllipsoidalBasesKeepsTheirOverlays)
{
    panel.click("chKs1", true);
    panel.click("chYandex2", true);
    panel.click("chMa2", true);
    // Stops here if the overlays were not stored, since the checks for keeping them would then
    // mean nothing.
    ASSERT_TRUE(settings.yandexHybridLayer && settings.mailRuMapLayer);
    panel.click("chMa1", true);
    EXPECT_EQ(settings.baseMapType, 10);
    EXPECT_TRUE(settings.yandexHybridLayer);
    EXPECT_TRUE(settings.mailRuMapLayer);
    EXPECT_TRUE(panel.checked("chYandex2"));
    EXPECT_FALSE(panel.checked("chKs1"));
    // A spherical base clears them with their settings.
    panel.click("chOSM3", true);
    EXPECT_FALSE(settings.yandexHybridLayer);
    EXPECT_FALSE(settings.mailRuMapLayer);
    EXPECT_EQ(checkedBases(), 1);
}

TEST_F(LayersPanelTest, ADisabledOverlayChangesNothingButTheStrip)
{
    panel.click("rb1", true);
    // Both baselines are taken after the base click, so the callbacks it causes don't count
    // towards the overlay clicks.
    const int before = strips;
    const int redrawsBefore = redraws;
    panel.click("chYandex3", true);
    EXPECT_FALSE(settings.yandexMapLayer);
    EXPECT_FALSE(panel.checked("chYandex3"));
    EXPECT_EQ(redraws, redrawsBefore);
    // A refused click still reports the strip once, although neither the setting nor the picture
    // changes.
    EXPECT_EQ(strips, before + 1);
    // An enabled one is stored and redrawn.
    panel.click("chWiki2", true);
    EXPECT_TRUE(settings.wikimapiaHybridLayer);
    EXPECT_EQ(redraws, redrawsBefore + 1);
    panel.click("chWiki2", false);
    EXPECT_FALSE(settings.wikimapiaHybridLayer);
}

TEST_F(LayersPanelTest, StripShowsTheIconsOfCheckedSwitchesAndShiftsTheCaption)
{
    panel.click("rb1", true);
    panel.click("rb2", true);
    panel.click("chGrad", true);
    EXPECT_TRUE(settings.showGrid);
    EXPECT_EQ(panel.stripIcons(), std::vector<int>({0, 1, 8}));
    // 18 pixels for each icon: 3 x 18 = 54.
    EXPECT_EQ(panel.stripWidth(), 54);
    // The caption is pushed right by 5 spaces plus 5.2 per icon, rounded: 3 x 5.2 = 15.6 gives 16,
    // so 21 in all.
    EXPECT_EQ(panel.pageCaption(), QString(21, ' ') + QStringLiteral("Карты"));
    panel.click("rb2", false);
    panel.click("chGrad", false);
    EXPECT_EQ(panel.stripIcons(), std::vector<int>({0}));
    EXPECT_EQ(panel.pageCaption(), QString(10, ' ') + QStringLiteral("Карты"));  // 5 + Round(5.2)
}

TEST_F(LayersPanelTest, PeoplesMapSwitchesShareOneIcon)
{
    panel.click("chYandex1", true);
    for (const char* name : {"chYandex4", "chYandex5", "chYandex6"})
        panel.click(QString::fromLatin1(name), true);
    // Icon 33 is repeated for each checked switch and not merged, so four entries count towards
    // the caption: 4 x 5.2 = 20.8.
    EXPECT_EQ(panel.stripIcons(), std::vector<int>({9, 33, 33, 33}));
    EXPECT_EQ(panel.pageCaption(), QString(26, ' ') + QStringLiteral("Карты"));  // 5 + Round(20.8)
}

TEST_F(LayersPanelTest, OptionPanelsOpenOneAtATime)
{
    int changes = 0;
    fake.hooks.optionPanelsChanged = [&] { ++changes; };
    EXPECT_EQ(panel.openPanel(), OptionPanel::None);
    panel.optionClick(OptionPanel::Google);
    EXPECT_EQ(panel.openPanel(), OptionPanel::Google);
    panel.optionClick(OptionPanel::Google);
    EXPECT_EQ(panel.openPanel(), OptionPanel::None);
    panel.optionClick(OptionPanel::Other);
    // Opening Yandex while Other is open replaces it in one step.
    panel.optionClick(OptionPanel::Yandex);
    EXPECT_EQ(panel.openPanel(), OptionPanel::Yandex);
    // One notification per click: open Google, close it, open Other, switch to Yandex. The switch
    // is not reported as a close and an open.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(optionPanelOffset(OptionPanel::Other), 76);
    EXPECT_STREQ(optionPanelName(OptionPanel::Wiki), "paWiki");
}

TEST_F(LayersPanelTest, RestoreSelectsTheBaseOfTheStoredNumber)
{
    // Several stored numbers can share a button: 1, 3 and 5 all restore rb1. Numbers 0 and 21 have
    // none.
    struct Case {
        int type;
        const char* base;  // nullptr: no radio button
        bool ellipsoidal;
    };
    const Case cases[] = {
        {1, "rb1", false},       {3, "rb1", false},       {5, "rb1", false},
        {6, "chYandex1", true},  {7, "chYahoo1", false},  {8, "chKs1", true},
        {10, "chMa1", true},     {12, "chEA", true},      {19, "chOSM3", false},
        {20, "chTele", false},   {21, nullptr, false},    {0, nullptr, false},
    };
    for (const Case& c : cases) {
        Settings s;
        s.baseMapType = quint8(c.type);
        // One overlay of each family is switched on, so a known base must clear exactly one of
        // them and keep the other.
        s.googleHybridLayer = true;
        s.yandexHybridLayer = true;
        LayersPanel p(s);
        FakeLayersView view(s);
        // Attached before the restore, because the redraw to be counted happens inside
        // restoreFromSettings.
        p.view = &view;
        int runs = 0;
        view.hooks.refresh_main_screen = [&] { ++runs; };
        p.restoreFromSettings();
        int bases = 0;
        for (size_t i = 0; i < layerSwitches().size(); ++i)
            if (layerSwitches()[i].kind == SwitchKind::Base && p.checked(int(i)))
                ++bases;
        if (!c.base) {
            EXPECT_EQ(bases, 0) << c.type;
            EXPECT_EQ(runs, 0) << "no family rule for an unknown number";
            // With no base there is no family to judge by, so both stored overlays survive.
            EXPECT_TRUE(s.googleHybridLayer && s.yandexHybridLayer);
            continue;
        }
        EXPECT_EQ(bases, 1) << c.type;
        EXPECT_TRUE(p.checked(QString::fromLatin1(c.base))) << c.type;
        EXPECT_EQ(runs, 1);
        // For type 6 the Google overlay is cleared and the Yandex one kept; for type 1 it is the
        // reverse.
        EXPECT_EQ(s.googleHybridLayer, !c.ellipsoidal) << c.type;
        EXPECT_EQ(s.yandexHybridLayer, c.ellipsoidal) << c.type;
        // The overlay's box must agree with the setting left after the family rule, not with the
        // value stored before the restore.
        EXPECT_EQ(p.checked("rb2"), !c.ellipsoidal);
        EXPECT_EQ(p.checked("chTele"), c.type == 20);
    }
}

}  // namespace
}  // namespace corvane
