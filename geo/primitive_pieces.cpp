/*
 * Records a primitive's drawing as pieces, keeps them per thread and lays them again at a
 * whole-pixel offset. PiecePen either paints straight to the canvas or, when recording, turns
 * fills and wide solid strokes into coverage and stores the rest for repainting.
 * PrimitivePieceStore finds a recording by the primitive's hash, the frame and the place, and
 * returns the move to pass to PrimitivePiece::lay. Recordings are bounded by a byte budget, an
 * entry count and a count per primitive, with a running clock telling which was used longest ago.
 */
#include "geo/primitive_pieces.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace corvane {

// Colour and texture pieces go straight into the pixels of dst and honour fromY and toY
// themselves. Symbols and painted pieces go through the painter, where only its clip limits the
// rows. The painter's pen and brush are left changed after a painted piece.
void PrimitivePiece::lay(QPainter& painter, QImage& dst, QPoint by, int fromY, int toY) const
{
    switch (kind) {
    case Kind::Colour:
        cover.layColour(dst, colour, by, fromY, toY);
        return;
    case Kind::Texture:
        // Both the texture offset and the coverage move by the same amount, so the pattern keeps
        // its position relative to the shape.
        cover.layTexture(dst, texture, shift + by, by, fromY, toY);
        return;
    case Kind::Symbol:
        painter.drawImage(at + QPointF(by), symbol);
        return;
    case Kind::Painted:
        break;
    }
    painter.setPen(pen);
    if (!by.isNull() && brush.style() == Qt::TexturePattern) {
        QBrush moved = brush;
        // The translation is multiplied on the right, so it applies after the brush's own
        // transform and moves the pattern in device pixels, unscaled by that transform.
        moved.setTransform(brush.transform() * QTransform::fromTranslate(by.x(), by.y()));
        painter.setBrush(moved);
    } else {
        painter.setBrush(brush);
    }
    const QPointF* pts = points.data();
    // Declared outside the if because pts may point into it until the draw call below.
    std::vector<QPointF> moved;
    if (!by.isNull()) {
        moved.reserve(points.size());
        for (const QPointF& p : points)
            moved.push_back(p + QPointF(by));
        pts = moved.data();
    }
    if (polygon)
        painter.drawPolygon(pts, int(points.size()));
    else
        painter.drawPolyline(pts, int(points.size()));
}

// Reads pts[0] unconditionally, so the span must not be empty; box() tests for that first.
PointsBox pointsBox(std::span<const QPointF> pts)
{
    PointsBox b{pts[0].x(), pts[0].x(), pts[0].y(), pts[0].y()};
    for (const QPointF& q : pts) {
        b.minX = std::min(b.minX, q.x());
        b.maxX = std::max(b.maxX, q.x());
        b.minY = std::min(b.minY, q.y());
        b.maxY = std::max(b.maxY, q.y());
    }
    return b;
}

// lay() takes texture offsets from the picture's corner, so a painter with another brush origin
// would show the pattern elsewhere.
bool piecesFit(const QPainter& canvas)
{
    return coverageFits(canvas) && canvas.brushOrigin() == QPointF(0, 0);
}

std::optional<int> binade(double lo, double hi)
{
    // The negated comparisons also reject NaN. For example 600 to 1000 gives 9, since both lie in
    // 512 to 1023, while 1000 to 1030 crosses 1024 and gives none.
    if (!(lo >= 1) || !(hi >= lo) || !std::isfinite(hi) || std::ilogb(lo) != std::ilogb(hi))
        return std::nullopt;
    return std::ilogb(lo);
}

namespace {

// Covers the vertices and the attributes listed below, so changing one of them leads to another
// key and the old recording is no longer found. An attribute that starts to affect the drawing
// must be added here, or stale pieces would be laid. The vertices are hashed as raw bytes.
size_t primitiveHash(const Primitive& p, size_t seed)
{
    const size_t v = qHashBits(p.vertices.data(), p.vertices.size() * sizeof(LonLatPoint), seed);
    auto colour = [](const PrimitiveColour& c) { return (uint(c.r) << 24) | (uint(c.g) << 16) | (uint(c.b) << 8) | c.a; };
    return qHashMulti(seed, v, p.vertices.size(), colour(p.contour), colour(p.fill), p.contour_width, p.contour_dash,
                      p.paint_hatch, p.m1, p.m2, p.object_type, p.comment, p.font_size);
}

}  // namespace

// The same data hashed with two seeds: the first value finds the entry, the second tells apart
// primitives that collide on the first. The primitives themselves are not compared.
PrimitivePieceStore::Key PrimitivePieceStore::keyOf(const Primitive& p)
{
    return Key{primitiveHash(p, 0x51ED270Bu), primitiveHash(p, 0x2545F491u)};
}

std::optional<PrimitivePieceStore::Found> PrimitivePieceStore::find(const Key& key, const Frame& frame,
                                                                    const Place& place) const
{
    const auto it = entries_.constFind(key.hash);
    if (it == entries_.cend() || it->check != key.check)
        return std::nullopt;
    for (const Kept& r : it->recordings) {
        if (!(r->frame == frame))
            continue;
        // An unmoved axis fits even at the picture's edge, since the clipping there is unchanged.
        // A moved one needs the box inside both times and a distance that fits an int. The binade
        // is tested for presence first because two empty optionals compare equal.
        auto fits = [&](const Axis& was, const Axis& now) {
            if (was.origin == now.origin)
                return true;
            return was.inside && now.inside && std::llabs(was.origin - now.origin) < (1 << 30) &&
                   (r->anywhere || (was.binade && was.binade == now.binade));
        };
        const Place& was = r->place;
        // The move is old origin minus new: if the corner goes from 1000 to 1010, the drawing
        // moves by -10, to the left.
        if (fits(was.x, place.x) && fits(was.y, place.y))
            return Found{r, QPoint(int(was.x.origin - place.x.origin), int(was.y.origin - place.y.origin))};
    }
    return std::nullopt;
}

// The recording must be non-null and have its bytes counted beforehand, and bytes must not change
// while it is kept: bytes_ adds the value here and subtracts it on removal.
void PrimitivePieceStore::keep(const Key& key, Kept recording)
{
    auto it = entries_.find(key.hash);
    // Same hash but another check means a different primitive, whose recordings must not be mixed
    // with this one's, so the old entry gives way.
    if (it != entries_.end() && it->check != key.check) {
        bytes_ -= it->bytes();
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        // Tested only when a new entry is added, and before its bytes are counted, so the total
        // can exceed kBudget for a while.
        if (bytes_ > kBudget || entries_.size() >= kEntries) {
            bytes_ -= dropOlderHalfOf(entries_, [](const Entry& e) { return e.bytes(); });
        }
        it = entries_.insert(key.hash, Entry{});
        it->check = key.check;
    }
    std::vector<Kept>& kept = it->recordings;
    // A recording of the same frame and place goes; past the count, the
    // one used longest ago.
    for (auto r = kept.begin(); r != kept.end(); ++r)
        if ((*r)->frame == recording->frame && (*r)->place.x.origin == recording->place.x.origin &&
            (*r)->place.y.origin == recording->place.y.origin) {
            bytes_ -= (*r)->bytes;
            // Erasing invalidates the iterator, so the loop must end here.
            kept.erase(r);
            break;
        }
    if (kept.size() >= kRecordingsKept) {
        auto oldest = std::min_element(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
            return a->used < b->used;
        });
        bytes_ -= (*oldest)->bytes;
        kept.erase(oldest);
    }
    recording->used = ++clock_;
    bytes_ += recording->bytes;
    kept.push_back(std::move(recording));
    it->used = clock_;
}

// Creates scratches up to the asked number. They are held by pointer, so references given out
// earlier survive the vector's growth, but the growth itself is not synchronised between threads.
CoverageScratch& PrimitivePieceStore::scratch(size_t worker)
{
    while (scratches_.size() <= worker)
        scratches_.push_back(std::make_unique<CoverageScratch>());
    return *scratches_[worker];
}

// One store per thread: a worker calling this gets its own store, not that of the thread that
// started it.
PrimitivePieceStore& primitivePieceStore()
{
    thread_local PrimitivePieceStore store;
    return store;
}

template <typename Draw>
void PiecePen::record(PrimitivePiece piece, QRect within, const Draw& draw)
{
    QPainter& s = scratch_->painter(size_);
    s.setRenderHint(QPainter::Antialiasing, true);
    draw(s);
    piece.cover = scratch_->take(within);
    // A shape that covers nothing within the box leaves no piece, so a recording may end up empty.
    if (!piece.cover.rows.empty())
        record_->push_back(std::move(piece));
}

void PiecePen::fill(const std::vector<QPointF>& pts, const QBrush& brush)
{
    if (!record_) {
        canvas_->setPen(Qt::NoPen);
        canvas_->setBrush(brush);
        canvas_->drawPolygon(pts.data(), int(pts.size()));
        return;
    }
    PrimitivePiece piece;
    // Textures are laid only when shifted by whole pixels and already premultiplied, because lay()
    // copies texture pixels one to one. A shift of 12.5 or a scaled brush goes to painted()
    // instead.
    if (brush.style() == Qt::SolidPattern) {
        piece.kind = PrimitivePiece::Kind::Colour;
        piece.colour = spanColour(brush.color());
    } else if (brush.style() == Qt::TexturePattern && brush.transform().type() <= QTransform::TxTranslate &&
               brush.transform().dx() == std::floor(brush.transform().dx()) &&
               brush.transform().dy() == std::floor(brush.transform().dy()) &&
               std::fabs(brush.transform().dx()) < 1e6 && std::fabs(brush.transform().dy()) < 1e6 &&
               brush.textureImage().format() == QImage::Format_ARGB32_Premultiplied) {
        piece.kind = PrimitivePiece::Kind::Texture;
        piece.texture = brush.textureImage();
        piece.shift = QPoint(int(brush.transform().dx()), int(brush.transform().dy()));
    } else {
        painted(pts, QPen(Qt::NoPen), brush, true);
        return;
    }
    // Whole points stay whole through the painter's arithmetic (its fixed
    // point takes 64ths of a pixel).
    for (const QPointF& p : pts)
        if (p.x() != std::floor(p.x()) || p.y() != std::floor(p.y()) || std::fabs(p.x()) > 1e6 ||
            std::fabs(p.y()) > 1e6)
            whole_ = false;
    record(std::move(piece), box(pts, 0), [&](QPainter& s) {
        s.setPen(Qt::NoPen);
        s.setBrush(QColor(255, 255, 255));
        s.drawPolygon(pts.data(), int(pts.size()));
    });
}

// whole_ stays untouched: a symbol is drawn again at its new place, so it has no coverage that
// could depend on rounding.
void PiecePen::symbol(const QImage& image, QPointF at)
{
    if (!record_) {
        canvas_->drawImage(at, image);
        return;
    }
    PrimitivePiece piece;
    piece.kind = PrimitivePiece::Kind::Symbol;
    piece.symbol = image;
    piece.at = at;
    record_->push_back(std::move(piece));
}

void PiecePen::stroke(const std::vector<QPointF>& pts, const QPen& pen, bool closed)
{
    if (!record_) {
        canvas_->setBrush(Qt::NoBrush);
        canvas_->setPen(pen);
        if (closed)
            canvas_->drawPolygon(pts.data(), int(pts.size()));
        else
            canvas_->drawPolyline(pts.data(), int(pts.size()));
        return;
    }
    // Pens up to a pixel wide go to the cosmetic stroker, which may
    // blend a pixel twice: those are drawn again, not laid. So are all
    // pens of a list with wide dashed pens: the painter's stroker keeps
    // settings of the last wide solid pen that its dashed pens use, so
    // those come out right only after every solid stroke before them
    // was drawn.
    if (!strokes_ || pen.style() != Qt::SolidLine || pen.isCosmetic() || pen.widthF() <= 1 ||
        pen.brush().style() != Qt::SolidPattern) {
        painted(pts, pen, QBrush(Qt::NoBrush), closed);
        return;
    }
    whole_ = false;  // the pen's outline is of fractions
    // The copy keeps width, joins and caps, so the coverage has the real pen's outline; the colour
    // is kept apart in the piece, whose kind stays Colour by default.
    QPen white = pen;
    white.setColor(QColor(255, 255, 255));
    PrimitivePiece piece;
    piece.colour = spanColour(pen.color());
    record(std::move(piece), box(pts, pen.widthF()), [&](QPainter& s) {
        s.setBrush(Qt::NoBrush);
        s.setPen(white);
        if (closed)
            s.drawPolygon(pts.data(), int(pts.size()));
        else
            s.drawPolyline(pts.data(), int(pts.size()));
        s.setPen(Qt::NoPen);
    });
}

// Needs recording mode, as it writes to record_ without a test. The points are copied because the
// piece outlives the caller's vector.
void PiecePen::painted(const std::vector<QPointF>& pts, const QPen& pen, const QBrush& brush, bool closed)
{
    PrimitivePiece piece;
    piece.kind = PrimitivePiece::Kind::Painted;
    piece.pen = pen;
    // A pen makes its dash pattern on first asking, and the pieces are
    // drawn by several painters at once: made here, by one thread.
    (void)piece.pen.dashPattern();
    piece.brush = brush;
    piece.points = pts;
    piece.polygon = closed;
    record_->push_back(std::move(piece));
}

// The area to read coverage back from, with a margin of the pen width plus 4. For x from 10.5 to
// 20.25 and width 3 the margin is 7, giving 3 to 28. Clamping to 1e8 keeps far-off points from
// overflowing the int conversion.
QRect PiecePen::box(const std::vector<QPointF>& pts, double width)
{
    if (pts.empty())
        return QRect();
    const auto [minX, maxX, minY, maxY] = pointsBox(pts);
    const double m = width + 4;
    auto clampInt = [](double v) { return int(std::clamp(v, -1e8, 1e8)); };
    return QRect(QPoint(clampInt(std::floor(minX - m)), clampInt(std::floor(minY - m))),
                 QPoint(clampInt(std::ceil(maxX + m)), clampInt(std::ceil(maxY + m))));
}

}  // namespace corvane
