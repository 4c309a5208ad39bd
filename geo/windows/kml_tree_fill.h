#pragma once
// The import window's tree filled from a read KML tree without holding the
// main thread for long: the items are made apart from the view, a slice of
// kSliceNodes nodes per turn of the event loop, and handed to the view
// together at the end, so the view hears of one insertion and lays its rows
// out once (every row has the view's one height, so no row is asked for
// its own). The icons are taken from the style once, not once per node.
#include "geo/kml_reader.h"

#include <QIcon>
#include <QList>
#include <QObject>

#include <array>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {

class KmlTreeFill : public QObject {
    Q_OBJECT
public:
    // The nodes made into items in one turn of the event loop.
    static constexpr int kSliceNodes = 5000;

    explicit KmlTreeFill(QTreeWidget* view, QObject* parent = nullptr);
    ~KmlTreeFill() override;

    // Empties the view and starts filling it from `tree`, which must stay
    // as it is until filled() or stop(). A fill under way is stopped first.
    void start(const KmlTree& tree);
    // Ends a fill under way; the items made for it go.
    void stop();
    // Stops and empties the view.
    void clear();
    bool running() const { return tree_ != nullptr; }

signals:
    // The whole tree is in the view, expanded.
    void filled();

private:
    void schedule();
    void nextSlice();

    QTreeWidget* view_ = nullptr;
    const KmlTree* tree_ = nullptr;
    bool scheduled_ = false;
    bool iconsMade_ = false;
    std::array<QIcon, 6> icons_;
    std::vector<int> order_;
    size_t next_ = 0;
    std::vector<QTreeWidgetItem*> items_;  // by node; made so far
    QList<QTreeWidgetItem*> top_;          // made, not yet in the view
};

}  // namespace corvane
