#pragma once
// A screen-grid index of the hint targets: the picture is cut into square
// cells and every target is filed under the cell of its hover point, so the
// targets near the mouse are found by looking at a few cells, however many
// targets the view holds (a million track points hover as fast as ten).
//
// Built once per redraw from the target list; queries give target numbers
// in list order. The index keeps only the target numbers (4 bytes each):
// the points are read from the caller's list through `PointOf`, at the
// build and at a query, so a million targets are not held twice.
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

namespace corvane {

class HoverIndex {
public:
    static constexpr int kCellSize = 16;

    // The hover point of target i (0 <= i < count).
    using PointOf = std::function<QPoint(int)>;

    // Files targets 0..count-1 under the cells of their points. Points
    // outside `area` are filed under the nearest border cell.
    void build(int count, const PointOf& pointOf, QRect area);
    void clear();
    bool empty() const { return count_ == 0; }

    // The numbers of the targets whose point p (the same `pointOf` as the
    // build's) has round(|p - at|) < radius, ascending.
    void near(QPoint at, int radius, const PointOf& pointOf, std::vector<int>& out) const;

private:
    int cellOf(QPoint p) const;

    QRect area_;
    int columns_ = 0;
    int rows_ = 0;
    int count_ = 0;
    std::vector<int> start_;  // first entry of each cell in items_, one more at the end
    std::vector<int> items_;  // target numbers, by cell, ascending within a cell
};

// Whether round(sqrt(dx^2 + dy^2)) < n, halves to the even neighbour.
bool withinPixels(qint64 dx, qint64 dy, int n);

}  // namespace corvane
