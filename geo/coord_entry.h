#pragma once
// Coordinate entry in three notations (the pager rbGrd of the bookmarks
// panel): degrees and decimal minutes, degrees-minutes-seconds, decimal
// degrees. Each number is typed unsigned; the hemisphere comes from a
// combo box (latitude "N" 0, "S" 1; longitude "W" 0, "E" 1). A change on one
// page moves the map's current point and rewrites the other two pages'
// numbers; their hemisphere boxes are left as they are.
//
// The texts live in CoordPages; the window copies its edits in and out, so
// the rules are tested without it.
#include <QString>

#include <optional>

namespace corvane {

struct CoordPages {
    // Page 1 "Град,мин.": degrees, minutes with decimals.
    QString edLat11 = QStringLiteral("55"), edLat12 = QStringLiteral("9.080");
    QString edLon11 = QStringLiteral("59"), edLon12 = QStringLiteral("40.741");
    int cbLat1 = 0, cbLon1 = 1;
    // Page 2 "Град,мин,сек".
    QString edLat21 = QStringLiteral("55"), edLat22 = QStringLiteral("9"), edLat23 = QStringLiteral("4.8");
    QString edLon21 = QStringLiteral("59"), edLon22 = QStringLiteral("40"), edLon23 = QStringLiteral("44.46");
    int cbLat2 = 0, cbLon2 = 1;
    // Page 3 "Град.".
    QString edLat3 = QStringLiteral("55.151333"), edLon3 = QStringLiteral("59.679017");
    int cbLat3 = 0, cbLon3 = 1;
};

// What a page's change gives: the longitude as soon as it was read, the
// latitude when it was read too (only then is the map redrawn and are the
// other pages rewritten).
struct CoordEntryResult {
    std::optional<double> lon;
    std::optional<double> lat;
    bool complete() const { return lon && lat; }
};

// edLat11Change, cbLon2Change, cbLon3Change: the position from page 1, 2
// or 3; on success the other two pages are rewritten.
CoordEntryResult fromPage1(CoordPages& pages);
CoordEntryResult fromPage2(CoordPages& pages);
CoordEntryResult fromPage3(CoordPages& pages);

}  // namespace corvane
