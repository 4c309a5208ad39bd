/*
 * Lays out a speedometer over a grid of five image labels and redraws them from one set of gauge
 * values. A call of showValues passes the speed to the speedometer, paints the other gauges into
 * images kept as members, and then hands these to the labels as pixmaps. The constructor builds
 * the widgets first and ends with such a call, because the drawing uses them.
 */
#include "monitor/windows/instruments_panel.h"

#include "monitor/windows/board_pictures.h"
#include "monitor/windows/instrument_pictures.h"
#include "monitor/windows/speedometer.h"
#include "shell/language.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace corvane {

namespace {

QLabel* imageLabel(QWidget* parent, const char* name, int w, int h)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(w, h);
    return l;
}

QFont gaugeFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(9);
    return f;
}

// Writes a text with its top-left corner at (x, y).
void textAt(QPainter& p, int x, int y, const QString& text)
{
    // The box is 200 x 20 and drawText clips to it by default, so this suits short single lines;
    // the picture's own edge usually cuts first.
    p.drawText(QRect(x, y, 200, 20), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

InstrumentsPanel::InstrumentsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paSpeedometer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    speedometer = new Speedometer(this);
    column->addWidget(speedometer, 0, Qt::AlignHCenter);
    auto* row = new QGridLayout();
    row->setSpacing(2);
    imStarter = imageLabel(this, "imStarter", 16, 16);
    imSat = imageLabel(this, "imSat", 33, 16);
    imAlt = imageLabel(this, "imAlt", 33, 16);
    imGPGL = imageLabel(this, "imGPGL", 74, 16);
    imSpeed = imageLabel(this, "imSpeed", 74, 14);
    row->addWidget(imStarter, 0, 0);
    row->addWidget(imSat, 0, 1);
    row->addWidget(imAlt, 0, 2);
    // This label spans the three columns under the starter, satellites and height, while the
    // odometer takes a fourth column in the upper row.
    row->addWidget(imGPGL, 1, 0, 1, 3);
    row->addWidget(imSpeed, 0, 3);
    column->addLayout(row);
    column->addStretch(1);
    // Default values give the labels pictures before the first real reading: ignition off, zero
    // counts and an empty track.
    showValues(InstrumentValues());
}

void InstrumentsPanel::showValues(const InstrumentValues& v)
{
    try {
        speedometer->setReading(v.speed.maximum, v.speed.value, v.speedUnit);
        const QColor green(0, 255, 0);

        starter_ = QImage(16, 16, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so each picture is filled before anything is painted
        // over it.
        starter_.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is used again; the other pictures
            // follow the same pattern.
            QPainter p(&starter_);
            // An ignition of 0 selects picture 19, and any other value selects 20.
            p.drawImage(0, 0, boardPicture(19 + (v.ignition != 0 ? 1 : 0)));
        }

        sat_ = QImage(33, 16, QImage::Format_ARGB32);
        sat_.fill(Qt::black);
        {
            QPainter p(&sat_);
            p.drawImage(0, 0, boardPicture(16));
            p.setFont(gaugeFont());
            p.setPen(green);
            textAt(p, 20, 2, QString::number(v.satellites));
        }

        // The caption over the value, each a line of the font's own height
        // (the box was made for a 9 px Tahoma; another font squeezed "0м"
        // under the caption), as wide as the wider of the two.
        const QString altCaption = restr(428);
        const QString altValue = QString::number(v.height) + restr(429);
        const QFontMetrics altMetrics(gaugeFont());
        const int altLine = altMetrics.height();
        // The picture grows with the font but keeps 33 x 16 as its least size: a line height of 11
        // gives 22 rows, a line height of 7 still gives 16. The extra pixel of width leaves room
        // after the last glyph.
        alt_ = QImage(std::max({33, altMetrics.horizontalAdvance(altCaption) + 1,
                                altMetrics.horizontalAdvance(altValue) + 1}),
                      std::max(16, 2 * altLine), QImage::Format_ARGB32);
        alt_.fill(Qt::black);
        {
            QPainter p(&alt_);
            p.setFont(gaugeFont());
            p.setPen(green);
            textAt(p, 0, 0, altCaption);
            textAt(p, 0, altLine, altValue);
        }

        gpgl_ = QImage(74, 16, QImage::Format_ARGB32);
        gpgl_.fill(Qt::black);
        {
            QPainter p(&gpgl_);
            p.drawImage(0, 0, glonassSymbol(v.glonass));
            p.drawImage(44, 0, gpsSymbol(v.gps));
        }

        odometer_ = QImage(74, 14, QImage::Format_ARGB32);
        odometer_.fill(Qt::transparent);
        {
            QPainter p(&odometer_);
            p.drawImage(0, 0, odometerBackground());
            const OdometerDigits d = odometerDigits(v.trackLengthKm);
            // Digits sit 12 pixels apart, at x = 1, 13, 25, 37, 49 and 61. The first five are
            // white, and the sixth follows sixthWhite.
            for (int k = 1; k <= 6; ++k) {
                const bool white = k < 6 || d.sixthWhite;
                p.drawImage(12 * (k - 1) + 1, 1, odometerDigit(d.digits[size_t(k - 1)], white));
            }
        }

        // Labels change only after the five pictures are finished, so an exception during the
        // drawing leaves them with their former pixmaps.
        imStarter->setPixmap(QPixmap::fromImage(starter_));
        imSat->setPixmap(QPixmap::fromImage(sat_));
        // The constructor fixed this label at 33 x 16, so it must take the new size or a larger
        // picture would be cut.
        imAlt->setFixedSize(alt_.size());
        imAlt->setPixmap(QPixmap::fromImage(alt_));
        imGPGL->setPixmap(QPixmap::fromImage(gpgl_));
        imSpeed->setPixmap(QPixmap::fromImage(odometer_));
    } catch (const std::exception&) {
        // A drawing failure leaves the panel as it was.
    }
}

}  // namespace corvane
