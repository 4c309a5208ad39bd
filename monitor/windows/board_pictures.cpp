/*
 * Paints the status board's cell backgrounds and small pictures in code and hands them out by
 * number. Each set is built whole on the first request and kept in a static vector that is never
 * changed afterwards, so the returned references stay valid until the program ends. A picture's
 * position in its vector is its number, which makes the order of creation part of the contract
 * with the callers. Some pictures contain text, so the first request for a small picture needs a
 * running QGuiApplication.
 */
#include "monitor/windows/board_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QVector>

namespace corvane {
namespace {

// The fill is needed: a new QImage has uninitialised memory, which would show wherever nothing is
// painted.
QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QVector<QImage> makeBackgrounds()
{
    // normal, pending alarm, silent over a day, empty cell, never sent data
    const QColor fills[] = {QColor(0xE8, 0xF0, 0xFC), QColor(0xFF, 0x50, 0x50), QColor(0xA0, 0xA0, 0xA0),
                            QColor(0x5A, 0x78, 0xB4), QColor(0xFF, 0xFF, 0xFF)};
    QVector<QImage> out;
    // The order of fills gives the index: 1 is the pending alarm, 4 the object that never sent
    // data. New colours belong at the end, or the later numbers shift.
    for (const QColor& c : fills) {
        QImage img = blank(39, 39);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.darker(140), 1));
        p.setBrush(c);
        // The half-pixel offset puts the one-pixel outline on whole pixels: its centre runs from
        // 0.5 to 38.5, so it covers 0 to 39, exactly the picture's width.
        p.drawRoundedRect(QRectF(0.5, 0.5, 38, 38), 5, 5);
        out << img;
    }
    return out;
}

// With its outline the disc spans 1 to 15 of the 16 pixels, leaving one pixel free on each side.
// The pen and brush stay set in the painter afterwards.
void disc(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c.darker(160), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

// Points left: the tip is at x 2, the head widens to x 9 and the shaft ends at x 14. The shape is
// symmetrical about y 8, the middle of the picture.
void arrow(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.moveTo(2, 8);
    path.lineTo(9, 2);
    path.lineTo(9, 5);
    path.lineTo(14, 5);
    path.lineTo(14, 11);
    path.lineTo(9, 11);
    path.lineTo(9, 14);
    path.closeSubpath();
    p.setPen(QPen(c.darker(160), 1));
    p.setBrush(c);
    p.drawPath(path);
}

void letter(QPainter& p, const QColor& c, const QString& text)
{
    disc(p, c);
    QFont f(QStringLiteral("Tahoma"));
    // A size in pixels, not points, keeps the letter inside the disc whatever the screen's
    // resolution.
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    // Has to follow disc, which leaves its dark outline pen in the painter; the letter would be
    // drawn in that colour.
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

QVector<QImage> makePictures()
{
    QVector<QImage> out;
    // The loop variable, not the order of the cases, decides a picture's place in the vector, so
    // the cases may stand in any order.
    for (int i = 0; i <= 30; ++i) {
        QImage img = blank(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        switch (i) {
        case 0: arrow(p, QColor(0x00, 0xB0, 0x00)); break;      // moving, ignition on
        case 1: arrow(p, QColor(0xFF, 0x20, 0x20)); break;      // speeding
        case 2: disc(p, QColor(0x20, 0x90, 0xFF)); break;       // standing, ignition on
        case 3: disc(p, QColor(0x80, 0x80, 0x80)); break;       // ignition off
        case 4: letter(p, QColor(0xE0, 0x00, 0x00), QStringLiteral("!")); break;  // pending alarm
        case 5: disc(p, QColor(0xC8, 0xE6, 0xC8)); break;       // free
        case 6: letter(p, QColor(0xFF, 0x80, 0x00), QStringLiteral("?")); break;  // no data
        case 7: disc(p, QColor(0x00, 0xC0, 0x00)); break;       // fresh
        case 8: letter(p, QColor(0x00, 0xA0, 0x60), QStringLiteral("P")); break;  // fresh at a place
        case 9: letter(p, QColor(0x30, 0x70, 0xD0), QStringLiteral("T")); break;  // on a timetable
        case 10: letter(p, QColor(0xD0, 0x30, 0x30), QStringLiteral("T")); break; // timetable violation
        case 11: case 21: p.fillRect(QRect(4, 3, 8, 11), QColor(0x00, 0x80, 0xFF)); break;  // fuel normal
        case 12: case 22: p.fillRect(QRect(4, 3, 8, 11), QColor(0xFF, 0x00, 0xFF)); break;  // fuel low
        // A fresh painter has no brush, so this is only an outline, where the two fuel levels
        // above are filled.
        case 13: p.setPen(QPen(Qt::gray, 1)); p.drawRect(QRect(4, 3, 8, 11)); break;    // no fuel message
        case 25: p.setPen(QPen(Qt::gray, 2)); p.drawLine(3, 8, 13, 8); break;            // never sent
        case 26: letter(p, QColor(0x60, 0x60, 0x60), QStringLiteral("×")); break;       // silent over a day
        case 27: letter(p, QColor(0xC0, 0x80, 0x00), QStringLiteral("B")); break;       // busy
        case 28: letter(p, QColor(0xFF, 0xC0, 0x00), QStringLiteral("B")); break;
        case 19: letter(p, QColor(0x00, 0xA0, 0x00), QStringLiteral("I")); break;       // ignition on
        case 20: letter(p, QColor(0x80, 0x80, 0x80), QStringLiteral("O")); break;       // ignition off
        case 23: letter(p, QColor(0x00, 0x90, 0xE0), QStringLiteral("L")); break;       // online
        case 24: letter(p, QColor(0x90, 0x90, 0x90), QStringLiteral("M")); break;       // from memory
        case 15: letter(p, QColor(0x40, 0x40, 0xA0), QStringLiteral("K")); break;       // course
        case 16: letter(p, QColor(0x40, 0x80, 0x40), QStringLiteral("S")); break;       // satellites
        case 17: letter(p, QColor(0x80, 0x40, 0x40), QStringLiteral("V")); break;       // speed
        case 18: letter(p, QColor(0x60, 0x60, 0x20), QStringLiteral("H")); break;       // height
        case 29: letter(p, QColor(0x20, 0x60, 0x60), QStringLiteral("M")); break;       // place
        case 30: letter(p, QColor(0x50, 0x50, 0x50), QStringLiteral("C")); break;       // SIM card
        // Number 14 has no case and stays fully transparent, but is still appended: without it
        // every later picture would move down by one.
        default: break;
        }
        out << img;
    }
    return out;
}

}  // namespace

const QImage& boardBackground(int index)
{
    static const QVector<QImage> all = makeBackgrounds();
    // An index outside the range gives the nearest end: -1 gives background 0, and 9 gives
    // background 4.
    return all[qBound(0, index, int(all.size()) - 1)];
}

const QImage& boardPicture(int index)
{
    static const QVector<QImage> all = makePictures();
    // Limited in the same way: 31 gives picture 30.
    return all[qBound(0, index, int(all.size()) - 1)];
}

}  // namespace corvane
