#pragma once
// The stored primitives' kept pieces: what a thread keeps of the
// primitives it drew, per primitive and view, so that the next redraw of
// the same view lays each piece from its coverage instead of drawing it,
// and the pen a primitive's drawing goes through (the painter alone, or
// the painter with each piece recorded). Used by the primitives' drawing.
#include "geo/laid_coverage.h"
#include "map/object_tool_data.h"

#include <QBrush>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QTransform>

#include <span>
#include <vector>

namespace corvane {

// One piece of a primitive's drawing as the painter blends it: its
// coverage and what it paints there (a colour, or a tiled texture); or,
// for what cannot be laid, what the painter draws again.
struct PrimitivePiece {
    enum class Kind { Colour, Texture, Painted };
    Kind kind = Kind::Colour;
    quint32 colour = 0;  // premultiplied, as the painter's solid spans take it
    QImage texture;      // 32-bit premultiplied
    QPoint shift;        // device pixel (x, y) takes texture pixel (x - shift.x, y - shift.y)
    Coverage cover;
    // Painted: drawn again by the painter (the pens not laid, see
    // PiecePen::stroke).
    QPen pen = QPen(Qt::NoPen);
    QBrush brush;
    std::vector<QPointF> points;
    bool polygon = false;

    qint64 bytes() const
    {
        return qint64(sizeof(PrimitivePiece)) + cover.bytes() + qint64(points.size() * sizeof(QPointF));
    }
    void lay(QPainter& canvas, QImage& dst) const;
};

// The least and greatest x and y of points (at least one), taken in order
// with std::min and std::max.
struct PointsBox {
    double minX, maxX, minY, maxY;
};
PointsBox pointsBox(std::span<const QPointF> pts);

// Whether pieces laid from their coverage give this painter's pixels
// (coverageFits), textures tiled from the picture's corner.
bool piecesFit(const QPainter& canvas);

// What a thread keeps of the primitives it drew: per primitive and view,
// the pieces its drawing was made of, laid again on the next redraw of the
// same view instead of drawn. A primitive's pieces are recorded the second
// time it is drawn in a view (a view seen once, as while panning, costs no
// recording): each piece is drawn in white on a scratch picture of the map
// picture's size at the same place, so the rasteriser meets the same
// picture edges, and its coverage read back.
class PrimitivePieceStore {
public:
    struct View {
        qint64 left = 0, top = 0;
        int zoom = 0, base = 0;
        QSize size;
        QRect clip;
        bool everywhere = false;
        int format = 0;
        bool strokes = false;  // strokes laid too
        bool operator==(const View&) const = default;
    };
    struct Entry {
        size_t check = 0;
        quint64 used = 0;
        bool seen = false;      // drawn once in this view
        bool recorded = false;  // pieces hold the drawing
        std::vector<PrimitivePiece> pieces;
        qint64 bytes = 0;
    };

    // The entry of a primitive in a view; made empty when new.
    Entry& entry(const Primitive& p, const View& v);
    // Whether wide solid strokes may be laid: set by a list drawn without
    // wide dashed pens, for its own drawing.
    bool strokesLaid() const { return strokesLaid_; }
    void setStrokesLaid(bool on) { strokesLaid_ = on; }
    // Counts the bytes of an entry's pieces after they were recorded.
    void grew(Entry& e);

    CoverageScratch& scratch() { return scratch_; }

private:
    static constexpr qint64 kBudget = 64LL * 1024 * 1024;
    static constexpr qsizetype kEntries = 65536;
    View view_;
    bool strokesLaid_ = false;
    QHash<size_t, Entry> entries_;
    qint64 bytes_ = 0;
    quint64 clock_ = 0;
    CoverageScratch scratch_;
};

// The calling thread's store.
PrimitivePieceStore& primitivePieceStore();

// Where a primitive's drawing goes: the painter alone, or the painter with
// each piece also recorded (and laid from its coverage where that gives
// the same pixels).
class PiecePen {
public:
    PiecePen(QPainter& canvas, std::vector<PrimitivePiece>* record) : canvas_(canvas), record_(record) {}
    bool recording() const { return record_ != nullptr; }

    void polyline(const std::vector<QPointF>& pts, const QPen& pen) { stroke(pts, pen, false); }
    void outline(const std::vector<QPointF>& pts, const QPen& pen) { stroke(pts, pen, true); }
    // The polygon filled with `brush`, no pen.
    void fill(const std::vector<QPointF>& pts, const QBrush& brush);
    // A label's outline moved by `t` (a move and a turn) filled with `colour`.
    void path(const QPainterPath& outline, const QTransform& t, const QColor& colour);

private:
    void stroke(const std::vector<QPointF>& pts, const QPen& pen, bool closed);
    void painted(const std::vector<QPointF>& pts, const QPen& pen, const QBrush& brush, bool closed);
    // Draws a piece's shape in white on the scratch picture and lays the
    // piece from the coverage read back; nothing stays on the scratch
    // picture.
    template <typename Draw>
    void lay(PrimitivePiece piece, QRect within, const Draw& draw);
    static QRect box(const std::vector<QPointF>& pts, double width);
    QImage& image() { return *static_cast<QImage*>(canvas_.device()); }
    QPainter& scratchPainter();

    QPainter& canvas_;
    std::vector<PrimitivePiece>* record_;
};

}  // namespace corvane
