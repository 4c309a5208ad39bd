/*
 * Groups target numbers by screen cell with a counting sort, then finds those near a point by
 * walking a clamped box of cells. build() writes cell boundaries to start_ and numbers to items_,
 * and near() reads both through the same area_ and grid size. Points are fetched again at each
 * query, so a list whose points have changed needs a new build().
 */
#include "map/hover_index.h"

#include <algorithm>
#include <cmath>

namespace corvane {

bool withinPixels(qint64 dx, qint64 dy, int n)
{
    // Converted before squaring, so the squares cannot overflow an integer. With n = 5, (4, 2)
    // gives 4.47, rounds to 4 and passes; (3, 4) gives 5 and does not.
    const double x = double(dx);
    const double y = double(dy);
    return std::nearbyint(std::sqrt(x * x + y * y)) < n;
}

void HoverIndex::clear()
{
    area_ = QRect();
    columns_ = rows_ = count_ = 0;
    start_.clear();
    items_.clear();
}

int HoverIndex::cellOf(QPoint p) const
{
    const int cx = std::clamp((p.x() - area_.left()) / kCellSize, 0, columns_ - 1);
    const int cy = std::clamp((p.y() - area_.top()) / kCellSize, 0, rows_ - 1);
    return cy * columns_ + cx;
}

void HoverIndex::build(int count, const PointOf& pointOf, QRect area)
{
    clear();
    // An empty area becomes one cell: with no columns the upper clamp bound would be -1.
    if (area.isEmpty())
        area = QRect(0, 0, 1, 1);
    area_ = area;
    columns_ = (area.width() + kCellSize - 1) / kCellSize;
    rows_ = (area.height() + kCellSize - 1) / kCellSize;
    count_ = std::max(0, count);
    // Counting sort by cell keeps the list order within each cell; the
    // cells are found twice rather than kept for every target.
    start_.assign(size_t(columns_) * size_t(rows_) + 1, 0);
    for (int i = 0; i < count_; ++i)
        ++start_[size_t(cellOf(pointOf(i))) + 1];
    // Running sums turn counts into boundaries: cells holding 2, 0 and 3 targets give start_ = 0,
    // 2, 2, 5.
    for (size_t c = 1; c < start_.size(); ++c)
        start_[c] += start_[c - 1];
    items_.resize(size_t(count_));
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int i = 0; i < count_; ++i)
        items_[size_t(fill[size_t(cellOf(pointOf(i)))]++)] = i;
}

void HoverIndex::near(QPoint at, int radius, const PointOf& pointOf, std::vector<int>& out) const
{
    out.clear();
    if (count_ == 0)
        return;
    // Cells of the box around the point; points outside the area sit in
    // the border cells, which the clamped box includes.
    const int c0 = std::clamp((at.x() - radius - area_.left()) / kCellSize - 1, 0, columns_ - 1);
    const int c1 = std::clamp((at.x() + radius - area_.left()) / kCellSize + 1, 0, columns_ - 1);
    const int r0 = std::clamp((at.y() - radius - area_.top()) / kCellSize - 1, 0, rows_ - 1);
    const int r1 = std::clamp((at.y() + radius - area_.top()) / kCellSize + 1, 0, rows_ - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = size_t(r) * size_t(columns_) + size_t(c);
            for (int k = start_[cell]; k < start_[cell + 1]; ++k) {
                const int i = items_[size_t(k)];
                const QPoint p = pointOf(i);
                if (withinPixels(qint64(p.x()) - at.x(), qint64(p.y()) - at.y(), radius))
                    out.push_back(i);
            }
        }
    // Cells are visited row by row, so numbers from different cells arrive out of list order.
    std::sort(out.begin(), out.end());
}

}  // namespace corvane
