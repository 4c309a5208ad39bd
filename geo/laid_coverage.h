#pragma once
// A drawing kept as the painter blended it, to be laid again instead of
// drawn: per touched row, the coverage the rasteriser handed the blend for
// each pixel from the first to the last touched one (in spans, without
// long gaps of untouched pixels). It is recorded by
// drawing the shape in white on a scratch picture of the map picture's size
// at the same place (so the rasteriser meets the same picture edges) and
// reading the alpha back. Laying it blends each pixel in the painter's own
// integer arithmetic, so on a picture where coverageFits holds it gives the
// painter's pixels. Pure pixel work; any thread, each with its own scratch.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace corvane {

// Each 8-bit channel of premultiplied `x` times a / 255, rounded as the
// painter's own blending rounds.
inline quint32 coverByteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// Source-over of premultiplied `s` at coverage `c`, as the painter's solid
// and texture spans blend: the source times the coverage, then over the
// destination (a wholly opaque result replaces it).
inline quint32 coverOver(quint32 d, quint32 s, quint32 c)
{
    if (c != 255)
        s = coverByteMul(s, c);
    const quint32 a = s >> 24;
    if (a == 255)
        return s;
    if (s == 0)
        return d;
    return s + coverByteMul(d, 255 - a);
}

// coverOver of `count` pixels from `d` on: of one colour, or of a texture
// row `t` of `tw` pixels from pixel `tx` on (wrapping), at coverages `c`.
void coverColourSpan(quint32* d, quint32 colour, const quint8* c, int count);
void coverTextureSpan(quint32* d, const quint32* t, int tw, int tx, const quint8* c, int count);
// `count` pixels from `d` on, each covered first in black and then in
// white, at the coverage pairs `c` (shadow, face).
void coverShadowedSpan(quint32* d, const quint8* c, int count);

// The painter's premultiplied colour of a solid pen or brush.
quint32 spanColour(const QColor& c);

// Whether pixels laid from coverage give this painter's pixels: a raster
// picture of 32-bit premultiplied or opaque pixels, not moved or turned,
// drawn over at full opacity with nothing clipped.
bool coverageFits(const QPainter& canvas);

struct Coverage {
    struct Row {
        int y = 0;
        int from = 0;
        int count = 0;
        int at = 0;
    };
    std::vector<Row> rows;
    std::vector<quint8> cover;
    qint64 bytes() const { return qint64(rows.size() * sizeof(Row) + cover.size()); }

    // Blends premultiplied `colour` into `dst` at each pixel's coverage.
    void layColour(QImage& dst, quint32 colour) const { layColour(dst, colour, QPoint(), 0, dst.height()); }
    // Blends a texture tiled so that pixel (x, y) of `dst` takes texture
    // pixel (x - shift.x, y - shift.y).
    void layTexture(QImage& dst, const QImage& texture, QPoint shift) const
    {
        layTexture(dst, texture, shift, QPoint(), 0, dst.height());
    }
    // The same moved by `by` (whole pixels; what was recorded at (x, y)
    // goes to (x + by.x, y + by.y), which stays on `dst`), and only on the
    // rows from `fromY` to `toY` - 1 of `dst`: rows apart can be laid on
    // several threads at once.
    void layColour(QImage& dst, quint32 colour, QPoint by, int fromY, int toY) const;
    void layTexture(QImage& dst, const QImage& texture, QPoint shift, QPoint by, int fromY, int toY) const;
    // The rows of y (before the move) from `fromY` on, up to `toY`.
    std::pair<const Row*, const Row*> rowsBetween(int fromY, int toY) const;
};

// The scratch picture coverage is recorded on: a picture of the map
// picture's size, transparent between recordings.
class CoverageScratch {
public:
    CoverageScratch() = default;
    CoverageScratch(const CoverageScratch&) = delete;
    CoverageScratch& operator=(const CoverageScratch&) = delete;

    // The scratch picture's painter for a map picture of `size`.
    QPainter& painter(QSize size);
    // The coverage of what was drawn within `box`, which is cleared again.
    Coverage take(QRect box);
    // The coverage of each pixel of `frame` (wholly on the picture), row by
    // row, which is cleared again.
    std::vector<quint8> takeAll(QRect frame);

private:
    QImage buffer_;
    QImage scratch_;
    std::unique_ptr<QPainter> painter_;  // ends before the picture goes
};

// Drops the older half of a hash's entries by their `used` clock; returns
// the bytes they held (`bytesOf(entry)`). For stores that keep what was
// used last within a budget.
template <typename Hash, typename BytesOf>
qint64 dropOlderHalfOf(Hash& entries, const BytesOf& bytesOf)
{
    std::vector<quint64> uses;
    uses.reserve(size_t(entries.size()));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        uses.push_back(it->used);
    if (uses.empty())
        return 0;
    auto middle = uses.begin() + std::ptrdiff_t(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    const quint64 cut = *middle;
    qint64 dropped = 0;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->used <= cut) {
            dropped += bytesOf(*it);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    return dropped;
}

}  // namespace corvane
