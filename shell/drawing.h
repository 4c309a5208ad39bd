#pragma once
// Colour swatches, gradients and the 0x00BBGGRR colours of the settings.
#include <stdexcept>

#include <QColor>
#include <QRect>
#include <QVector>

class QImage;
class QPainter;

namespace corvane {

// A colour stored in the settings as 0x00BBGGRR (red in the low byte).
// Values 0x800000nn name a system colour nn (window, button face, highlight
// and so on) and resolve to the application palette's colour for it.
QColor bgrToColor(quint32 bgr);
// The 0x00BBGGRR value of a colour.
quint32 colorToBgr(const QColor& colour);

// Fills the image with the colour (the swatches of the colour pickers).
void draw_pic(QImage& image, quint32 colourBgr);

// Failure of a drawing request that cannot be drawn.
class GradientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A linear gradient through n + 1 colours in n equal segments, drawn as one
// line per pixel across the rectangle: vertical lines left to right when
// horizontal, else horizontal lines top to bottom. Fewer than two colours
// throw GradientError("Es mussen mindestens zwei Farben angegeben werden.")
// and leave the canvas untouched. Nothing is drawn outside the rectangle,
// also when it is narrower than the number of segments; a segment one line
// long is drawn in its end colour. The canvas's pen is kept.
void DrawGradient(QPainter& canvas, const QRect& rect, const QVector<QColor>& colours,
                  bool horizontal);

}  // namespace corvane
