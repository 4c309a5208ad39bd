#pragma once
// The two corners of a map area as the rasters panel's pages show them:
// "Широта 1" and "Долгота 1" with their edits and "Принять точку 1", then
// the same for corner 2, each control under the name its page gives.
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace corvane {

struct AreaCornerNames {
    const char *lat1, *lon1, *lat2, *lon2;          // the edits
    const char *lbLat1, *lbLon1, *lbLat2, *lbLon2;  // their labels
    const char *take1, *take2;                      // "Принять точку 1/2"
};

struct AreaCornerRows {
    QLineEdit *lat1, *lon1, *lat2, *lon2;
    QPushButton *take1, *take2;
};

// Adds the rows to `form`; with `buttonHints` the buttons show their
// caption as a hint as well.
AreaCornerRows addAreaCornerRows(QWidget* parent, QFormLayout* form, const AreaCornerNames& names,
                                 bool buttonHints);

}  // namespace corvane
