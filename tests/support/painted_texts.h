// A paint device that keeps what is painted on it instead of pixels: the
// texts as the style or the code draws them (a caption that does not fit
// comes out elided, "Трев…ения"), each with its place, font and pen, and the
// rectangles and lines around them.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QList>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QStringList>
#include <QTextItem>

#include <limits>

namespace corvane::test {

class PaintedTexts : public QPaintDevice {
public:
    struct Text {
        QString text;
        QPointF baseline;  // the start of the text's base line, in device pixels
        QFont font;
        QColor pen;
        // The room the text takes: from its top (ascent) to its bottom
        // (descent), as wide as it advances.
        QRectF box() const
        {
            const QFontMetricsF m(font);
            return QRectF(baseline.x(), baseline.y() - m.ascent(), m.horizontalAdvance(text), m.height());
        }
    };

    explicit PaintedTexts(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    QString text() const
    {
        QStringList all;
        for (const Text& t : engine_.texts)
            all << t.text;
        return all.join(QString());
    }
    const QList<Text>& texts() const { return engine_.texts; }
    // Rectangles filled and lines drawn, in device pixels.
    const QList<QRectF>& rects() const { return engine_.rects; }
    const QList<QLineF>& lines() const { return engine_.lines; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 96;  // the resolutions
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& s) override
        {
            if (s.state() & DirtyPen)
                pen = s.pen();
            if (s.state() & DirtyTransform)
                transform = s.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF* r, int count) override
        {
            for (int i = 0; i < count; ++i)
                rects << transform.mapRect(r[i]);
        }
        void drawRects(const QRect* r, int count) override
        {
            for (int i = 0; i < count; ++i)
                rects << transform.mapRect(QRectF(r[i]));
        }
        void drawLines(const QLineF* l, int count) override
        {
            for (int i = 0; i < count; ++i)
                lines << transform.map(l[i]);
        }
        void drawLines(const QLine* l, int count) override
        {
            for (int i = 0; i < count; ++i)
                lines << transform.map(QLineF(l[i]));
        }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            texts << Text{item.text(), transform.map(at), item.font(), pen.color()};
        }
        Type type() const override { return QPaintEngine::User; }
        QList<Text> texts;
        QList<QRectF> rects;
        QList<QLineF> lines;
        QPen pen;
        QTransform transform;
    };
    mutable Engine engine_;
    QSize size_;
};

}  // namespace corvane::test
