// Laid coverage: the spans that blend several pixels at a time give, pixel
// for pixel, what coverOver gives one pixel at a time (the painter's own
// arithmetic), over runs of every length, coverages of 0, 255 and between,
// opaque and translucent colours and textures of every small width.
#include "geo/laid_coverage.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace corvane {
namespace CORVANE_TU {

// A premultiplied pixel: alpha `a`, each channel at most `a`.
quint32 premultiplied(std::mt19937& rng, quint32 a)
{
    // The modulus is a + 1 so that a channel can reach its alpha but never pass it; at alpha 0
    // nothing is drawn from the generator.
    auto channel = [&] { return a == 0 ? 0u : quint32(rng() % (a + 1)); };
    // C++ leaves the order of the three channel() calls open, so the same seed may give other
    // pixels under another compiler; the tests compare within one run and don't mind.
    return (a << 24) | (channel() << 16) | (channel() << 8) | channel();
}

quint32 anyAlpha(std::mt19937& rng)
{
    // At least a quarter of the picks are opaque and a quarter empty; evenly drawn alphas would
    // give 255 only about once in 256 pixels.
    const quint32 pick = rng() % 4;
    return pick == 0 ? 255u : pick == 1 ? 0u : quint32(rng() % 256);
}

// Coverages in runs: none, full and partial, as shapes give them.
std::vector<quint8> coverages(std::mt19937& rng, int count)
{
    std::vector<quint8> c(static_cast<size_t>(count));
    // x advances in the inner loop only, which also stops at count, so the last run may be cut
    // short.
    for (int x = 0; x < count;) {
        const int run = 1 + int(rng() % 6);
        const quint32 kind = rng() % 3;
        for (int k = 0; k < run && x < count; ++k, ++x)
            c[size_t(x)] = kind == 0 ? 0 : kind == 1 ? 255 : quint8(rng() % 256);
    }
    return c;
}

std::vector<quint32> destination(std::mt19937& rng, int count)
{
    std::vector<quint32> d(static_cast<size_t>(count));
    for (quint32& p : d)
        p = premultiplied(rng, anyAlpha(rng));
    return d;
}

TEST(LaidCoverage, ColourSpansBlendAsEachPixelAlone)
{
    std::mt19937 rng(17);
    for (int round = 0; round < 400; ++round) {
        // The length runs from 0 to 22, so an empty span, whose data pointers may be null, is
        // tried too.
        const int count = int(rng() % 23);
        const quint32 colour = premultiplied(rng, anyAlpha(rng));
        const std::vector<quint8> c = coverages(rng, count);
        std::vector<quint32> got = destination(rng, count);
        // Both start from the same pixels. A coverage of 0 is skipped here, so the span has to
        // leave that pixel as it was.
        std::vector<quint32> want = got;
        for (int x = 0; x < count; ++x)
            if (c[size_t(x)])
                want[size_t(x)] = coverOver(want[size_t(x)], colour, c[size_t(x)]);
        coverColourSpan(got.data(), colour, c.data(), count);
        ASSERT_EQ(got, want) << "round " << round << " colour " << std::hex << colour;
    }
}

TEST(LaidCoverage, TextureSpansBlendAsEachPixelAloneWrappingAtAnyWidth)
{
    std::mt19937 rng(29);
    for (int round = 0; round < 400; ++round) {
        const int tw = 1 + int(rng() % 17);
        std::vector<quint32> texture(static_cast<size_t>(tw));
        for (quint32& p : texture)
            p = premultiplied(rng, anyAlpha(rng));
        const int tx = int(rng() % quint32(tw));
        const int count = int(rng() % 23);
        const std::vector<quint8> c = coverages(rng, count);
        std::vector<quint32> got = destination(rng, count);
        std::vector<quint32> want = got;
        // The texture column wraps: with tw 5, tx 3 and four pixels the columns are 3, 4, 0, 1.
        for (int x = 0, t = tx; x < count; ++x, t = (t + 1) % tw)
            if (c[size_t(x)])
                want[size_t(x)] = coverOver(want[size_t(x)], texture[size_t(t)], c[size_t(x)]);
        coverTextureSpan(got.data(), texture.data(), tw, tx, c.data(), count);
        ASSERT_EQ(got, want) << "round " << round << " width " << tw << " from " << tx;
    }
}

TEST(LaidCoverage, ShadowedSpansBlendBlackThenWhiteAsEachPixelAlone)
{
    std::mt19937 rng(41);
    for (int round = 0; round < 400; ++round) {
        const int count = int(rng() % 23);
        const std::vector<quint8> shadow = coverages(rng, count), face = coverages(rng, count);
        std::vector<quint8> pairs;
        // Pairs are interleaved, shadow then face, so pixel x owns bytes 2x and 2x + 1 and the
        // buffer holds 2 * count bytes.
        for (int x = 0; x < count; ++x) {
            pairs.push_back(shadow[size_t(x)]);
            pairs.push_back(face[size_t(x)]);
        }
        std::vector<quint32> got = destination(rng, count);
        std::vector<quint32> want = got;
        // The shadow must be blended first: the face lies over it, and with both coverages partial
        // the other order gives a darker pixel in general.
        for (int x = 0; x < count; ++x) {
            if (shadow[size_t(x)])
                want[size_t(x)] = coverOver(want[size_t(x)], 0xff000000u, shadow[size_t(x)]);
            if (face[size_t(x)])
                want[size_t(x)] = coverOver(want[size_t(x)], 0xffffffffu, face[size_t(x)]);
        }
        coverShadowedSpan(got.data(), pairs.data(), count);
        ASSERT_EQ(got, want) << "round " << round;
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane
