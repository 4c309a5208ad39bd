#include "geo/laid_coverage.h"

#include <QPaintEngine>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

namespace {

// The first pixel from `from` up to `to` (excluded) that is not zero; `to`
// when none is.
int firstTouched(const quint32* s, int from, int to)
{
    int x = from;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= to; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) != 0xFFFF)
            break;
    }
#endif
    for (; x < to; ++x)
        if (s[x])
            return x;
    return to;
}

// The last pixel from `from` up to `to` (excluded) that is not zero, one
// of them being so.
int lastTouched(const quint32* s, int from, int to)
{
    int x = to;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; x - 4 >= from; x -= 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x - 4));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) != 0xFFFF)
            break;
    }
#endif
    while (x > from && !s[x - 1])
        --x;
    return x - 1;
}

}  // namespace

Coverage CoverageScratch::take(QRect box)
{
    Coverage out;
    box &= scratch_.rect();
    if (box.isEmpty())
        return out;
    uchar* bits = const_cast<uchar*>(scratch_.constBits());
    const qsizetype line = scratch_.bytesPerLine();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        quint32* s = reinterpret_cast<quint32*>(bits + y * line);
        const int first = firstTouched(s, box.left(), box.right() + 1);
        if (first > box.right())
            continue;
        const int last = lastTouched(s, first, box.right() + 1);
        // The row's coverage from the first to the last touched pixel, then
        // in spans of touched pixels: a gap of more than kGap untouched ones
        // is left out, so laying does not walk it.
        const size_t at = out.cover.size();
        const int count = last - first + 1;
        out.cover.resize(at + size_t(count));
        quint8* c = out.cover.data() + at;
        for (int x = 0; x < count; ++x)
            c[x] = quint8(s[first + x] >> 24);
        std::memset(s + first, 0, size_t(count) * 4);
        constexpr int kGap = 16;
        int from = 0, touched = 0;
        size_t kept = at;  // where the next span's coverage goes
        auto span = [&](int a, int b) {
            const int n = b - a + 1;
            if (kept != at + size_t(a))
                std::memmove(out.cover.data() + kept, c + a, size_t(n));
            out.rows.push_back({y, first + a, n, int(kept)});
            kept += size_t(n);
        };
        for (int x = 1; x < count; ++x) {
            if (!c[x])
                continue;
            if (x - touched > kGap) {
                span(from, touched);
                from = x;
            }
            touched = x;
        }
        span(from, count - 1);
        out.cover.resize(kept);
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
