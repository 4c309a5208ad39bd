#pragma once
// The three coordinate pages (rbGrd) of the bookmarks panel and of the
// settlements directory: one position in degrees and minutes, degrees,
// minutes and seconds, and decimal degrees, each page rewriting the other
// two. What a page gives is announced through `entered`; the bookmarks
// panel moves the map with it, the directory only converts.
#include "geo/coord_entry.h"

#include <QTabWidget>

class QComboBox;
class QLineEdit;

namespace corvane {

class CoordConverter : public QTabWidget {
    Q_OBJECT
public:
    explicit CoordConverter(QWidget* parent = nullptr);

    QLineEdit *edLat11, *edLat12, *edLon11, *edLon12;
    QLineEdit *edLat21, *edLat22, *edLat23, *edLon21, *edLon22, *edLon23;
    QLineEdit *edLat3, *edLon3;
    QComboBox *cbLat1, *cbLon1, *cbLat2, *cbLon2, *cbLat3, *cbLon3;

    // cbLat1Change, cbLat2Change, cbLat3Change.
    void cbLat1Change();
    void cbLat2Change();
    void cbLat3Change();
    // btGetCoordsClick: the decimal page gets the point, cut to 6
    // decimals, its sign kept in the text; the other pages follow.
    void takePoint(double lon, double lat);

    CoordPages pages() const;

signals:
    // A page was edited and gave a position (at least its longitude).
    void entered(const corvane::CoordEntryResult& result);

private:
    void write(const CoordPages& p);
    void changed(CoordEntryResult (*page)(CoordPages&));

    bool busy_ = false;
};

}  // namespace corvane
