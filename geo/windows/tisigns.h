#pragma once
// The road-sign image sets of the bookmarks (`isigns`): eight groups of 40,
// 40, 18, 9, 18, 43, 58 and 9 signs, each in 64, 32 and 16 pixels, the
// same signs in the same order in every size. The pictures are our own
// drawings (a group's shape and colours, the sign's number), made on first
// use and kept. A non-visual module, created once at start-up like the
// windows.
#include "geo/bookmark_layer.h"

#include <QHash>
#include <QImage>
#include <QObject>

namespace corvane {

class Tisigns : public QObject, public SignPictures {
    Q_OBJECT
public:
    explicit Tisigns(QObject* parent = nullptr);

    // pngSings<group+1><size digit>: size 64, 32 or 16; null for a group,
    // sign or size that does not exist.
    QImage sign(int group, int index, int size) const override;
    // The number of signs of a group (0 outside 0..7).
    static int count(int group);

private:
    mutable QHash<int, QImage> cache_;
};

}  // namespace corvane
