#include "map/map_layer.h"

#include <iterator>

#include "map/map_layers.h"
#include "map/projection.h"
#include "shell/settings.h"

namespace corvane {

QString layerSlotName(LayerSlot slot)
{
    static const char* const kNames[] = {
        "refresh_hints",       "refresh_wiki3",      "refresh_yandex6",
        "refresh_lines",       "refresh_grObjects",  "refresh_primitives",
        "refresh_temp_figure", "refresh_all",        "refresh_groute",
        "refresh_stop",        "refresh_p",          "refresh_car",
        "refresh_bookmarks",   "refresh_pano",       "refresh_select",
        "refresh_select2",     "refresh_select3",    "refresh_select4",
        "refresh_ruler",       "refresh_objects_halvorn", "refresh_charges",
        "player_marker",       "refresh_center",
    };
    static_assert(std::size(kNames) == size_t(LayerSlot::Count));
    const int i = int(slot);
    return i >= 0 && i < int(LayerSlot::Count) ? QString::fromLatin1(kNames[i]) : QString();
}

LayerSwitches LayerSwitches::fromSettings(const Settings& settings)
{
    LayerSwitches s;
    s.wiki3 = settings.wikimapiaVectorLayer;
    s.yandex6 = settings.peopleVectorLayer;
    s.vector = settings.showVectorMaps;
    s.allObjectsMode = settings.allObjectsMode;
    return s;
}

bool slotDrawsIn(LayerSlot slot, LayerPass pass)
{
    // The all-vehicles positions and the centre marker go over the visible
    // picture only after it was copied; the centre marker, the hint targets,
    // the people's map and the player marker belong to the screen alone.
    const bool afterCopy = slot == LayerSlot::AllObjects || slot == LayerSlot::Center;
    switch (pass) {
    case LayerPass::Screen:
        return !afterCopy;
    case LayerPass::AfterCopy:
        return afterCopy;
    case LayerPass::Prerender:
        return slot != LayerSlot::Hints && slot != LayerSlot::Yandex6
               && slot != LayerSlot::PlayerMarker && slot != LayerSlot::Center;
    }
    return false;
}

bool slotIsOn(LayerSlot slot, const LayerSwitches& on)
{
    switch (slot) {
    case LayerSlot::Wiki3:
        return on.wiki3;
    case LayerSlot::Yandex6:
        return on.yandex6;
    case LayerSlot::GrObjects:
    case LayerSlot::Primitives:
        return on.vector;
    case LayerSlot::TempFigure:
        // The figure being drawn in the editor shows whatever "Векторные"
        // says: the switch is about the stored figures.
        return true;
    case LayerSlot::AllObjects:
        return on.allObjectsMode;
    case LayerSlot::Groute:
    case LayerSlot::Stop:
    case LayerSlot::P:
    case LayerSlot::Car:
        return !on.allObjectsMode;
    default:
        return true;
    }
}

int LayerCanvas::originX32() const { return clampToInt32(originX); }
int LayerCanvas::originY32() const { return clampToInt32(originY); }

MapLayer::~MapLayer()
{
    if (registry_)
        registry_->remove(*this);
}

}  // namespace corvane
