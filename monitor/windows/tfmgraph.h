#pragma once
// The schedule graph: every open schedule run as one band, its stops along
// a line at their real distances, its object on the nearest segment with
// its direction or "Объект не на линии!!!", an info strip for the band
// under the pointer, zoom between 10 and 1000 pixels per kilometre and drag
// scrolling. Only the part in view is painted.
#include "monitor/schedule_graph.h"

#include <QColor>
#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace corvane {

// What the graph reads of the program.
class GraphHost : public GraphObjects {
public:
    virtual const QVector<mas_sched>& runs() = 0;
    virtual std::optional<GraphPosition> positionOf(qint32 idObj) = 0;
    // The object's position before its last one (for its direction).
    virtual std::optional<std::pair<double, double>> previousPosition(qint32 idObj) = 0;
    virtual QColor routeColour() = 0;
    virtual bool speedInKmh() = 0;
    virtual int coordFormat() = 0;
};

class GraphImage;

class TfmGraph : public QDialog {
    Q_OBJECT
public:
    explicit TfmGraph(QWidget* parent = nullptr);

    void setHost(GraphHost* host) { host_ = host; }

    int graphScale = kGraphScaleDefault;
    int graphOffsetX = 0;
    int graphOffsetY = 0;

    void refresh_scr();
    void refresh_scr2(int index);
    void zoom(int step);  // AdvGlowButton48 (+10) and AdvGlowButton24 (-10)

    void imageMouseDown(int x, int y);
    void imageMouseMove(int x, int y, bool leftHeld);
    void imageMouseUp();

    const GraphLayout& layout() const { return layout_; }
    // Whether the object of band i points right (towards the later stops).
    bool pointsRight(int band) const { return rightwards_.value(band); }
    // The part in view, as last painted, and the info strip.
    const QImage& view() const { return view_; }
    const QImage& strip() const { return strip_; }
    QSize viewSize() const;

    QLabel* lbZoom = nullptr;
    QPushButton* AdvGlowButton24 = nullptr;
    QPushButton* AdvGlowButton48 = nullptr;
    QPushButton* AdvGlowButton42 = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class GraphImage;
    void paintView();
    void drawBand(QPainter& p, int i);

    GraphHost* host_ = nullptr;
    GraphLayout layout_;
    QVector<bool> rightwards_;
    GraphImage* image = nullptr;
    GraphImage* Image2 = nullptr;
    QImage view_;
    QImage strip_;
    int dragStartX = 0;
    int dragStartY = 0;
    int dragOffsetX = 0;
    int dragOffsetY = 0;
};

}  // namespace corvane
