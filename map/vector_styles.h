#pragma once
// The built-in style tables of the user vector maps: 36 line styles and 53
// area styles, one per object type of the map format the graphic
// primitives follow. Two variants travel as resources, opaque and
// semi-transparent (both transparency fields 127); the setting
// translucentPresets picks one.
//
// Table format: one row per line ending in CR LF, fields separated by ";",
// numbers decimal or hexadecimal with a leading "$"; colours are 0x00BBGGRR
// values. Line rows: code, category, English name, Russian name, contour
// colour, its transparency, second colour, its transparency, width, dash
// code, zoom level. Area rows: the same eight, then contour width, contour
// dash code, fill hatch (0..52 a hatch pattern, 53 solid, 54 and above a
// texture), zoom level.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

#include "shell/form_defaults.h"

namespace corvane {

// The style fields of a primitive a preset fills. Transparency 0 is
// opaque; the drawing uses alpha = 255 - transparency.
struct preset_style {
    quint8 ccola = 0;  // contour transparency
    quint8 ccolr = 0;
    quint8 ccolg = 0;
    quint8 ccolb = 0;
    quint8 pcola = 0;  // fill (second colour) transparency
    quint8 pcolr = 0;
    quint8 pcolg = 0;
    quint8 pcolb = 0;
    quint16 contour_width = 0;
    quint8 contour_dash = 0;
    quint8 paint_hatch = 0;  // areas only
    quint16 zoom = 0;        // the zoom level the widths are given at
};

struct preset_primitiv {
    qint16 code = 0;      // object type code
    qint16 category = 0;  // the group the type is listed under
    QString nameEn;
    QString nameRu;
    preset_style style;
};

// Rows in each table (the preset arrays have one spare entry more).
inline constexpr int kLineStyleRows = 36;
inline constexpr int kAreaStyleRows = 53;

// The n-th field (from 1) of text split at each `separator`. Line feeds,
// carriage returns and double quotes count as blanks; the field is trimmed;
// a field beyond the last (or n < 1) is empty.
QString GetField(const QString& text, int n, QChar separator);

// A table number: decimal with an optional sign, or hexadecimal after "$".
bool parseStyleNumber(const QString& text, qint64& value);

// The resource texts of the four tables.
QByteArray lineStyleTable(bool translucent);
QByteArray areaStyleTable(bool translucent);

class VectorStyles {
public:
    std::array<preset_primitiv, kLinePresetCount> linePresets{};
    std::array<preset_primitiv, kAreaPresetCount> areaPresets{};

    // Reloads both preset arrays from the built-in tables of the chosen
    // variant (entries 0..35 and 0..52; the last entry of each is left as
    // it is). The tables are read from memory; no file is written. On a
    // failure nothing is changed and the reason is in *error.
    bool refresh_color_primitives(bool translucent, QString* error = nullptr);

    // The same from given table texts (UTF-8).
    bool load(const QByteArray& lineTable, const QByteArray& areaTable, QString* error = nullptr);
};

}  // namespace corvane
