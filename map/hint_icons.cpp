/*
 * Maps the kind of a hint line to its pictures and their places, all measured from the line's
 * `top`. The switch picks list, index and offset, and the two helpers fetch the pictures.
 */
#include "map/hint_icons.h"

#include "map/hint_texts.h"
#include "map/map_pictures.h"

namespace corvane {

std::vector<HintIconPicture> hintLineIcon(quint8 kind, int top, int carIcon)
{
    const QPoint at(6, top - 2);
    // A picture that is null gives an empty list, so callers never receive a null image.
    const auto one = [&](PictureList list, int index, QPoint where) {
        std::vector<HintIconPicture> out;
        const QImage& image = mapPicture(list, index);
        if (!image.isNull())
            out.push_back({image, where});
        return out;
    };
    // The lamp comes first in the list and the flag second; either may be absent without the
    // other.
    const auto lampAndFlag = [&](QPoint lamp, QPoint flag) {
        std::vector<HintIconPicture> out = one(PictureList::Lamps, 2, lamp);
        for (HintIconPicture& p : one(PictureList::Flag1, 0, flag))
            out.push_back(std::move(p));
        return out;
    };
    switch (kind) {
    case kHintTrackPoint:
    case kHintControlPoint:
    case kHintParking:
    case kHintStop:
    case 4:
    case 5:
        // For these kinds the kind number is itself the picture's index in the list.
        return one(PictureList::ImageList1, kind, at);
    case kHintVehicle:
        // An unknown picture set falls back to the first, which keeps the index below in range.
        if (carIcon < 0 || carIcon >= kCarPictureSets)
            carIcon = 0;
        // Sets start six pictures apart and the first of a set is used: set 3 gives index 18.
        return one(PictureList::PngCar, 6 * carIcon, QPoint(-10, top - 18));
    case kHintPhotoBookmark:
        return lampAndFlag(QPoint(4, top + 5), QPoint(6, top - 4));
    case kHintPlainBookmark:
        return lampAndFlag(QPoint(4, top + 8), at);
    case kHintHalvornObject:
        return one(PictureList::PngHalvorn, 0, at);
    case kHintHalvornEvent:
        return one(PictureList::PngHalvorn, 1, at);
    case kHintPhotoPoint:
        return one(PictureList::PngTools, 13, at);
    case kHintWikiPolygon:
        return one(PictureList::PngLayers, 31, QPoint(3, top - 2));
    case kHintPeopleMap:
        return one(PictureList::PngLayers, 33, QPoint(3, top - 2));
    case kHintUserMap:
        return one(PictureList::PngLayers, 7, QPoint(3, top - 2));
    case kHintFuelEvent:
        return one(PictureList::PngImageList2, 15, at);
    default:
        return {};
    }
}

}  // namespace corvane
