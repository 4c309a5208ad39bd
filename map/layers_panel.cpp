/*
 * Holds the state of the map layer switches and keeps it in step with the settings and the view. A
 * static table describes each switch, and a switch's position in it is also its index in the
 * checked and enabled lists. Clicks go by kind: a base map clears the other radio buttons and
 * applies its family rule, an overlay writes its setting, a drawing switch goes to the view's
 * handler. State and settings are written before the view is asked to redraw, and the icon strip
 * is rebuilt after the change.
 */
#include "map/layers_panel.h"

#include <utility>

#include "shell/language.h"
#include "shell/numtext.h"

namespace corvane {
namespace {

// Named text of the third ribbon page's caption.
constexpr int kMapsPageText = 514;  // "Карты"

using St = Settings;
constexpr SwitchKind B = SwitchKind::Base;
constexpr SwitchKind O = SwitchKind::Overlay;
constexpr SwitchKind D = SwitchKind::Drawing;

// The overlays of each family.
const char* const kSphericalOverlays[] = {"rb2",      "rb3",      "rb4",   "rb5",
                                          "chWiki",   "chPhoto",  "chYahoo2", "chYahoo3",
                                          "chVe2",    "chWiki2",  "chWiki3"};
// Each Overlay row of the table belongs to exactly one of these two lists. A new overlay left out
// of both would ignore the family rule, and a name that is not in the table would turn into index
// -1, which the family methods do not check.
const char* const kEllipsoidalOverlays[] = {"chYandex2", "chYandex3", "chYandex4", "chYandex5",
                                            "chYandex6", "chKs2",     "chMa2"};
// The bases whose choice runs the ellipsoidal family rule.
const char* const kEllipsoidalBases[] = {"chYandex1", "chKs1", "chMa1", "chEA"};

}  // namespace

const std::vector<LayerSwitchInfo>& layerSwitches()
{
    // The columns are name, icon, kind, tag and setting. Base rows have a null setting, so code
    // must test the kind before using that pointer; the other rows need a real one. Icons may
    // repeat (33 stands for three switches), but base tags must be unique and fit in a byte, since
    // selectBase stores them as quint8.
    static const std::vector<LayerSwitchInfo> table = {
        {"rb1", 0, B, 1, nullptr},
        {"rb2", 1, O, 0, &St::googleHybridLayer},
        {"rb3", 2, O, 0, &St::googleMapLayer},
        {"rb4", 3, O, 0, &St::googleReliefLayer},
        {"rb5", 4, O, 0, &St::rasterLayer},
        {"chWiki", 5, O, 0, &St::wikipediaLayer},
        {"chPhoto", 6, O, 0, &St::photoLayer},
        {"chVector", 7, D, 0, &St::showVectorMaps},
        {"chGrad", 8, D, 0, &St::showGrid},
        {"chYandex1", 9, B, 6, nullptr},
        {"chYandex2", 10, O, 0, &St::yandexHybridLayer},
        {"chYandex3", 11, O, 0, &St::yandexMapLayer},
        {"chYandex4", 33, O, 0, &St::peopleMapLayer},
        {"chYandex5", 33, O, 0, &St::peopleHybridLayer},
        {"chYandex6", 33, O, 0, &St::peopleVectorLayer},
        {"chYahoo1", 12, B, 7, nullptr},
        {"chYahoo2", 13, O, 0, &St::yahooHybridLayer},
        {"chYahoo3", 14, O, 0, &St::yahooMapLayer},
        {"chKs1", 15, B, 8, nullptr},
        {"chKs2", 16, O, 0, &St::kosmosnimkiMapLayer},
        {"chVe1", 17, B, 9, nullptr},
        {"chVe2", 18, O, 0, &St::virtualEarthMapLayer},
        {"chMa1", 19, B, 10, nullptr},
        {"chMa2", 20, O, 0, &St::mailRuMapLayer},
        {"chGu", 21, B, 11, nullptr},
        {"chEA", 22, B, 12, nullptr},
        {"chIngit", 23, B, 13, nullptr},
        {"chMM", 24, B, 14, nullptr},
        {"chRel", 25, B, 15, nullptr},
        {"chWiki1", 26, B, 16, nullptr},
        {"chWiki2", 27, O, 0, &St::wikimapiaHybridLayer},
        {"chWiki3", 31, O, 0, &St::wikimapiaVectorLayer},
        {"chOSM", 28, B, 17, nullptr},
        {"chOSM2", 29, B, 18, nullptr},
        {"chOSM3", 30, B, 19, nullptr},
        {"chTele", 32, B, 20, nullptr},
    };
    return table;
}

int layerSwitchIndex(const QString& name)
{
    const auto& table = layerSwitches();
    for (size_t i = 0; i < table.size(); ++i)
        if (name == QLatin1String(table[i].name))
            return int(i);
    // Callers must test for -1 before using the result as an index, unless the name is known to be
    // in the table.
    return -1;
}

const char* optionPanelName(OptionPanel panel)
{
    // With no default case, a compiler that checks enum switches can point out a panel added later
    // without a name.
    switch (panel) {
    case OptionPanel::Google: return "paGoogle";
    case OptionPanel::Other: return "paOther";
    case OptionPanel::Wiki: return "paWiki";
    case OptionPanel::Yandex: return "paYandex";
    case OptionPanel::None: break;
    }
    return "";
}

int optionPanelOffset(OptionPanel panel)
{
    switch (panel) {
    case OptionPanel::Google: return 66;
    case OptionPanel::Other: return 76;
    case OptionPanel::Wiki: return 60;
    case OptionPanel::Yandex: return 66;
    case OptionPanel::None: break;
    }
    return 0;
}

LayersPanel::LayersPanel(Settings& settings) : settings_(settings)
{
    // Both lists get the table's length once and keep it, so a table index is valid in either of
    // them.
    const auto& table = layerSwitches();
    checked_.assign(table.size(), false);
    enabled_.assign(table.size(), true);
    // A stored number without a radio button gives -1, which matches no index, so every base
    // switch starts unchecked.
    const int base = baseSwitchOfType(settings_.baseMapType);
    for (size_t i = 0; i < table.size(); ++i)
        checked_[i] = table[i].kind == SwitchKind::Base ? int(i) == base
                                                        : settings_.*(table[i].setting);
    // The view pointer is still null here, so nothing is notified. A view attached later has to
    // read the strip and caption itself or wait for the next change.
    refresh_layers();
}

bool LayersPanel::checked(const QString& name) const
{
    const int i = layerSwitchIndex(name);
    return i >= 0 && checked(i);
}

bool LayersPanel::enabled(const QString& name) const
{
    const int i = layerSwitchIndex(name);
    return i >= 0 && enabled(i);
}

void LayersPanel::changed()
{
    if (view)
        view->stateChanged();
}

void LayersPanel::click(const QString& name, bool checked)
{
    const int i = layerSwitchIndex(name);
    if (i < 0)
        return;
    // For a base map the checked argument is not used: clicking the button that is already on
    // selects it again and redraws.
    const LayerSwitchInfo& s = layerSwitches()[size_t(i)];
    switch (s.kind) {
    case SwitchKind::Base:
        selectBase(i);
        return;
    case SwitchKind::Overlay:
        clickOverlay(i, checked);
        return;
    case SwitchKind::Drawing:
        // Drawing switches stand outside the family rule, so neither the enabled state nor the
        // family methods play a part. With a view, its handler is relied on to store the setting;
        // without one, the setting is written here.
        checked_[size_t(i)] = checked;
        changed();
        if (s.setting == &Settings::showGrid && view)
            view->chGradClick(checked);
        else if (s.setting == &Settings::showVectorMaps && view)
            view->chVectorClick(checked);
        else
            settings_.*(s.setting) = checked;
        refresh_layers();
        return;
    }
}

void LayersPanel::selectBase(int index)
{
    const LayerSwitchInfo& s = layerSwitches()[size_t(index)];
    if (s.kind != SwitchKind::Base)
        return;
    // Stored before the family rule runs, because that rule ends in a redraw that must find the
    // new map number. Choosing rb1 stores 1, even if the setting held 2 to 5 before.
    settings_.baseMapType = quint8(s.tag);
    // select_rb only clears the other buttons, so this one has to be set first; otherwise its
    // notification would show no base map selected.
    checked_[size_t(index)] = true;
    select_rb(index);
    bool ellipsoidal = false;
    for (const char* name : kEllipsoidalBases)
        ellipsoidal = ellipsoidal || QLatin1String(s.name) == QLatin1String(name);
    if (ellipsoidal)
        group2_card_enabled();
    else
        group1_card_enabled();
}

void LayersPanel::select_rb(int index)
{
    const auto& table = layerSwitches();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].kind == SwitchKind::Base && int(i) != index)
            checked_[i] = false;
    changed();
}

void LayersPanel::setOverlay(int index, bool checked)
{
    // Only for Overlay rows, as a base row's setting is null. It does not notify, so that the
    // family methods can change several boxes and report once.
    checked_[size_t(index)] = checked;
    settings_.*(layerSwitches()[size_t(index)].setting) = checked;
}

void LayersPanel::group1_card_enabled()
{
    for (const char* name : kSphericalOverlays)
        enabled_[size_t(layerSwitchIndex(QLatin1String(name)))] = true;
    // The other family is cleared in the settings too, not just greyed out, so its overlays stay
    // off when the user later returns to a base map of that family.
    for (const char* name : kEllipsoidalOverlays) {
        const int i = layerSwitchIndex(QLatin1String(name));
        enabled_[size_t(i)] = false;
        setOverlay(i, false);
    }
    changed();
    if (view)
        view->refresh_main_screen();
    refresh_layers();
}

void LayersPanel::group2_card_enabled()
{
    // The mirror of group1_card_enabled: choosing chYandex1 while rb2 is on sets googleHybridLayer
    // to false and disables the rb2 box.
    for (const char* name : kSphericalOverlays) {
        const int i = layerSwitchIndex(QLatin1String(name));
        setOverlay(i, false);
        enabled_[size_t(i)] = false;
    }
    for (const char* name : kEllipsoidalOverlays)
        enabled_[size_t(layerSwitchIndex(QLatin1String(name)))] = true;
    changed();
    if (view)
        view->refresh_main_screen();
    refresh_layers();
}

void LayersPanel::clickOverlay(int index, bool checked)
{
    const LayerSwitchInfo& s = layerSwitches()[size_t(index)];
    if (s.kind != SwitchKind::Overlay)
        return;
    // The family rule may have disabled this box while its widget still took the click, so the
    // state is checked here and not left to the widget.
    if (enabled_[size_t(index)]) {
        setOverlay(index, checked);
        changed();
        if (view)
            view->refresh_screen();
    } else {
        // A disabled box keeps its state: the widget is told to show it again.
        changed();
    }
    refresh_layers();
}

int LayersPanel::baseSwitchOfType(int baseMapType)
{
    // Five numbers share the one button rb1, whose tag is 1, so they are handled before the search
    // by tag. Type 7 finds chYahoo1 at index 15; 0 and 21 match nothing and give -1.
    if (baseMapType >= 1 && baseMapType <= 5)
        return layerSwitchIndex(QStringLiteral("rb1"));
    const auto& table = layerSwitches();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].kind == SwitchKind::Base && table[i].tag == baseMapType
            && baseMapType > 5)
            return int(i);
    return -1;
}

void LayersPanel::restoreFromSettings()
{
    const auto& table = layerSwitches();
    checked_[size_t(layerSwitchIndex(QStringLiteral("chGrad")))] = settings_.showGrid;
    checked_[size_t(layerSwitchIndex(QStringLiteral("chVector")))] = settings_.showVectorMaps;
    const int base = baseSwitchOfType(settings_.baseMapType);
    // Unlike selectBase, this leaves baseMapType alone, so a stored 3 stays 3 although rb1 is
    // shown.
    if (base >= 0) {
        checked_[size_t(base)] = true;
        select_rb(base);
        bool ellipsoidal = false;
        for (const char* name : kEllipsoidalBases)
            ellipsoidal = ellipsoidal || QLatin1String(table[size_t(base)].name) == QLatin1String(name);
        // The family rule writes to the settings: with a stored type 6, any spherical overlay
        // saved as on is switched off here.
        if (ellipsoidal)
            group2_card_enabled();
        else
            group1_card_enabled();
    } else {
        // No radio button names this map: none is selected.
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].kind == SwitchKind::Base)
                checked_[i] = false;
    }
    // Must come after the family rule, so that the boxes take the settings it has already cleared.
    // When no base button matched, no rule ran, and the boxes keep their former enabled state.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].kind == SwitchKind::Overlay)
            checked_[i] = settings_.*(table[i].setting);
    changed();
    refresh_layers();
}

void LayersPanel::refresh_layers()
{
    const auto& table = layerSwitches();
    // Rebuilt from nothing each time, in table order, so the strip does not depend on the order of
    // the clicks.
    icons_.clear();
    for (size_t i = 0; i < table.size(); ++i)
        if (checked_[i])
            icons_.push_back(table[i].icon);
    // More icons push the caption text further right: three checked switches give 5 + Round(15.6)
    // = 21 blanks.
    const qint64 blanks = 5 + Round(5.2 * double(icons_.size()));
    caption_ = QString(int(blanks), QLatin1Char(' ')) + restr(kMapsPageText);
    if (view)
        view->stripChanged();
}

void LayersPanel::optionClick(OptionPanel panel)
{
    // One value holds the open panel, so opening one closes another without further work. Google,
    // then Wiki, leaves only Wiki open; a second click on Wiki closes it.
    open_ = (open_ == panel) ? OptionPanel::None : panel;
    if (view)
        view->optionPanelsChanged();
}

}  // namespace corvane
