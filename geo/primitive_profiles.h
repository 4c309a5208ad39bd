#pragma once
// The user's style: the transparency steps of its choice lists, the colours
// of a profile packed into one signed 32-bit number, the named profiles of
// table sobj_profiles (1 line profiles, 2 area profiles) with their
// previews. Every statement binds its values; a row is addressed by its id.
#include <QImage>
#include <QSqlDatabase>
#include <QString>

#include <vector>

#include "map/object_tool_data.h"

namespace corvane {

// The transparency of list index i (0..10): 0, then 25i + 5.
int transparencyOfIndex(int i);
// The list index that shows a transparency: Trunc(t / 25).
int indexOfTransparency(int t);

// t * 2^24 + r * 2^16 + g * 2^8 + b as a signed 32-bit number, and back.
qint32 packProfileColour(const PrimitiveColour& c);
PrimitiveColour unpackProfileColour(qint32 packed);

struct ProfileRow {
    qint64 id = 0;
    QString pname;
    qint32 contour_color = 0;
    int contour_width = 0;
    int contour_dash = 0;
    qint32 paint_color = 0;
    int paint_hatch = 0;
    int font_size = 0;
};

// The profiles of a type in table order. False with *error when the query
// fails (`rows` is then empty).
bool readProfiles(QSqlDatabase db, int typ, std::vector<ProfileRow>& rows, QString* error = nullptr);
// Stores the style under a name, with the font size given.
bool addProfile(QSqlDatabase db, const QString& name, const DrawStyle& style, int fontSize, int typ,
                QString* error = nullptr);
bool deleteProfile(QSqlDatabase db, qint64 id, QString* error = nullptr);
// The style takes a profile's colours, width, dash, fill and font size.
void applyProfile(const ProfileRow& row, DrawStyle& style);

// The 48 x 24 preview of a profile: a line sample (type 1) or a filled and
// outlined rectangle (type 2).
QImage profilePreview(const ProfileRow& row, int typ);

}  // namespace corvane
