#include "geo/primitive_pieces.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace corvane {

void PrimitivePiece::lay(QPainter& canvas, QImage& dst) const
{
    if (kind == Kind::Painted) {
        canvas.setPen(pen);
        canvas.setBrush(brush);
        if (polygon)
            canvas.drawPolygon(points.data(), int(points.size()));
        else
            canvas.drawPolyline(points.data(), int(points.size()));
        return;
    }
    if (kind == Kind::Colour)
        cover.layColour(dst, colour);
    else
        cover.layTexture(dst, texture, shift);
}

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

bool piecesFit(const QPainter& canvas)
{
    return coverageFits(canvas) && canvas.brushOrigin() == QPointF(0, 0);
}

namespace {

size_t primitiveHash(const Primitive& p, size_t seed)
{
    const size_t v = qHashBits(p.vertices.data(), p.vertices.size() * sizeof(LonLatPoint), seed);
    auto colour = [](const PrimitiveColour& c) { return (uint(c.r) << 24) | (uint(c.g) << 16) | (uint(c.b) << 8) | c.a; };
    return qHashMulti(seed, v, p.vertices.size(), colour(p.contour), colour(p.fill), p.contour_width, p.contour_dash,
                      p.paint_hatch, p.m1, p.m2, p.object_type, p.comment, p.font_size);
}

}  // namespace

PrimitivePieceStore::Entry& PrimitivePieceStore::entry(const Primitive& p, const View& v)
{
    if (!(v == view_)) {
        // A new view: the pieces of the last one no longer fit.
        entries_.clear();
        bytes_ = 0;
        view_ = v;
    }
    const size_t h = primitiveHash(p, 0x51ED270Bu);
    const size_t check = primitiveHash(p, 0x2545F491u);
    auto it = entries_.find(h);
    if (it == entries_.end() || it->check != check) {
        if (bytes_ > kBudget || entries_.size() >= kEntries)
            bytes_ -= dropOlderHalfOf(entries_, [](const Entry& e) { return e.bytes; });
        it = entries_.insert(h, Entry{});
        it->check = check;
    }
    it->used = ++clock_;
    return it.value();
}

void PrimitivePieceStore::grew(Entry& e)
{
    qint64 b = 0;
    for (const PrimitivePiece& piece : e.pieces)
        b += piece.bytes();
    bytes_ += b - e.bytes;
    e.bytes = b;
}

PrimitivePieceStore& primitivePieceStore()
{
    thread_local PrimitivePieceStore store;
    return store;
}

template <typename Draw>
void PiecePen::lay(PrimitivePiece piece, QRect within, const Draw& draw)
{
    draw(scratchPainter());
    piece.cover = primitivePieceStore().scratch().take(within);
    piece.lay(canvas_, image());
    record_->push_back(std::move(piece));
}

void PiecePen::fill(const std::vector<QPointF>& pts, const QBrush& brush)
{
    if (!record_) {
        canvas_.setPen(Qt::NoPen);
        canvas_.setBrush(brush);
        canvas_.drawPolygon(pts.data(), int(pts.size()));
        return;
    }
    PrimitivePiece piece;
    if (brush.style() == Qt::SolidPattern) {
        piece.kind = PrimitivePiece::Kind::Colour;
        piece.colour = spanColour(brush.color());
    } else if (brush.style() == Qt::TexturePattern && brush.transform().type() <= QTransform::TxTranslate &&
               brush.transform().dx() == std::floor(brush.transform().dx()) &&
               brush.transform().dy() == std::floor(brush.transform().dy()) &&
               brush.textureImage().format() == QImage::Format_ARGB32_Premultiplied) {
        piece.kind = PrimitivePiece::Kind::Texture;
        piece.texture = brush.textureImage();
        piece.shift = QPoint(int(brush.transform().dx()), int(brush.transform().dy()));
    } else {
        painted(pts, QPen(Qt::NoPen), brush, true);
        return;
    }
    lay(std::move(piece), box(pts, 0), [&](QPainter& s) {
        s.setPen(Qt::NoPen);
        s.setBrush(QColor(255, 255, 255));
        s.drawPolygon(pts.data(), int(pts.size()));
    });
}

void PiecePen::path(const QPainterPath& outline, const QTransform& t, const QColor& colour)
{
    if (!record_) {
        canvas_.save();
        canvas_.setTransform(t, true);
        canvas_.setPen(Qt::NoPen);
        canvas_.setBrush(colour);
        canvas_.drawPath(outline);
        canvas_.restore();
        return;
    }
    PrimitivePiece piece;
    piece.colour = spanColour(colour);
    const QRect within = t.map(outline).controlPointRect().toAlignedRect().adjusted(-4, -4, 4, 4);
    lay(std::move(piece), within, [&](QPainter& s) {
        s.setTransform(t);
        s.setPen(Qt::NoPen);
        s.setBrush(QColor(255, 255, 255));
        s.drawPath(outline);
        s.resetTransform();
    });
}

void PiecePen::stroke(const std::vector<QPointF>& pts, const QPen& pen, bool closed)
{
    if (!record_) {
        canvas_.setBrush(Qt::NoBrush);
        canvas_.setPen(pen);
        if (closed)
            canvas_.drawPolygon(pts.data(), int(pts.size()));
        else
            canvas_.drawPolyline(pts.data(), int(pts.size()));
        return;
    }
    // Pens up to a pixel wide go to the cosmetic stroker, which may
    // blend a pixel twice: those are drawn again, not laid. So are all
    // pens of a list with wide dashed pens: the painter's stroker keeps
    // settings of the last wide solid pen that its dashed pens use, so
    // those come out right only after every solid stroke before them
    // was drawn.
    if (!primitivePieceStore().strokesLaid() || pen.style() != Qt::SolidLine || pen.isCosmetic() ||
        pen.widthF() <= 1 || pen.brush().style() != Qt::SolidPattern) {
        painted(pts, pen, QBrush(Qt::NoBrush), closed);
        return;
    }
    QPen white = pen;
    white.setColor(QColor(255, 255, 255));
    PrimitivePiece piece;
    piece.colour = spanColour(pen.color());
    lay(std::move(piece), box(pts, pen.widthF()), [&](QPainter& s) {
        s.setBrush(Qt::NoBrush);
        s.setPen(white);
        if (closed)
            s.drawPolygon(pts.data(), int(pts.size()));
        else
            s.drawPolyline(pts.data(), int(pts.size()));
        s.setPen(Qt::NoPen);
    });
}

void PiecePen::painted(const std::vector<QPointF>& pts, const QPen& pen, const QBrush& brush, bool closed)
{
    PrimitivePiece piece;
    piece.kind = PrimitivePiece::Kind::Painted;
    piece.pen = pen;
    piece.brush = brush;
    piece.points = pts;
    piece.polygon = closed;
    piece.lay(canvas_, image());
    record_->push_back(std::move(piece));
}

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

QPainter& PiecePen::scratchPainter()
{
    QPainter& s = primitivePieceStore().scratch().painter(
        canvas_.device() ? QSize(canvas_.device()->width(), canvas_.device()->height()) : QSize());
    s.setRenderHint(QPainter::Antialiasing, true);
    return s;
}

}  // namespace corvane
