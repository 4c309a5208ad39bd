#pragma once
// The image list of the objects tree: pictures 0..17 are the object
// pictures an object chooses by its `icon` (the properties dialog offers
// the same eighteen), picture 18 marks a group node. Drawn once, 16 x 16,
// on the main thread.
#include <QIcon>
#include <QImage>

namespace corvane {

// Number of object pictures; the group picture follows them.
inline constexpr int kObjectPictureCount = 18;
inline constexpr int kGroupPicture = kObjectPictureCount;

// The picture of the image list; a null image outside 0..18.
QImage objectPictureImage(int index);
QIcon objectTreePicture(int index);

// pngCars: the object pictures 0..17 at 256 x 256, the same drawings as the
// tree's; a null image outside 0..17.
inline constexpr int kLargePictureSize = 256;
QImage objectPictureLarge(int index);

}  // namespace corvane
