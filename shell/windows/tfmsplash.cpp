/*
 * Shows start-up progress through synchronous repaints, so it appears even while the event loop is
 * not running. The picture is painted once into a pixmap; afterwards step advances the bar and
 * repaints the bottom strip, and say fits a message beside or above the version and fills the bar.
 * say hides Label3 and moves Label1 without restoring them, so the step calls belong before the
 * first say.
 */
#include "shell/windows/tfmsplash.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

namespace corvane {
namespace {

// The strip starts at y = 350 - 46 = 304: the text row takes 304 to 322 and the bar 326 to 340,
// which leaves 10 pixels below.
constexpr int kBottomHeight = 46;

QPixmap splashPicture(int width, int height)
{
    QPixmap picture(width, height);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(18, 52, 96));
    sky.setColorAt(1.0, QColor(40, 120, 170));
    p.fillRect(picture.rect(), sky);

    // A globe with a grid of meridians and parallels.
    const QRectF globe(width - 230, 30, 200, 200);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.2));
    p.setBrush(QColor(255, 255, 255, 25));
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    QPainterPath outline;
    outline.addEllipse(globe);
    // The parallels are drawn across the whole square, and the clip trims them to the circle.
    p.setClipPath(outline);
    for (int i = 1; i < 4; ++i) {
        // With a radius of 100, i = 1, 2, 3 insets the ellipse by 25, 50 and 75, giving meridians
        // 150, 100 and 50 wide.
        const double dx = globe.width() / 2 * i / 4;
        p.drawEllipse(globe.adjusted(dx, 0, -dx, 0));
        const double dy = globe.height() / 2 * i / 4;
        p.drawLine(QPointF(globe.left(), globe.top() + dy),
                   QPointF(globe.right(), globe.top() + dy));
        p.drawLine(QPointF(globe.left(), globe.bottom() - dy),
                   QPointF(globe.right(), globe.bottom() - dy));
    }
    // The loop stops 75 pixels in from the top and bottom, so the equator is drawn separately.
    p.drawLine(QPointF(globe.left(), globe.center().y()),
               QPointF(globe.right(), globe.center().y()));
    // The text must come after this, or it would be cut to the globe's outline.
    p.setClipping(false);

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(30, 90, width - 60, 70), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tarvisk"));
    QFont sub = title;
    sub.setPixelSize(16);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(220, 235, 250));
    p.drawText(QRect(32, 160, width - 60, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("GPS-мониторинг транспорта"));
    return picture;
}

}  // namespace

TfmSplash::TfmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmSplash"));
    setFixedSize(kWidth, kHeight);

    // Created first because later siblings stack above it; it covers the whole window.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image1->setPixmap(splashPicture(kWidth, kHeight));

    const int y = kHeight - kBottomHeight;
    const QString textStyle = QStringLiteral("color: white;");
    Label3 = new QLabel(QStringLiteral("Создается:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(textStyle);
    Label3->setGeometry(12, y, 80, 18);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(textStyle);
    Label1->setGeometry(92, y, kWidth - 200, 18);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(textStyle);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setGeometry(kWidth - 150, y, 138, 18);

    indPB = new QProgressBar(this);
    indPB->setObjectName(QStringLiteral("indPB"));
    indPB->setTextVisible(false);
    // A plain bar: the style's own one strokes a stripe pattern at each of
    // the 81 repaints.
    indPB->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #c8dcf0; background: #123460; }"
                                        "QProgressBar::chunk { background: #6ab0f0; }"));
    indPB->setRange(0, 100);
    indPB->setValue(0);
    indPB->setGeometry(12, y + 22, kWidth - 24, 14);
}

void TfmSplash::step(const QString& text)
{
    Label1->setText(text);
    // QProgressBar ignores a value above its maximum, so steps beyond 100 leave the bar full.
    indPB->setValue(indPB->value() + 1);
    raise();
    // Only the strip with the step text and the bar changes: the picture
    // above it is not painted again at each of the 81 steps.
    repaint(0, kHeight - kBottomHeight, kWidth, kBottomHeight);
}

void TfmSplash::say(const QString& text)
{
    const int y = kHeight - kBottomHeight;
    Label3->hide();
    const QFontMetrics metrics = Label1->fontMetrics();
    // 500 - 12 - 156 = 332 pixels: the text runs from 12 to 344 and the version label starts at
    // 350.
    const int besideVersion = kWidth - 12 - 156;
    if (metrics.horizontalAdvance(text) <= besideVersion) {
        Label1->setWordWrap(false);
        Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Label1->setGeometry(12, y, besideVersion, 18);
        Label1->setText(text);
    } else {
        // A line longer than the room beside the version (a wait the
        // dispatcher must read whole) goes above it, on up to three lines
        // of the splash's whole width; only a longer one is cut.
        const int lines = 3;
        // With a line spacing of 16 the room starts at 304 - 48 - 2 = 254 and ends at 302, two
        // pixels above the strip.
        const QRect room(12, y - lines * metrics.lineSpacing() - 2, kWidth - 24, lines * metrics.lineSpacing());
        Label1->setWordWrap(true);
        Label1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        Label1->setGeometry(room);
        // Measures in a very tall rectangle, so the result is the height the wrapped text needs,
        // to compare with the three lines available.
        const auto fits = [&](const QString& shown) {
            return metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, shown).height() <=
                   room.height();
        };
        QString shown = text;
        while (shown.size() > 1 && !fits(shown)) {
            // The search starts before the last character, so the ellipsis of the previous pass
            // goes together with the word before it: "ab cd ef" becomes "ab cd…", then "ab…".
            // Without a usable space, the last two characters give way to the ellipsis. Each pass
            // shortens the text by at least one character, so the loop ends.
            const qsizetype space = shown.lastIndexOf(QLatin1Char(' '), shown.size() - 2);
            shown = (space > 0 ? shown.left(space) : shown.left(shown.size() - 2)) + QChar(0x2026);
        }
        Label1->setText(shown);
    }
    // Keeps the whole message available when the label shows a cut one.
    Label1->setToolTip(text);
    indPB->setValue(indPB->maximum());
    raise();
    // The whole window is repainted because a long message lies above the strip that step
    // refreshes.
    repaint();
}

void TfmSplash::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // In an available area of 1920 x 1040 at the origin, the centre (959, 519) less (250, 175)
    // puts the corner at (709, 344).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

}  // namespace corvane
