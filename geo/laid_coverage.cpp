#include "geo/laid_coverage.h"

#include <QPaintEngine>

#include <algorithm>
#include <cstring>

namespace corvane {

quint32 spanColour(const QColor& c)
{
    return qPremultiply(c.rgba64()).toArgb32();
}

bool coverageFits(const QPainter& canvas)
{
    const QPaintDevice* device = canvas.device();
    const QPaintEngine* engine = canvas.paintEngine();
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster)
        return false;
    const QImage* image = static_cast<const QImage*>(device);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    return image->devicePixelRatio() == 1.0 && canvas.deviceTransform().isIdentity() && canvas.opacity() == 1.0 &&
           canvas.compositionMode() == QPainter::CompositionMode_SourceOver && !canvas.hasClipping();
}

std::pair<const Coverage::Row*, const Coverage::Row*> Coverage::rowsBetween(int fromY, int toY) const
{
    const Row* first = rows.data();
    const Row* last = first + rows.size();
    if (rows.empty() || (first->y >= fromY && last[-1].y < toY))
        return {first, last};
    auto byY = [](const Row& r, int y) { return r.y < y; };
    return {std::lower_bound(first, last, fromY, byY), std::lower_bound(first, last, toY, byY)};
}

void Coverage::layColour(QImage& dst, quint32 colour, QPoint by, int fromY, int toY) const
{
    uchar* bits = const_cast<uchar*>(dst.constBits());
    const qsizetype line = dst.bytesPerLine();
    const auto [first, last] = rowsBetween(fromY - by.y(), toY - by.y());
    // An opaque colour at full coverage replaces the pixel: the inside of a
    // filled shape or a wide line is a plain store.
    const bool opaque = (colour >> 24) == 255;
    for (const Row* row = first; row != last; ++row) {
        quint32* d = reinterpret_cast<quint32*>(bits + (row->y + by.y()) * line) + row->from + by.x();
        const quint8* c = cover.data() + row->at;
        const int count = row->count;
        if (opaque) {
            for (int x = 0; x < count; ++x) {
                const quint32 cx = c[x];
                if (cx == 255)
                    d[x] = colour;
                else if (cx)
                    d[x] = coverOver(d[x], colour, cx);
            }
            continue;
        }
        for (int x = 0; x < count; ++x)
            if (c[x])
                d[x] = coverOver(d[x], colour, c[x]);
    }
}

void Coverage::layTexture(QImage& dst, const QImage& texture, QPoint shift, QPoint by, int fromY, int toY) const
{
    uchar* bits = const_cast<uchar*>(dst.constBits());
    const qsizetype line = dst.bytesPerLine();
    const int tw = texture.width(), th = texture.height();
    const auto [first, last] = rowsBetween(fromY - by.y(), toY - by.y());
    for (const Row* row = first; row != last; ++row) {
        const int y = row->y + by.y();
        const int from = row->from + by.x();
        quint32* d = reinterpret_cast<quint32*>(bits + y * line) + from;
        const quint8* c = cover.data() + row->at;
        const quint32* t = reinterpret_cast<const quint32*>(texture.constScanLine((((y - shift.y()) % th) + th) % th));
        int tx = (((from - shift.x()) % tw) + tw) % tw;
        for (int x = 0; x < row->count; ++x) {
            if (c[x])
                d[x] = coverOver(d[x], t[tx], c[x]);
            if (++tx == tw)
                tx = 0;
        }
    }
}

QPainter& CoverageScratch::painter(QSize size)
{
    if (buffer_.size() != size) {
        painter_.reset();
        buffer_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        buffer_.fill(Qt::transparent);
    }
    if (!painter_) {
        // A picture of its own on the same pixels: a new paint engine.
        scratch_ = QImage(const_cast<uchar*>(buffer_.constBits()), buffer_.width(), buffer_.height(),
                          buffer_.bytesPerLine(), buffer_.format());
        painter_ = std::make_unique<QPainter>(&scratch_);
    }
    return *painter_;
}

Coverage CoverageScratch::take(QRect box)
{
    Coverage out;
    box &= scratch_.rect();
    uchar* bits = const_cast<uchar*>(scratch_.constBits());
    const qsizetype line = scratch_.bytesPerLine();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        quint32* s = reinterpret_cast<quint32*>(bits + y * line);
        int first = box.right() + 1, last = box.left() - 1;
        for (int x = box.left(); x <= box.right(); ++x)
            if (s[x]) {
                first = x;
                break;
            }
        if (first > box.right())
            continue;
        for (int x = box.right(); x >= first; --x)
            if (s[x]) {
                last = x;
                break;
            }
        // Spans of touched pixels; a gap of more than kGap untouched ones
        // is left out, so laying does not walk it.
        constexpr int kGap = 16;
        auto span = [&](int from, int to) {
            out.rows.push_back({y, from, to - from + 1, int(out.cover.size())});
            for (int x = from; x <= to; ++x)
                out.cover.push_back(quint8(s[x] >> 24));
        };
        int from = first, touched = first;
        for (int x = first + 1; x <= last; ++x) {
            if (!s[x])
                continue;
            if (x - touched > kGap) {
                span(from, touched);
                from = x;
            }
            touched = x;
        }
        span(from, last);
        std::memset(s + first, 0, size_t(last - first + 1) * 4);
    }
    out.rows.shrink_to_fit();
    out.cover.shrink_to_fit();
    return out;
}

std::vector<quint8> CoverageScratch::takeAll(QRect frame)
{
    std::vector<quint8> out(size_t(frame.width()) * size_t(std::max(0, frame.height())));
    uchar* bits = const_cast<uchar*>(scratch_.constBits());
    const qsizetype line = scratch_.bytesPerLine();
    quint8* o = out.data();
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        quint32* s = reinterpret_cast<quint32*>(bits + y * line) + frame.left();
        for (int x = 0; x < frame.width(); ++x)
            *o++ = quint8(s[x] >> 24);
        std::memset(s, 0, size_t(frame.width()) * 4);
    }
    return out;
}

}  // namespace corvane
