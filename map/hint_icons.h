#pragma once
// The icons before the lines of a hint balloon, one set per line kind: the
// point-list pictures of track points, parkings and stops, the car of an
// object, the lamp and flag of a bookmark, the security program's object
// and event signs, the photo point, the map layers' signs and the fuel sign.
#include <QImage>
#include <QPoint>

#include <vector>

namespace corvane {

struct HintIconPicture {
    QImage image;
    QPoint at;  // top-left corner in the balloon
};

// The pictures drawn before a line of `kind` whose text stands at `top`
// (the line's top in the balloon); `carIcon` is the car picture set of a
// vehicle line (kind 6). Empty for a kind without an icon.
std::vector<HintIconPicture> hintLineIcon(quint8 kind, int top, int carIcon);

}  // namespace corvane
