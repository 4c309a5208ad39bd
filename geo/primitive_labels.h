#pragma once
// The stored primitives' labels as a drawing thread keeps them between
// redraws, since the same labels come back on every one: the outline of a
// text at a pixel size, its bounds, its measured box at an angle, and the
// two pictures of a label (the black shadow one pixel up and left, the
// white face over it) kept per text, size, angle and place (see turned). A
// picture holds exactly what filling the outline with the painter blends
// into the map picture there, so laying it gives those pixels. Used by the
// primitives' drawing: looked up on the drawing's calling thread, made on
// its threads (make, fill).
#include "geo/laid_coverage.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// The label font at `pixels` (clamped to 1..4000).
QFont labelFont(int pixels);

// A label's two pictures in little room: per row, the span from its first
// to its last covered pixel with each pixel's coverage by the shadow and by
// the face.
class LabelMask {
public:
    LabelMask() = default;
    // From the coverage of each pixel of two pictures of `size`, row by row.
    LabelMask(QSize size, const std::vector<quint8>& shadow, const std::vector<quint8>& face);
    QSize size() const { return size_; }
    qint64 bytes() const { return qint64(cover_.size() + rows_.size() * sizeof(Row)) + 64; }

    // Blends the shadow in black and then the face in white into `dst`
    // (32-bit premultiplied or opaque pixels) with the pictures' corner at
    // `corner`, wholly on `dst`, on its rows from `fromY` to `toY` - 1, as
    // filling the outlines there does: a pixel of colour c at coverage a
    // goes over the destination d as c * a + d * (255 - a), in the
    // painter's integer arithmetic; wholly covered pixels take c.
    void lay(QImage& dst, QPoint corner, int fromY, int toY) const;

private:
    struct Row {
        int from = 0;
        int count = 0;
        int at = 0;
    };
    QSize size_;
    std::vector<Row> rows_;
    std::vector<quint8> cover_;
};

// A label's outline filled at one place of the map picture, kept as the
// coverage of the shadow (black) and of the face (white) there: for a
// label that reaches the picture's edge (its pictures are laid only wholly
// inside it), laid again at the same place of a picture of the same size,
// or moved along an axis on which it lies inside in one binade.
struct LabelOutline {
    Coverage shadow;
    Coverage face;
    qint64 bytes() const { return shadow.bytes() + face.bytes() + 64; }
};

class LabelStore {
public:
    // The outline of `text` laid out at (0, 0) (its base line at y 0).
    const QPainterPath& path(const QString& text, int font);
    // The outline's bounds (QPainterPath::boundingRect).
    QRectF bounds(const QString& text, int font);
    // Ceil of the bounds of the outline turned by `degrees`.
    QSize box(const QString& text, int font, double degrees);
    // The font's ascent: where the outline's base line lies below the top
    // of its line.
    double ascent(int font);

    // A label's pictures: kept ones, ones to make, or none (the outline is
    // filled instead).
    struct Key {
        QString text;
        int font = 0;
        quint64 degrees = 0;  // the angle's bits
        int kind = -1;        // -1 the label's shape; 0 a polygon's pictures, 1 a line's
        // The place along each axis: the binade of the pictures' span, or
        // (past kExact) the very pixel of the label where they span two.
        qint64 x = 0, y = 0;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed)
        {
            return qHashMulti(seed, k.text, k.font, k.degrees, k.kind, k.x, k.y);
        }
    };
    struct Pictures {
        bool empty = false;                     // the label has no pixels
        std::shared_ptr<const LabelMask> mask;  // kept
        QPoint corner;                          // where the kept pictures go
        // To make (no mask kept, their frame wholly on the picture):
        bool make = false;
        int pending = -1;  // made already for an earlier label of this redraw
        Key key;
        QRect frame;       // on the map picture
        // The outline when it is filled (to make pictures, or without
        // them): the face's is `outline` moved down by `ascent` to the top
        // left of its line, then by `at`, then by `turn`; the shadow's a
        // pixel up and left.
        QPainterPath outline;
        double ascent = 0;
        QPoint at;
        QTransform turn;
        QPainterPath face() const { return outline.translated(0, ascent); }
        // Without pictures: the outline's coverage kept at the same place
        // (along an axis on which the label lies inside the picture and
        // within one binade, at the same binade) and its move to here; or
        // the key to keep it under.
        std::shared_ptr<const LabelOutline> outlined;
        QPoint outlineMove;
        struct OutlineKey {
            Key key;
            QSize device;
            bool operator==(const OutlineKey&) const = default;
            friend size_t qHash(const OutlineKey& k, size_t seed)
            {
                return qHashMulti(seed, qHash(k.key, seed), k.device.width(), k.device.height());
            }
        } outlineKey;
    };
    // A line label, as draw_shadowed_text draws it at (0, 0) after the
    // painter was moved to `anchor` and turned by `degrees`, on a picture
    // `device` (its rectangle). The painter maps the outline's points and
    // rounds each sum with the anchor, alike for two anchors only while the
    // sums stay in one binade, along each axis apart; so the pictures are
    // kept per text, size, angle and, along each axis, the binade of the
    // label's place, or the place itself where the label spans two.
    Pictures turned(const QString& text, int font, double degrees, QPoint anchor, const QRect& device);
    // A polygon label, as draw_shadowed_text draws it at `at` with the
    // outline moved there before it is filled, on a painter that is not
    // moved: likewise kept per text, size and place.
    Pictures placed(const QString& text, int font, QPoint at, const QRect& device);
    // Makes the pictures of `p` (p.make) on `scratch` (of the map
    // picture's size, as the painter draws there).
    static std::shared_ptr<const LabelMask> make(const Pictures& p, CoverageScratch& scratch, QSize size);
    // Keeps pictures made for `key` (their frame's corner at `corner` for
    // a label whose anchor or place was `at`); ends the pending mark of
    // `key`.
    void keep(const Key& key, std::shared_ptr<const LabelMask> mask, QPoint at, QPoint corner);
    // Starts a redraw: marks of earlier ones no longer hold.
    void beginRedraw() { ++redraw_; }
    // Marks `key` as made by the redraw's request `request`.
    void setPending(const Key& key, int request);
    // Fills a label's outline (without pictures) on `scratch`, as the
    // painter does at its place.
    static std::shared_ptr<const LabelOutline> fill(const Pictures& p, CoverageScratch& scratch, QSize size);
    // Keeps a label's outline filled at its anchor or place `at`.
    void keepOutline(const Pictures::OutlineKey& key, std::shared_ptr<const LabelOutline> outline, QPoint at);

private:
    struct PathKey {
        QString text;
        int font;
        bool operator==(const PathKey&) const = default;
    };
    friend size_t qHash(const PathKey& k, size_t seed) { return qHashMulti(seed, k.text, k.font); }

    using OutlineKey = Pictures::OutlineKey;
    struct KeptOutline {
        std::shared_ptr<const LabelOutline> outline;
        QPoint at;
        quint64 used = 0;
    };
    // The outline of a label without pictures whose shadow and face span
    // `bounds` about its anchor or place `at`: kept, or to fill.
    Pictures withoutPictures(Pictures p, const QString& text, int font, quint64 degrees, QPoint at, bool turned,
                             const QRectF& bounds, const QRect& device);
    struct Art {
        bool hasBox = false;
        QSize box;
        bool hasTurned = false;
        QRectF turned;  // the turned outline's box about the anchor
        std::shared_ptr<const LabelMask> mask;
        QPoint anchor;  // the label's anchor or place in the pictures
        int pending = -1;
        quint64 pendingIn = 0;  // the redraw of the mark
        quint64 used = 0;
    };
    struct KeptPath {
        QPainterPath path;
        quint64 used = 0;
    };
    struct KeptBounds {
        QRectF rect;
        quint64 used = 0;
    };

    Art& entry(const Key& key);
    Pictures lookUp(Key key, const QRectF& bounds, QPoint at, const QRect& device);

    static constexpr qint64 kExact = qint64(1) << 40;
    static qint64 axisKey(std::optional<int> binade, int exact) { return binade ? *binade : kExact + exact; }
    static constexpr qsizetype kPathsKept = 4096;
    static constexpr qsizetype kBoundsKept = 65536;
    static constexpr qsizetype kArtsKept = 16384;
    static constexpr qint64 kPictureBudget = 48LL * 1024 * 1024;
    static constexpr qsizetype kOutlinesKept = 8192;
    static constexpr qint64 kOutlineBudget = 32LL * 1024 * 1024;

    QHash<PathKey, KeptPath> paths_;
    QHash<PathKey, KeptBounds> bounds_;
    QHash<int, double> ascents_;
    QHash<Key, Art> arts_;
    QHash<OutlineKey, KeptOutline> outlines_;
    qint64 outlineBytes_ = 0;
    qint64 bytes_ = 0;
    quint64 clock_ = 0;
    quint64 redraw_ = 0;
};

// The calling thread's store.
LabelStore& labelStore();

}  // namespace corvane
