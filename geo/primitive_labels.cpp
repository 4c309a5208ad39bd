/*
 * Caches what drawing a label costs most: outlines, measurements and filled coverage. turned() and
 * placed() work out a label's bounds and key, and lookUp() then answers with a kept mask, a
 * pending request or a frame to make. Failing a mask or a pending request, withoutPictures() adds
 * a kept filled outline or the path to fill. The caller runs make() or fill() and hands the result
 * to keep() or keepOutline() for later lookups. Lookups stamp their entry from one clock, by which
 * a full cache drops its older half.
 */
#include "geo/primitive_labels.h"

#include "geo/primitive_drawing.h"
#include "geo/primitive_pieces.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>

namespace corvane {

QFont labelFont(int pixels)
{
    QFont font(primitiveFontFamily());
    // Qt ignores a pixel size of 0 or less and would leave the font at its default size.
    font.setPixelSize(std::clamp(pixels, 1, 4000));
    return font;
}

LabelMask::LabelMask(QSize size, const std::vector<quint8>& shadow, const std::vector<quint8>& face)
    : size_(size)
{
    const int w = size_.width();
    rows_.resize(size_t(size_.height()));
    for (int y = 0; y < size_.height(); ++y) {
        const quint8* s = shadow.data() + size_t(y) * size_t(w);
        const quint8* f = face.data() + size_t(y) * size_t(w);
        // A row without coverage keeps these values: at width 5 its count becomes -1 - 5 + 1 = -5,
        // the loop below stores nothing and lay() skips the row.
        int first = w, last = -1;
        for (int x = 0; x < w; ++x)
            if (s[x] || f[x]) {
                first = std::min(first, x);
                last = x;
            }
        Row& row = rows_[size_t(y)];
        row.from = first;
        row.count = last - first + 1;
        // An index in bytes, two per pixel, shadow before face. With pixels 1 and 3 covered, from
        // is 1, count is 3 and six bytes are stored, pixel 2 as two zeros.
        row.at = int(cover_.size());
        for (int x = first; x <= last; ++x) {
            cover_.push_back(s[x]);
            cover_.push_back(f[x]);
        }
    }
    cover_.shrink_to_fit();
}

namespace {

// Whether a picture placed at `r` lies wholly on the device: the
// rasteriser treats an outline that crosses the device's edge otherwise.
bool inside(const QRect& device, const QRect& r)
{
    return device.contains(r.adjusted(-2, -2, 2, 2));
}

}  // namespace

void LabelMask::lay(QImage& dst, QPoint corner, int fromY, int toY) const
{
    // bits() may detach, that is move the image to a new buffer; constBits() leaves it on the one
    // it has, so calls for separate row ranges write into the same pixels.
    uchar* bits = const_cast<uchar*>(dst.constBits());
    const qsizetype line = dst.bytesPerLine();
    // Rows of the picture become rows of the mask: with the corner at y 100, rows 110 to 114 (toY
    // 115) are mask rows 10 to 14. A range that misses the mask gives an empty loop.
    const int first = std::max(0, fromY - corner.y());
    const int last = std::min(size_.height(), toY - corner.y());
    for (int y = first; y < last; ++y) {
        const Row& row = rows_[size_t(y)];
        if (row.count <= 0)
            continue;
        // Only rows are clipped. A span that left the picture sideways would be written into a
        // neighbouring row or past the buffer.
        quint32* d = reinterpret_cast<quint32*>(bits + (corner.y() + y) * line) + corner.x() + row.from;
        coverShadowedSpan(d, cover_.data() + row.at, row.count);
    }
}

// The reference points into the hash and holds only until the next path() call that inserts or
// drops entries; use it at once or copy it.
const QPainterPath& LabelStore::path(const QString& text, int font)
{
    const PathKey key{text, font};
    auto it = paths_.find(key);
    if (it == paths_.end()) {
        // Room is made before the insert: the new entry has no stamp yet and would count as the
        // oldest.
        if (paths_.size() >= kPathsKept)
            dropOlderHalfOf(paths_, [](const KeptPath&) { return 0; });
        KeptPath kept;
        kept.path.addText(0, 0, labelFont(font), text);
        it = paths_.insert(key, kept);
    }
    it->used = ++clock_;
    return it->path;
}

QRectF LabelStore::bounds(const QString& text, int font)
{
    // Kept apart from the outlines: far more of them fit, and most labels
    // need no more than their bounds (a line label too long for its
    // segment).
    const PathKey key{text, font};
    auto it = bounds_.find(key);
    if (it == bounds_.end()) {
        if (bounds_.size() >= kBoundsKept)
            dropOlderHalfOf(bounds_, [](const KeptBounds&) { return 0; });
        it = bounds_.insert(key, KeptBounds{path(text, font).boundingRect(), 0});
    }
    it->used = ++clock_;
    return it->rect;
}

QSize LabelStore::box(const QString& text, int font, double degrees)
{
    // Unturned text needs no entry in arts_; the kept bounds are enough. Bounds of 12.3 by 7 give
    // a box of 13 by 7.
    if (degrees == 0) {
        const QRectF r = bounds(text, font);
        return QSize(int(std::ceil(r.width())), int(std::ceil(r.height())));
    }
    // turned() uses this same entry for its own measurement, so each has its own flag. path()
    // below changes only paths_, which leaves this reference valid.
    Art& art = entry(Key{text, font, std::bit_cast<quint64>(degrees), -1, 0, 0});
    if (!art.hasBox) {
        const QRectF r = QTransform().rotate(degrees).map(path(text, font)).boundingRect();
        art.box = QSize(int(std::ceil(r.width())), int(std::ceil(r.height())));
        art.hasBox = true;
    }
    return art.box;
}

double LabelStore::ascent(int font)
{
    // Ascents have no limit and no stamp: one double per font size.
    auto it = ascents_.find(font);
    if (it == ascents_.end())
        it = ascents_.insert(font, QFontMetricsF(labelFont(font)).ascent());
    return it.value();
}

// Finds or creates the entry and stamps it. The reference holds only until a later call inserts
// another key, which may move or drop entries.
LabelStore::Art& LabelStore::entry(const Key& key)
{
    auto it = arts_.find(key);
    if (it == arts_.end()) {
        // Both limits are tested only when a new key arrives, so keep() can take bytes_ past the
        // budget until then. Entries without a mask free no bytes.
        if (arts_.size() >= kArtsKept || bytes_ > kPictureBudget)
            bytes_ -= dropOlderHalfOf(arts_, [](const Art& a) { return a.mask ? a.mask->bytes() : 0; });
        it = arts_.insert(key, Art{});
    }
    it->used = ++clock_;
    return it.value();
}

LabelStore::Pictures LabelStore::lookUp(Key key, const QRectF& bounds, QPoint at, const QRect& device)
{
    Pictures p;
    Art& art = entry(key);
    // A request number means something only within the redraw that set it.
    if (art.pendingIn != redraw_)
        art.pending = -1;
    if (art.mask || art.pending >= 0) {
        // One anchor serves all places that share the key: with anchor x 4, a label at x 180 has
        // its corner at x 176.
        const QPoint corner = at - art.anchor;
        const QSize size = art.mask ? art.mask->size() : art.box;
        // Returned with no mask, no pending request and make false, which sends the caller on to
        // the filled outline.
        if (!inside(device, QRect(corner, size)))
            return p;
        p.mask = art.mask;
        p.pending = art.mask ? -1 : art.pending;
        p.corner = corner;
        return p;
    }
    // As the pictures are drawn: the outline's bounds about the label's
    // anchor or place, with a pixel more for the shadow and two for the
    // rasteriser's reach.
    const QRect frame(QPoint(int(std::floor(at.x() + bounds.left())) - 2, int(std::floor(at.y() + bounds.top())) - 2),
                      QPoint(int(std::ceil(at.x() + bounds.right())) + 2, int(std::ceil(at.y() + bounds.bottom())) + 2));
    if (!inside(device, frame))
        return p;
    // For x 140 and bounds from -1.5 to 20.2, the frame runs from 138 - 2 = 136 to 161 + 2 = 163,
    // both included: 28 wide, anchor 4. Both values are stored before the pictures exist, since a
    // pending label is placed by them.
    art.anchor = at - frame.topLeft();
    art.box = frame.size();
    p.make = true;
    p.key = std::move(key);
    p.frame = frame;
    p.corner = frame.topLeft();
    return p;
}

LabelStore::Pictures LabelStore::turned(const QString& text, int font, double degrees, QPoint anchor,
                                        const QRect& device)
{
    const quint64 bits = std::bit_cast<quint64>(degrees);
    QRectF b;
    {
        Art& shape = entry(Key{text, font, bits, -1, 0, 0});
        if (!shape.hasTurned) {
            // The face's and the shadow's control points turned: they hold
            // every pixel either fills.
            const QPainterPath face = path(text, font).translated(0, ascent(font));
            const QTransform turn = QTransform().rotate(degrees);
            shape.turned = turn.map(face).controlPointRect().united(turn.map(face.translated(-1, -1)).controlPointRect());
            shape.hasTurned = true;
        }
        // Copied out because lookUp() below may insert another entry and so invalidate the
        // reference to shape.
        b = shape.turned;
    }
    Pictures p;
    if (b.isEmpty()) {
        p.empty = true;
        return p;
    }
    // A span from 250 to 260 crosses 256, so that axis has no single binade and the key takes the
    // anchor's exact pixel. The other axis can still share by binade.
    const std::optional<int> bx = binade(anchor.x() + b.left() - 1, anchor.x() + b.right() + 1);
    const std::optional<int> by = binade(anchor.y() + b.top() - 1, anchor.y() + b.bottom() + 1);
    // The turned bounds hold the shadow already.
    p = lookUp(Key{text, font, bits, 1, axisKey(bx, anchor.x()), axisKey(by, anchor.y())}, b, anchor, device);
    if (p.mask || p.pending >= 0)
        return p;
    return withoutPictures(std::move(p), text, font, bits, anchor, true, b, device);
}

LabelStore::Pictures LabelStore::withoutPictures(Pictures p, const QString& text, int font, quint64 degrees,
                                                 QPoint at, bool turned, const QRectF& bounds, const QRect& device)
{
    // When pictures are to be made, only the outline itself is needed, so the search for a kept
    // filled one is skipped.
    if (!p.make) {
        // Along each axis: the binade where the outline lies inside the
        // picture within one, else the very place.
        auto axis = [](int at, double lo, double hi, int from, int to) {
            const double a = std::floor(at + lo) - 2, b = std::ceil(at + hi) + 2;
            const std::optional<int> bin = a >= from + 2 && b <= to - 2 ? binade(a, b) : std::nullopt;
            return axisKey(bin, at);
        };
        // Kinds 2 and 3 mark filled outlines of placed and turned labels. Example: a label cut by
        // the right edge but spanning y 100 to 112 has an exact x and a shared y, so the same
        // label three pixels lower reuses the outline with a move of (0, 3).
        const Key key{text, font, degrees, turned ? 3 : 2,
                      axis(at.x(), bounds.left(), bounds.right(), device.left(), device.right()),
                      axis(at.y(), bounds.top(), bounds.bottom(), device.top(), device.bottom())};
        p.outlineKey = OutlineKey{key, device.size()};
        auto it = outlines_.find(p.outlineKey);
        if (it != outlines_.end()) {
            it->used = ++clock_;
            p.outlined = it->outline;
            p.outlineMove = at - it->at;
            return p;
        }
    }
    // Reached for pictures to make and for an outline not kept; in the second case outlineKey is
    // already set for keepOutline().
    p.outline = path(text, font);
    p.ascent = ascent(font);
    // A point is turned first and then moved to the anchor, while p.at stays (0, 0). An unturned
    // label has it the other way round: identity transform, place in p.at. That lets make() and
    // fill() apply both without asking which kind it is.
    if (turned) {
        p.turn.translate(at.x(), at.y());
        p.turn.rotate(std::bit_cast<double>(degrees));
    } else {
        p.at = at;
    }
    return p;
}

LabelStore::Pictures LabelStore::placed(const QString& text, int font, QPoint at, const QRect& device)
{
    const QRectF bounds = path(text, font).controlPointRect().translated(0, ascent(font));
    // The first -1 is the shadow's shift, the second a margin like the +1 on the far side.
    const std::optional<int> bx = binade(at.x() - 1 + bounds.left() - 1, at.x() + bounds.right() + 1);
    const std::optional<int> by = binade(at.y() - 1 + bounds.top() - 1, at.y() + bounds.bottom() + 1);
    Pictures p;
    if (!bounds.isEmpty()) {
        p = lookUp(Key{text, font, 0, 0, axisKey(bx, at.x()), axisKey(by, at.y())}, bounds.adjusted(-1, -1, 0, 0), at,
                   device);
        if (p.mask || p.pending >= 0)
            return p;
    }
    return withoutPictures(std::move(p), text, font, 0, at, false, bounds.adjusted(-1, -1, 0, 0), device);
}

// Works only on its arguments and not on the store, so other threads can run it, each with its own
// scratch.
std::shared_ptr<const LabelMask> LabelStore::make(const Pictures& p, CoverageScratch& scratch, QSize size)
{
    QPainter& s = scratch.painter(size);
    s.setRenderHint(QPainter::Antialiasing, true);
    s.setPen(Qt::NoPen);
    s.setTransform(p.turn);
    const QPainterPath outline = p.face();
    const int w = p.frame.width(), h = p.frame.height();
    std::vector<quint8> shadow;
    // A polygon's label whose pictures lie in one binade along each axis:
    // the shadow is the face moved a pixel up and left exactly (see
    // binade), so the outline is filled once.
    const bool moved = p.key.kind == 0 && p.key.x < kExact && p.key.y < kExact;
    if (!moved) {
        s.setBrush(QColor(0, 0, 0));
        s.drawPath(outline.translated(p.at.x() - 1, p.at.y() - 1));
        shadow = scratch.takeAll(p.frame);
    }
    s.setBrush(QColor(255, 255, 255));
    s.drawPath(outline.translated(p.at.x(), p.at.y()));
    const std::vector<quint8> face = scratch.takeAll(p.frame);
    s.resetTransform();
    if (moved) {
        shadow.assign(face.size(), 0);
        // Shadow pixel (x, y) is face pixel (x + 1, y + 1). The last row and column stay 0, and
        // the face's first row and column, which go unused, lie in the frame's empty margin.
        for (int y = 0; y + 1 < h; ++y)
            std::copy_n(face.data() + size_t(y + 1) * size_t(w) + 1, w - 1, shadow.data() + size_t(y) * size_t(w));
    }
    return std::make_shared<const LabelMask>(p.frame.size(), shadow, face);
}

std::shared_ptr<const LabelOutline> LabelStore::fill(const Pictures& p, CoverageScratch& scratch, QSize size)
{
    QPainter& s = scratch.painter(size);
    s.setRenderHint(QPainter::Antialiasing, true);
    s.setPen(Qt::NoPen);
    const QPainterPath face = p.face();
    // Measured from the face alone; the four pixels around it also take in the shadow, which lies
    // less than two pixels away at any angle.
    const QRect within = p.turn.map(face.translated(p.at)).controlPointRect().toAlignedRect().adjusted(-4, -4, 4, 4);
    auto out = std::make_shared<LabelOutline>();
    s.setTransform(p.turn);
    s.setBrush(QColor(0, 0, 0));
    s.drawPath(face.translated(p.at.x() - 1, p.at.y() - 1));
    out->shadow = scratch.take(within);
    s.setBrush(QColor(255, 255, 255));
    s.drawPath(face.translated(p.at.x(), p.at.y()));
    out->face = scratch.take(within);
    s.resetTransform();
    return out;
}

// The outline must not be null: its bytes are read here and again when entries are dropped.
void LabelStore::keepOutline(const Pictures::OutlineKey& key, std::shared_ptr<const LabelOutline> outline, QPoint at)
{
    auto it = outlines_.find(key);
    if (it == outlines_.end()) {
        if (outlines_.size() >= kOutlinesKept || outlineBytes_ > kOutlineBudget)
            outlineBytes_ -= dropOlderHalfOf(outlines_, [](const KeptOutline& k) { return k.outline->bytes(); });
        it = outlines_.insert(key, KeptOutline{});
    } else {
        // The replaced outline's bytes go first, or the total would count this key twice.
        outlineBytes_ -= it->outline->bytes();
    }
    it->outline = std::move(outline);
    it->at = at;
    it->used = ++clock_;
    outlineBytes_ += it->outline->bytes();
}

void LabelStore::keep(const Key& key, std::shared_ptr<const LabelMask> mask, QPoint at, QPoint corner)
{
    // The entry may have been dropped since lookUp() and be new here, so the anchor is set again
    // from the frame's corner.
    Art& art = entry(key);
    if (art.mask)
        bytes_ -= art.mask->bytes();
    art.mask = std::move(mask);
    art.anchor = at - corner;
    art.pending = -1;
    if (art.mask)
        bytes_ += art.mask->bytes();
}

// Call it after lookUp() has returned make for the key: later labels are placed by the anchor and
// box stored there.
void LabelStore::setPending(const Key& key, int request)
{
    Art& art = entry(key);
    art.pending = request;
    art.pendingIn = redraw_;
}

LabelStore& labelStore()
{
    // One store per thread needs no lock, but what one thread keeps is not found by another.
    thread_local LabelStore store;
    return store;
}

}  // namespace corvane
