#pragma once
// The small pictures the track layers draw on the map: the node lamps
// (`lamps` 8 x 8, `lamps2` 4 x 4), the stop and parking signs (`imSSign`
// 8 x 8, `imSigns` 24 x 24), the point-list icons (`ImageList1` 16 x 16),
// the tree and named-place signs (`ImageList2` 16 x 16: 76 photo, 182
// group, 183 open group, 195 named place, 219 bookmark), the bookmark flag
// (`flag1` 16 x 16), the photo-bookmark mark (`ImageList7` picture 11,
// 24 x 24), the web-camera pictures (`pngSGN`: 0 in the tree 16 x 16, 1 on
// the map 24 x 24, 2 in a hint 64 x 64), the car pictures (`pngCar`
// 48 x 48, six per picture set) and the signs of the hint lines (security
// program, photo point, map layers, fuel). Drawn once on first use and shared; any
// thread may read them.
#include <QImage>

namespace corvane {

enum class PictureList {
    Lamps,       // 8 x 8: 1 stop, 2 named position, 3 position
    Lamps2,      // 4 x 4: the same, small
    ImSSign,     // 8 x 8: 0 parking, 1 stop, 2 named place
    ImSigns,     // 24 x 24: 0 parking, 1 stop
    ImageList1,  // 16 x 16: 0 position, 1 named position, 2 parking, 3 stop
    ImageList2,  // 16 x 16: 76 photo, 182 group, 183 open group, 195 named place, 219 bookmark
    Flag1,       // 16 x 16: 0 the bookmark flag, its pole at the left edge
    ImageList7,  // 24 x 24: 11 the photo bookmark's mark
    PngSGN,      // web cameras: 0 in the tree (16), 1 on the map (24), 2 in a hint (64)
    PngCar,      // 48 x 48: six per picture set (3: the parked car)
    PngHalvorn,  // 16 x 16: 0 a security-program object, 1 one of its events
    PngTools,    // 16 x 16: 13 a photo point
    PngLayers,   // 16 x 16: 7 a user vector map, 31 Wikimapia, 33 the people's map
    PngImageList2,  // 16 x 16: 15 a fuel fill or drain
};

// The picture, or a null image for an index the list does not hold.
const QImage& mapPicture(PictureList list, int index);

// Number of picture sets of pngCar.
inline constexpr int kCarPictureSets = 8;

}  // namespace corvane
