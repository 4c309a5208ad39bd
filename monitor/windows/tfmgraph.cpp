/*
 * Draws schedule runs as horizontal bands into an off-screen picture and lets the user zoom,
 * scroll and point at them. A refresh fetches the runs from the host, has graphLayout compute the
 * bands and works out which way the vehicles face; painting then uses that stored layout, so a
 * drag repaints without computing it again. Two picture widgets show the images kept by the
 * dialog, and the large one sends its mouse events back to it. Two offset pairs are kept: the drag
 * pair is what gets painted, the graph pair is the position a drag started from, and releasing the
 * button makes them equal.
 */
#include "monitor/windows/tfmgraph.h"

#include "shell/geo_math.h"
#include "shell/language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

// A picture area that shows an image and hands its mouse events on.
class GraphImage : public QWidget {
public:
    // Keeps a pointer to the dialog's image, not a copy, so a newly assigned picture shows at the
    // next update(). The mouse flag becomes the tracking state, which the handlers below also use
    // as the switch for passing events on: the strip is created with false and so never starts a
    // drag.
    GraphImage(TfmGraph* graph, const QImage* picture, bool mouse, QWidget* parent)
        : QWidget(parent), graph_(graph), picture_(picture)
    {
        setMouseTracking(mouse);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The white ground shows where the picture is smaller than the widget, or while it is
        // still null before the first painting.
        p.fillRect(rect(), Qt::white);
        p.drawImage(0, 0, *picture_);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (hasMouseTracking())
            graph_->imageMouseDown(int(e->position().x()), int(e->position().y()));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (hasMouseTracking())
            graph_->imageMouseMove(int(e->position().x()), int(e->position().y()),
                                   e->buttons() & Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (hasMouseTracking())
            graph_->imageMouseUp();
    }

private:
    TfmGraph* graph_;
    const QImage* picture_;
};

namespace {

// The size is in pixels, not points, so the text keeps in step with the fixed pixel offsets used
// around it.
QFont tahoma(int pixels, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Draws a stop's name in a tag whose tip is at (x + 3, y + 3). The lower variant moves the box
// down by 16 while the box is 14 high, so neighbouring upper and lower tags do not overlap: with y
// = 200 the upper box covers 207 to 221 and the lower one 223 to 237.
void print_fix(QPainter& p, const QString& name, int x, int y, bool upper)
{
    const QFont font = tahoma(9, false);
    const int w = int(std::ceil(QFontMetricsF(font).horizontalAdvance(name)));
    const int y2 = upper ? y : y + 16;
    const QPolygon shape{QPoint(x + 3, y + 3), QPoint(x + 7, y2 + 7), QPoint(x + w + 11, y2 + 7),
                         QPoint(x + w + 11, y2 + 21), QPoint(x + 3, y2 + 21)};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(128, 128, 209, 159));
    p.drawPolygon(shape);
    p.setFont(font);
    p.drawText(QPoint(x + 4, y2 + 8 + QFontMetrics(font).ascent()), name);
}

// Draws the object's number in an arrow-shaped sign, mirrored through dir when it faces left. The
// body is h + 10 high and m is half of that, which puts the tip at mid-height, 20 pixels beyond
// the body: with h = 24, m is 17, the body spans y2 - 41 to y2 - 7 and the tip is at y2 - 24.
void print_car(QPainter& p, const QString& text, int x, int y, bool rightwards)
{
    const QFont font = tahoma(20, true);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text) + 20;
    const int h = fm.height();
    const int y2 = y - 8;
    const int m = int(std::nearbyint((h + 10) / 2.0));
    const int dir = rightwards ? 1 : -1;
    const QPolygon shape{QPoint(x + 3, y - 3),
                         QPoint(x + dir * 7, y2 - 7),
                         QPoint(x + dir * (11 + w), y2 - 7),
                         QPoint(x + dir * (31 + w), y2 - 7 - m),
                         QPoint(x + dir * (11 + w), y2 - 17 - h),
                         QPoint(x + 3, y2 - 17 - h)};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 255, 225));
    p.drawPolygon(shape);
    p.setFont(font);
    // The text cannot be mirrored, so its left edge is worked out for each side. Facing left it
    // ends at x - 32, since w includes 20 pixels of padding, which leaves room for the car at x -
    // 20.
    const int textX = rightwards ? x + 24 : x - w - 12;
    p.drawText(QPoint(textX, y2 - 16 - h + fm.ascent()), text);
    // The car: a small box with wheels.
    const int carX = rightwards ? x + 8 : x - 20;
    p.setBrush(QColor(40, 90, 200));
    p.drawRect(carX, y2 - 28, 12, 7);
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(carX + 3, y2 - 20), 2, 2);
    p.drawEllipse(QPoint(carX + 9, y2 - 20), 2, 2);
}

}  // namespace

TfmGraph::TfmGraph(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmGraph"));
    setWindowTitle(QStringLiteral("Движение объектов по расписанию в графическом виде"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(800, 572);
    setMinimumSize(800, 500);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    image = new GraphImage(this, &view_, true, this);
    image->setObjectName(QStringLiteral("image"));
    top->addWidget(image, 1);
    auto* bottom = new QHBoxLayout;
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    AdvGlowButton24 = button("AdvGlowButton24", QStringLiteral("-"));
    AdvGlowButton24->setToolTip(QStringLiteral("Уменьшить масштаб"));
    lbZoom = new QLabel(this);
    lbZoom->setObjectName(QStringLiteral("lbZoom"));
    AdvGlowButton48 = button("AdvGlowButton48", QStringLiteral("+"));
    AdvGlowButton48->setToolTip(QStringLiteral("Увеличить масшатб"));
    AdvGlowButton42 = button("AdvGlowButton42", QStringLiteral("Обновить"));
    Image2 = new GraphImage(this, &strip_, false, this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setMinimumSize(513, 33);
    AdvGlowButton1 = button("AdvGlowButton1", QStringLiteral("Закрыть"));
    bottom->addWidget(AdvGlowButton24);
    bottom->addWidget(lbZoom);
    bottom->addWidget(AdvGlowButton48);
    bottom->addWidget(AdvGlowButton42);
    bottom->addWidget(Image2, 1);
    bottom->addWidget(AdvGlowButton1);
    top->addLayout(bottom);
    connect(AdvGlowButton24, &QPushButton::clicked, this, [this] { zoom(-10); });
    connect(AdvGlowButton48, &QPushButton::clicked, this, [this] { zoom(10); });
    connect(AdvGlowButton42, &QPushButton::clicked, this, &TfmGraph::refresh_scr);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &QDialog::close);
    lbZoom->setText(QString::number(int(std::nearbyint(graphScale / 10.0))));
}

// Falls back to 800 by 480 while the picture widget has no area yet, so the layout and the image
// never get an empty size.
QSize TfmGraph::viewSize() const
{
    const QSize s = image->size();
    return s.isEmpty() ? QSize(800, 480) : s;
}

// The refresh goes back to the top left corner, so the scroll position is not kept across a zoom.
void TfmGraph::zoom(int step)
{
    graphScale = zoomedScale(graphScale, step);
    refresh_scr();
}

void TfmGraph::refresh_scr()
{
    // Both pairs are cleared: painting uses the drag pair and the next drag starts from the graph
    // pair, so a leftover in either would make the view jump.
    graphOffsetX = graphOffsetY = 0;
    dragOffsetX = dragOffsetY = 0;
    lbZoom->setText(QString::number(int(std::nearbyint(graphScale / 10.0))));
    if (!host_) {
        layout_ = GraphLayout();
        rightwards_.clear();
        paintView();
        return;
    }
    const QVector<mas_sched>& runs = host_->runs();
    layout_ = graphLayout(runs, graphScale, viewSize().width(), *host_);
    // One flag per band, false at first. A band whose object is off the route, or has no known
    // earlier position, keeps false and its sign faces left.
    rightwards_.fill(false, layout_.bands.size());
    for (int i = 0; i < layout_.bands.size() && i < runs.size(); ++i) {
        const GraphBandLayout& b = layout_.bands[i];
        if (!b.hasObject || !b.onRoute)
            continue;
        const std::optional<GraphObject> o = host_->objectOf(runs[i].id_obj);
        const std::optional<std::pair<double, double>> before = host_->previousPosition(runs[i].id_obj);
        if (!o || !before)
            continue;
        // The direction comes from two distances to the stop numbered by the band's segment: from
        // the earlier position (e) and from the present one (c). With e = 500 and c = 300 the
        // object has come closer and points right; equal distances count as left. The segment must
        // be a valid index into the stops of this run.
        const sched& stop = runs[i].stops[b.segment];
        const double e = length_coords(before->first, before->second, stop.lon, stop.lat);
        const double c = length_coords(o->lon, o->lat, stop.lon, stop.lat);
        rightwards_[i] = c < e;
    }
    paintView();
}

void TfmGraph::drawBand(QPainter& p, int i)
{
    // Heights are measured up from the band's bottom t. The tags are drawn first, so the route
    // line and the stop dots lie over their tips; a dot is 8 pixels wide and starts at m.x, hence
    // the line's start at 4, the middle of a dot at 0.
    const GraphBandLayout& b = layout_.bands[i];
    const int t = b.bottom;
    for (const GraphStopMark& m : b.stops)
        print_fix(p, m.name, m.x, t - 52, m.upper);
    p.setPen(QPen(host_ ? host_->routeColour() : QColor(Qt::yellow), 1));
    p.drawLine(4, t - 47, b.lineEnd, t - 47);
    p.drawLine(4, t - 48, b.lineEnd, t - 48);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    for (const GraphStopMark& m : b.stops)
        p.drawEllipse(QRect(m.x, t - 51, 8, 8));
    if (b.thickSeparator)
        p.setPen(QPen(QColor(188, 170, 6), 5));
    else
        p.setPen(QPen(QColor(236, 187, 6), 1, Qt::DashLine));
    p.drawLine(0, t - 4, layout_.width, t - 4);
    // Without an object the caption is left out too, not just the sign.
    if (!b.hasObject)
        return;
    if (b.onRoute) {
        print_car(p, QString::number(host_ ? host_->runs()[i].id_obj : 0), b.objectX, t - 46, rightwards_.value(i));
    } else {
        p.setPen(QColor(255, 0, 0));
        p.setFont(tahoma(12, true));
        p.drawText(QPoint(4, t - 70 + QFontMetrics(tahoma(12, true)).ascent()), restr(1520));
    }
    p.setPen(Qt::black);
    p.setFont(tahoma(12, true));
    p.drawText(QPoint(4, t - 104 + QFontMetrics(tahoma(12, true)).ascent()), b.caption);
}

void TfmGraph::paintView()
{
    const QSize size = viewSize();
    view_ = QImage(size, QImage::Format_ARGB32);
    view_.fill(Qt::white);
    QPainter p(&view_);
    // The drag offsets are used, not the graph ones, so the picture follows the pointer before the
    // button is released.
    const int ox = dragOffsetX;
    const int oy = dragOffsetY;
    p.translate(-ox, -oy);
    for (int i = 0; i < layout_.bands.size(); ++i) {
        const GraphBandLayout& b = layout_.bands[i];
        // Band edges are in layout coordinates, as is oy. With oy = 200 and a view 480 high, a
        // band ending above 200 or starting below 680 is skipped.
        if (b.bottom < oy || b.top > oy + size.height())
            continue;  // out of view
        drawBand(p, i);
    }
    p.end();
    image->update();
}

void TfmGraph::refresh_scr2(int index)
{
    strip_ = QImage(Image2->size().isEmpty() ? QSize(513, 33) : Image2->size(), QImage::Format_ARGB32);
    strip_.fill(Qt::black);
    QPainter p(&strip_);
    p.setPen(QColor(0, 255, 0));
    const QVector<mas_sched> none;
    const QVector<mas_sched>& runs = host_ ? host_->runs() : none;
    // An index of -1 asks for the general text. With no host the list is empty, so this test also
    // keeps the branch below, which uses host_ unchecked, from being reached.
    if (index < 0 || index >= runs.size() || index >= layout_.bands.size()) {
        p.setFont(tahoma(12, true));
        p.drawText(QPoint(4, 8 + QFontMetrics(tahoma(12, true)).ascent()), restr(1395));
    } else {
        p.setFont(tahoma(12, true));
        p.drawText(QPoint(4, 2 + QFontMetrics(tahoma(12, true)).ascent()), layout_.bands[index].caption);
        if (const std::optional<GraphPosition> pos = host_->positionOf(runs[index].id_obj)) {
            p.setFont(tahoma(9, false));
            p.drawText(QPoint(4, 18 + QFontMetrics(tahoma(9, false)).ascent()),
                       get_gps(*pos, host_->speedInKmh(), host_->coordFormat()));
        }
    }
    p.end();
    Image2->update();
}

void TfmGraph::imageMouseDown(int x, int y)
{
    dragStartX = x;
    dragStartY = y;
}

void TfmGraph::imageMouseMove(int x, int y, bool leftHeld)
{
    if (!leftHeld) {
        // The graph offset turns a widget row into a layout row; outside a drag it equals the
        // painted offset.
        refresh_scr2(bandAt(y + graphOffsetY));
        return;
    }
    const QSize size = viewSize();
    // The offset is first held back at the right edge, then at 0, and the order matters: a layout
    // narrower than the view gives a negative value that must end as 0. With width 2000, view 800,
    // offset 1000 and a pull from 500 to 100, ox is 1400 and is cut to 1200.
    int ox = dragStartX - x + graphOffsetX;
    if (layout_.width - ox < size.width())
        ox = layout_.width - size.width();
    ox = std::max(ox, 0);
    int oy = dragStartY - y + graphOffsetY;
    if (layout_.height - oy < size.height())
        oy = layout_.height - size.height();
    oy = std::max(oy, 0);
    dragOffsetX = ox;
    dragOffsetY = oy;
    paintView();
}

void TfmGraph::imageMouseUp()
{
    // The next drag adds to this position. A click without movement changes nothing, because the
    // pairs were already equal.
    graphOffsetX = dragOffsetX;
    graphOffsetY = dragOffsetY;
}

void TfmGraph::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh_scr();
    refresh_scr2(-1);
}

void TfmGraph::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before the dialog is visible showEvent does this work. A resize lays out anew for the new
    // width and so also scrolls back to the start.
    if (isVisible()) {
        refresh_scr();
        refresh_scr2(-1);
    }
}

}  // namespace corvane
