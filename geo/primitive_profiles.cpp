/*
 * Stores drawing styles as rows of the sobj_profiles table, turns rows back into a DrawStyle and
 * paints a small preview of one. Colours pass through the table as packed 32-bit integers, so
 * packProfileColour and unpackProfileColour must keep the same byte order. Numbers are read as
 * they are and clamped only when applied to a style. The database functions return false on
 * failure and fill the error text if a pointer was given.
 */
#include "geo/primitive_profiles.h"

#include "geo/primitive_art.h"
#include "geo/primitive_drawing.h"

#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace corvane {

// Index 0 gives 0, 1 gives 30 and 10 gives 255; outside values are clamped first. The extra 5 is
// left out at 0 so that the scale reaches both ends of 0 to 255.
int transparencyOfIndex(int i)
{
    i = std::clamp(i, 0, 10);
    return i == 0 ? 0 : 25 * i + 5;
}

// Integer division undoes transparencyOfIndex: 30 / 25 is 1 and 255 / 25 is 10. Values in between
// round down, so 29 gives 1 and 24 gives 0.
int indexOfTransparency(int t)
{
    return std::clamp(t, 0, 255) / 25;
}

// Alpha takes the top byte, so colours with alpha of 128 or more become negative: opaque red,
// 0xFFFF0000, is stored as -65536.
qint32 packProfileColour(const PrimitiveColour& c)
{
    const quint32 v = (quint32(c.a) << 24) | (quint32(c.r) << 16) | (quint32(c.g) << 8) | quint32(c.b);
    return qint32(v);
}

PrimitiveColour unpackProfileColour(qint32 packed)
{
    const quint32 v = quint32(packed);
    return PrimitiveColour{quint8(v >> 16), quint8(v >> 8), quint8(v), quint8(v >> 24)};
}

bool readProfiles(QSqlDatabase db, int typ, std::vector<ProfileRow>& rows, QString* error)
{
    // Cleared before the query, so a failure leaves no old rows behind. No match still returns
    // true, with an empty list.
    rows.clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id, pname, contour_color, contour_width, contour_dash, paint_color, "
                             "paint_hatch, font_size FROM sobj_profiles WHERE typ=? ORDER BY id"));
    q.addBindValue(typ);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        ProfileRow r;
        r.id = q.value(0).toLongLong();
        r.pname = q.value(1).toString();
        // Read as 64 bits and then narrowed, so -65536 and 4294901760 give the same colour bits.
        r.contour_color = qint32(q.value(2).toLongLong());
        r.contour_width = q.value(3).toInt();
        r.contour_dash = q.value(4).toInt();
        r.paint_color = qint32(q.value(5).toLongLong());
        r.paint_hatch = q.value(6).toInt();
        r.font_size = q.value(7).toInt();
        rows.push_back(std::move(r));
    }
    return true;
}

bool addProfile(QSqlDatabase db, const QString& name, const DrawStyle& s, int fontSize, int typ, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO sobj_profiles (pname, contour_color, contour_width, contour_dash, "
                             "paint_color, paint_hatch, font_size, typ) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(packProfileColour(s.contour));
    q.addBindValue(int(s.contour_width));
    q.addBindValue(int(s.contour_dash));
    q.addBindValue(packProfileColour(s.fill));
    q.addBindValue(int(s.paint_hatch));
    q.addBindValue(fontSize);
    q.addBindValue(typ);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

// Deleting an id that is not there also returns true, since the statement itself succeeds.
bool deleteProfile(QSqlDatabase db, qint64 id, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM sobj_profiles WHERE id=?"));
    q.addBindValue(id);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

void applyProfile(const ProfileRow& r, DrawStyle& s)
{
    s.contour = unpackProfileColour(r.contour_color);
    s.fill = unpackProfileColour(r.paint_color);
    // Clamped before narrowing, as a plain cast would wrap: 70000 would turn into 4464 instead of
    // 65535.
    s.contour_width = quint16(std::clamp(r.contour_width, 0, 65535));
    s.contour_dash = quint8(std::clamp(r.contour_dash, 0, 255));
    s.paint_hatch = quint8(std::clamp(r.paint_hatch, 0, 255));
    s.font_size = quint16(std::clamp(r.font_size, 0, 65535));
}

// typ 1 is previewed as a horizontal line, any other value as a filled box with a border.
QImage profilePreview(const ProfileRow& r, int typ)
{
    QImage img(48, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor contour = primitiveColour(unpackProfileColour(r.contour_color));
    const QColor paint = primitiveColour(unpackProfileColour(r.paint_color));
    const quint8 dash = quint8(std::clamp(r.contour_dash, 0, 255));
    if (typ == 1) {
        // A wide line in two colours is drawn twice: the contour solid at full width, then the
        // paint two pixels narrower on top. At width 5 the paint takes 3, leaving a pixel of
        // contour on either side; the dash goes to the paint.
        const bool casing = r.contour_width > 1 && contour != paint;
        p.setPen(primitivePen(contour, r.contour_width, casing ? 0 : dash));
        p.drawLine(0, 12, 47, 12);
        if (casing) {
            p.setPen(primitivePen(paint, r.contour_width - 2, dash));
            p.drawLine(0, 12, 47, 12);
        }
    } else {
        const QRect box(0, 0, 48, 24);
        p.fillRect(box, fillBrush(r.paint_hatch, contour, paint));
        // The border is held to 2 pixels so that a wide contour doesn't hide the fill; a width of
        // 0 or less draws none.
        const int w = std::min(r.contour_width, 2);
        if (w > 0) {
            p.setBrush(Qt::NoBrush);
            p.setPen(primitivePen(contour, w, 0));
            // A rectangle's outline reaches one pixel past its width and height, so it is shrunk
            // by one to keep the right and bottom edges in the image.
            p.drawRect(box.adjusted(0, 0, -1, -1));
        }
    }
    return img;
}

}  // namespace corvane
