#include "geo/laid_coverage.h"

#include <QPaintEngine>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace corvane {

// The spans take four pixels at a time: coverOver's source times the
// coverage, and over the destination, in 16-bit lanes of the same integer
// arithmetic (each channel's product and rounding stays within its lane, as
// it stays within its half of the 32-bit word in coverByteMul). Its
// special cases need no test there: a coverage or an alpha of 255 keeps
// the value it multiplies and one of 0 gives 0.
#ifdef __SSE2__
namespace {

// Each 16-bit lane of `x` (a channel) times the lane of `a` / 255.
inline __m128i byteMul16(__m128i x, __m128i a)
{
    __m128i t = _mm_mullo_epi16(x, a);
    t = _mm_add_epi16(t, _mm_srli_epi16(t, 8));
    t = _mm_add_epi16(t, _mm_set1_epi16(0x80));
    return _mm_srli_epi16(t, 8);
}

// Four coverages (the low bytes of `c4`) spread over the channels of two
// pixels each: the first two pixels', the last two's.
inline void spread(quint32 c4, __m128i& lo, __m128i& hi)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c4)), zero);  // c0 c1 c2 c3 (16-bit)
    c = _mm_unpacklo_epi16(c, c);                                        // c0 c0 c1 c1 c2 c2 c3 c3
    lo = _mm_unpacklo_epi32(c, c);
    hi = _mm_unpackhi_epi32(c, c);
}

// coverOver of four pixels `d` by sources `s` at coverages `c4`.
inline __m128i cover4(__m128i d, __m128i s, quint32 c4)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    __m128i clo, chi;
    spread(c4, clo, chi);
    const __m128i slo = byteMul16(_mm_unpacklo_epi8(s, zero), clo);
    const __m128i shi = byteMul16(_mm_unpackhi_epi8(s, zero), chi);
    // 255 - the source's alpha, over each pixel's channels.
    const __m128i alo = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF));
    const __m128i ahi = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF));
    const __m128i dlo = byteMul16(_mm_unpacklo_epi8(d, zero), alo);
    const __m128i dhi = byteMul16(_mm_unpackhi_epi8(d, zero), ahi);
    return _mm_add_epi32(_mm_packus_epi16(slo, shi), _mm_packus_epi16(dlo, dhi));
}

inline quint32 load4(const quint8* c)
{
    quint32 v;
    std::memcpy(&v, c, 4);
    return v;
}

}  // namespace
#endif

void coverColourSpan(quint32* d, quint32 colour, const quint8* c, int count)
{
    int x = 0;
    const bool opaque = (colour >> 24) == 255;
#ifdef __SSE2__
    const __m128i s = _mm_set1_epi32(int(colour));
    for (; x + 4 <= count; x += 4) {
        const quint32 c4 = load4(c + x);
        if (c4 == 0)
            continue;
        __m128i* p = reinterpret_cast<__m128i*>(d + x);
        if (c4 == 0xFFFFFFFFu && opaque) {
            _mm_storeu_si128(p, s);
            continue;
        }
        _mm_storeu_si128(p, cover4(_mm_loadu_si128(p), s, c4));
    }
#endif
    for (; x < count; ++x) {
        const quint32 cx = c[x];
        if (cx == 255 && opaque)
            d[x] = colour;
        else if (cx)
            d[x] = coverOver(d[x], colour, cx);
    }
}

void coverTextureSpan(quint32* d, const quint32* t, int tw, int tx, const quint8* c, int count)
{
    int x = 0;
#ifdef __SSE2__
    for (; x + 4 <= count; x += 4) {
        const quint32 c4 = load4(c + x);
        __m128i s;
        if (tx + 4 <= tw) {
            s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + tx));
            tx += 4;
        } else {
            quint32 four[4];
            for (quint32& v : four) {
                v = t[tx];
                if (++tx == tw)
                    tx = 0;
            }
            s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(four));
        }
        if (tx == tw)
            tx = 0;
        if (c4 == 0)
            continue;
        __m128i* p = reinterpret_cast<__m128i*>(d + x);
        _mm_storeu_si128(p, cover4(_mm_loadu_si128(p), s, c4));
    }
#endif
    for (; x < count; ++x) {
        if (c[x])
            d[x] = coverOver(d[x], t[tx], c[x]);
        if (++tx == tw)
            tx = 0;
    }
}

void coverShadowedSpan(quint32* d, const quint8* c, int count)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i black = _mm_set1_epi32(int(0xff000000u));
    const __m128i white = _mm_set1_epi32(int(0xffffffffu));
    for (; x + 4 <= count; x += 4) {
        quint8 shadow[4], face[4];
        for (int k = 0; k < 4; ++k) {
            shadow[k] = c[2 * (x + k)];
            face[k] = c[2 * (x + k) + 1];
        }
        const quint32 s4 = load4(shadow), f4 = load4(face);
        if ((s4 | f4) == 0)
            continue;
        __m128i* p = reinterpret_cast<__m128i*>(d + x);
        __m128i v = _mm_loadu_si128(p);
        if (s4)
            v = cover4(v, black, s4);
        if (f4)
            v = cover4(v, white, f4);
        _mm_storeu_si128(p, v);
    }
#endif
    for (; x < count; ++x) {
        const quint32 s = c[2 * x], f = c[2 * x + 1];
        if (s)
            d[x] = coverOver(d[x], 0xff000000u, s);
        if (f)
            d[x] = coverOver(d[x], 0xffffffffu, f);
    }
}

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
    for (const Row* row = first; row != last; ++row) {
        quint32* d = reinterpret_cast<quint32*>(bits + (row->y + by.y()) * line) + row->from + by.x();
        coverColourSpan(d, colour, cover.data() + row->at, row->count);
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
        const quint32* t = reinterpret_cast<const quint32*>(texture.constScanLine((((y - shift.y()) % th) + th) % th));
        coverTextureSpan(d, t, tw, (((from - shift.x()) % tw) + tw) % tw, cover.data() + row->at, row->count);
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
