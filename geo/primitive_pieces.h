#pragma once
// The stored primitives' kept pieces: a primitive's drawing as the pieces
// the painter blends (a fill's or a wide pen's coverage, laid again in the
// painter's own arithmetic, or what the painter draws again), the pen the
// drawing goes through (the painter itself, or the pieces recorded on a
// scratch picture), and what a drawing thread keeps of the pieces between
// redraws, so that a redraw lays them instead of drawing them. Used by the
// primitives' drawing.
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

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace corvane {

// One piece of a primitive's drawing as the painter blends it: its
// coverage and what it paints there (a colour, or a tiled texture); or,
// for what cannot be laid, what the painter draws again (a pen's or a
// brush's outline, a point's symbol).
struct PrimitivePiece {
    enum class Kind { Colour, Texture, Painted, Symbol };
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
    // Symbol: drawn again at `at`.
    QImage symbol;
    QPointF at;

    qint64 bytes() const
    {
        return qint64(sizeof(PrimitivePiece)) + cover.bytes() + qint64(points.size() * sizeof(QPointF));
    }
    // Lays the piece on the rows from `fromY` to `toY` - 1 of `dst`, moved
    // by `by` (whole pixels), as the painter drew it there: coverage into
    // the pixels, the rest through `painter` (which paints `dst` and is
    // clipped to those rows, or they are all of `dst`). The textures stay
    // put on the world: moved with the piece.
    void lay(QPainter& painter, QImage& dst, QPoint by, int fromY, int toY) const;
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

// The binade of the numbers from lo to hi (the exponent of the power of
// two at or below them), when they share one and are at least 1. Adding a
// whole number to numbers of one binade, each result again in one binade,
// rounds every sum alike; the painter's arithmetic on a shape's points is
// of that kind, so a shape moved by whole pixels within one binade (and
// away from the picture's edges) is rasterised into the same coverage,
// moved.
std::optional<int> binade(double lo, double hi);

// What a drawing thread keeps of the primitives it drew: per primitive,
// the pieces of its drawing in a few views (each with the picture's size
// and format, the zoom and projection, and whether wide pens were laid),
// laid again by a redraw of the same view, or of a view moved by whole
// pixels along an axis along which the drawing's box lies inside the
// picture as it did where it was recorded, and in the same binade unless
// the pieces are computed in whole numbers only.
class PrimitivePieceStore {
public:
    // What pieces are made for besides their place.
    struct Frame {
        int zoom = 0, base = 0;
        QSize size;
        int format = 0;
        bool strokes = false;  // wide solid pens laid from coverage too
        bool operator==(const Frame&) const = default;
    };
    // Where a drawing lies in a view, along each axis apart: the world
    // pixel of the picture's corner, whether the drawing's box (grown by
    // the pens) lies inside the picture along the axis, away from its
    // edges, and the box's binade along it (when it has one). The
    // painter's arithmetic along one axis does not involve the other, so a
    // drawing moved along one axis only keeps its coverage along the other.
    struct Axis {
        qint64 origin = 0;
        bool inside = false;
        std::optional<int> binade;
        bool operator==(const Axis&) const = default;
    };
    struct Place {
        Axis x, y;
    };
    struct Recording {
        Frame frame;
        Place place;
        // Pieces whose coverage the painter computes in whole numbers only
        // (fills of polygons of whole pixels), so that it moves with them
        // anywhere inside the picture; else only within the binades.
        bool anywhere = false;
        std::vector<PrimitivePiece> pieces;
        qint64 bytes = 0;
        quint64 used = 0;
        void count()
        {
            bytes = 64;
            for (const PrimitivePiece& p : pieces)
                bytes += p.bytes();
        }
    };
    using Kept = std::shared_ptr<Recording>;

    // The keys of a primitive: its hash and a second one that checks it.
    struct Key {
        size_t hash = 0;
        size_t check = 0;
    };
    static Key keyOf(const Primitive& p);

    // The kept recording of a primitive that serves a view with the
    // primitive at `place`, and the move from there to here; none when
    // nothing kept fits. Only reads: safe on several threads at once while
    // nothing is kept or used.
    struct Found {
        Kept kept;
        QPoint by;
    };
    std::optional<Found> find(const Key& key, const Frame& frame, const Place& place) const;
    // Marks a recording as used now.
    void use(Recording& r) { r.used = ++clock_; }
    // Keeps a primitive's recording, within the budget.
    void keep(const Key& key, Kept recording);

    // The scratch pictures of the drawing threads, by worker number.
    CoverageScratch& scratch(size_t worker);

private:
    static constexpr qint64 kBudget = 64LL * 1024 * 1024;
    static constexpr qsizetype kEntries = 65536;
    static constexpr size_t kRecordingsKept = 4;  // per primitive
    struct Entry {
        size_t check = 0;
        quint64 used = 0;
        std::vector<Kept> recordings;
        qint64 bytes() const
        {
            qint64 b = 0;
            for (const Kept& r : recordings)
                b += r->bytes;
            return b;
        }
    };
    QHash<size_t, Entry> entries_;
    qint64 bytes_ = 0;
    quint64 clock_ = 0;
    std::vector<std::unique_ptr<CoverageScratch>> scratches_;
};

// The calling thread's store.
PrimitivePieceStore& primitivePieceStore();

// Where a primitive's drawing goes: the painter itself, or pieces recorded
// on a scratch picture of the map picture's size (drawn there in white at
// the same place, so the rasteriser meets the same picture edges, and the
// coverage read back), to be laid later.
class PiecePen {
public:
    explicit PiecePen(QPainter& canvas) : canvas_(&canvas) {}
    // Records into `out` on `scratch` for a picture of `size`; wide solid
    // pens as coverage when `strokes`, else drawn again.
    PiecePen(CoverageScratch& scratch, QSize size, bool strokes, std::vector<PrimitivePiece>& out)
        : scratch_(&scratch), size_(size), strokes_(strokes), record_(&out)
    {
    }
    bool recording() const { return record_ != nullptr; }
    // Whether every piece recorded so far is computed in whole numbers only
    // (see PrimitivePieceStore::Recording::anywhere).
    bool wholeNumbers() const { return whole_; }

    void polyline(const std::vector<QPointF>& pts, const QPen& pen) { stroke(pts, pen, false); }
    void outline(const std::vector<QPointF>& pts, const QPen& pen) { stroke(pts, pen, true); }
    // The polygon filled with `brush`, no pen.
    void fill(const std::vector<QPointF>& pts, const QBrush& brush);
    // A point's symbol with its corner at `at`.
    void symbol(const QImage& image, QPointF at);

private:
    void stroke(const std::vector<QPointF>& pts, const QPen& pen, bool closed);
    void painted(const std::vector<QPointF>& pts, const QPen& pen, const QBrush& brush, bool closed);
    // Draws a piece's shape in white on the scratch picture and records
    // the piece from the coverage read back; nothing stays on the scratch
    // picture.
    template <typename Draw>
    void record(PrimitivePiece piece, QRect within, const Draw& draw);
    static QRect box(const std::vector<QPointF>& pts, double width);

    QPainter* canvas_ = nullptr;
    CoverageScratch* scratch_ = nullptr;
    QSize size_;
    bool strokes_ = false;
    std::vector<PrimitivePiece>* record_ = nullptr;
    bool whole_ = true;
};

}  // namespace corvane
