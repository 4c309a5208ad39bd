/*
 * Changes the zoom level and the centre of the map view, animates those changes, and draws the
 * centre cross and the scale box. A level change takes three steps that share levelShown_:
 * setLevelShown() records the wanted level, change_level() applies it to the renderer and
 * chlevel() marks it in the view. Animation frames are cut from the renderer's larger bitmap into
 * its picture, and the cross is drawn over each. The view, lamps, player and jump in `parts` are
 * optional, and each is tested before use.
 */
#include "map/zoom_control.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "map/map_drawing.h"
#include "map/map_renderer.h"
#include "map/projection.h"
#include "map/view_geometry.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/numtext.h"

namespace corvane {
namespace {

// Named texts of the scale box.
constexpr int kAverageText = 637;  // "Ср:"
// Numbers are looked up with restr(); the captions below are the Russian texts handed to
// scaleCaption().
constexpr int kKmText = 634;       // "км"
constexpr char kVerticalText[] = "В:";
constexpr char kHorizontalText[] = "Г:";
constexpr char kCoordinatesText[] = "Координаты:";

// A caption of the scale box in the current language (the main window's
// texts "scaleBox.<key>").
QString scaleCaption(const char* key, const char* russian)
{
    return Language::instance().windowText(QStringLiteral("Form1"),
                                           QStringLiteral("scaleBox.") + QLatin1String(key),
                                           QString::fromUtf8(russian));
}

QColor withAlpha(qint32 bgr, int alpha)
{
    QColor c = colourFromBgr(quint32(bgr));
    c.setAlpha(alpha);
    return c;
}

}  // namespace

// Copies a picture-sized window out of the larger bitmap. A positive ox moves that window left, so
// the map appears to move right; oy works the same way downwards. With a bitmap 2304 wide, a tile
// offset of 40 and ox = 10, the window starts at 768 - 10 + 40 = 798.
void drawShiftedView(MapRenderer& map, int ox, int oy)
{
    QImage& picture = map.image();
    const QImage& big = map.bigBitmap();
    if (picture.isNull())
        return;
    const QRect source(big.width() / 3 - ox + map.tileOffsetX(),
                       big.height() / 3 - oy + map.tileOffsetY(), picture.width(),
                       picture.height());
    QPainter p(&picture);
    // Source mode replaces the pixels, alpha included, instead of blending them with the last
    // frame.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Where the window leaves the bitmap nothing is copied, and without the black fill those
    // pixels would keep the last frame.
    if (big.isNull() || !big.rect().contains(source))
        p.fillRect(picture.rect(), Qt::black);
    if (!big.isNull())
        p.drawImage(QPoint(0, 0), big, source);
}

QStringList ZoomParts::missing() const
{
    QStringList out;
    if (!view)
        out << QStringLiteral("ZoomView");
    if (!lamps)
        out << QStringLiteral("ZoomLamps");
    if (!player)
        out << QStringLiteral("ZoomPlayer");
    if (!jump)
        out << QStringLiteral("ZoomJump");
    return out;
}

int centreMarkerAlpha(int centerAlpha)
{
    // The result wraps like a byte instead of stopping at 0. A setting of 0 gives 255 and 10 gives
    // 5; 11 gives -20, which becomes 236. The added 256 is needed because % keeps the minus sign
    // in C++.
    return ((255 - 25 * centerAlpha) % 256 + 256) % 256;
}

ZoomControl::ZoomControl(MapRenderer& map, Settings& settings)
    : map_(map), settings_(settings), levelShown_(map.curZoom)
{
}

void ZoomControl::repaint()
{
    // Without a view the renderer's own signal announces the new picture.
    if (parts.view)
        parts.view->repaint();
    else
        emit map_.pictureChanged();
}

void ZoomControl::setLevelShown(int level)
{
    // This changes the recorded level and its caption; the map itself stays put until
    // change_level().
    levelShown_ = level;
    if (parts.view)
        parts.view->setLevelCaption(level);
}

void ZoomControl::AdvGlowButton26Click()
{
    if (map_.curZoom <= kMinZoom)
        return;
    // The level is recorded first, since the two calls below read it from levelShown_ and take no
    // argument.
    setLevelShown(map_.curZoom - 1);
    change_level();
    chlevel();
}

void ZoomControl::AdvGlowButton25Click()
{
    if (map_.curZoom > kMaxZoom - 1)
        return;
    setLevelShown(map_.curZoom + 1);
    change_level();
    chlevel();
}

void ZoomControl::N011Click(int tag)
{
    // The tag is the level itself and is not checked here: change_level() ignores one out of
    // range, and chlevel() turns it into 0.
    setLevelShown(tag);
    if (parts.view) {
        // The menu is gone from the picture before the zoom animates.
        parts.view->repaintWindow();
        // Queued events run here, so their handlers may act before the level is applied.
        QCoreApplication::processEvents();
    }
    change_level();
    chlevel();
}

void ZoomControl::change_level()
{
    const int level = levelShown_;
    if (level < kMinZoom || level > kMaxZoom)
        return;  // not a level: nothing to apply
    // Positive when zooming out: from level 10 to 9, d is 1.
    const int d = map_.curZoom - level;
    lastFrames_ = 0;
    if (d == 0)
        return;
    const bool player = parts.player && parts.player->playerRunning();
    QImage& picture = map_.image();
    // Only a step of one level is animated, and not while the player runs. A larger jump, or a
    // missing picture, goes straight to the new level.
    if (!player && settings_.mapAnimation && std::abs(d) == 1 && !picture.isNull()
        && !map_.bigBitmap().isNull()) {
        if (parts.lamps)
            parts.lamps->lampsTimer(false);
        const QRect target(QPoint(0, 0), picture.size());
        for (int i = 1; i <= kZoomFrames; ++i) {
            // s is the scale passed to zoomSourceRect(). Zooming out it is 1.2 for i = 1 and 1.4
            // for i = 2; zooming in it is the reciprocal, about 0.83 and 0.71.
            const double s = d > 0 ? 1 + 0.2 * i : 1 / (1 + 0.2 * i);
            {
                // The inner block ends this painter before refresh_center() opens its own: Qt
                // allows one active painter on an image at a time.
                QPainter p(&picture);
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                // Each frame is scaled from the untouched bitmap, not from the last frame, so blur
                // does not build up and the old cross is painted over.
                p.drawImage(target, map_.bigBitmap(), map_.zoomSourceRect(s));
            }
            refresh_center(picture);
            repaint();
            ++lastFrames_;
        }
        if (parts.lamps)
            parts.lamps->lampsTimer(true);
    }
    map_.curZoom = level;
    // A new maximum can move a scroll bar's value and so call sbHorChange(); the flag makes that
    // call return, or the centre would change with the zoom. The range check above also guards the
    // index into tilesPerSide.
    scrollBarsBusy = true;
    if (parts.view)
        parts.view->setScrollMaximum(tilesPerSide[level]);
    scrollBarsBusy = false;
    if (!(parts.jump && parts.jump->viewJumpPending()))
        map_.refresh_screen();
}

void ZoomControl::chlevel()
{
    // 0 stands for no checked level.
    checkedLevel_ = (levelShown_ >= kMinZoom && levelShown_ <= kMaxZoom) ? levelShown_ : 0;
    if (parts.view)
        parts.view->setCheckedLevel(checkedLevel_);
}

// Slides the picture until the given point reaches the centre. It moves pixels only: curLon and
// curLat stay as they were, and setting the new centre is up to the caller. Animation off, no
// picture, or a point two or more picture sizes from the corner means no frames.
void ZoomControl::animate_screen(double lon, double lat)
{
    lastFrames_ = 0;
    const QImage& picture = map_.image();
    if (picture.isNull() || !settings_.mapAnimation)
        return;
    WorldPixel p;
    calc_xy(lon, lat, map_.curZoom, settings_.baseMapType, p);
    // The target's place in the picture, measured from its top left corner.
    const qint64 dx = p.x - map_.screenOriginX();
    const qint64 dy = p.y - map_.screenOriginY();
    const int w = picture.width();
    const int h = picture.height();
    if (!(-2 * qint64(w) < dx && dx < 2 * qint64(w) && -2 * qint64(h) < dy && dy < 2 * qint64(h)))
        return;
    const double t = double(Round(w / 114.0));
    if (t <= 0)
        return;  // a picture narrower than 58 pixels: no step
    const qint64 cx = Round(w / 2.0);
    const qint64 cy = Round(h / 2.0);
    const double ex = double(dx - cx);
    const double ey = double(dy - cy);
    if (ex == 0 && ey == 0)
        return;
    qint64 n = 0;
    double hs = 0;
    double vs = 0;
    // The longer axis moves t pixels a frame and the shorter one in proportion, so both arrive
    // together. For a picture 1140 by 800, t is 10 and the centre (570, 400); a target at (870,
    // 550) gives ex = 300 and ey = 150, hence 30 frames of 10 and 5 pixels.
    if (std::abs(ey) > std::abs(ex)) {
        n = Round(std::abs(ey) / t);
        vs = t;
        hs = t * std::abs(ex / ey);
    } else {
        // ex cannot be 0 here: it is at least as large as ey in size, and both being 0 was ruled
        // out above.
        n = Round(std::abs(ex) / t);
        hs = t;
        vs = t * std::abs(ey / ex);
    }
    // The picture moves against the direction of the target: a point right of the centre is
    // brought in by shifting the map left.
    if (dx > cx)
        hs = -hs;
    if (dy > cy)
        vs = -vs;
    // The offsets are totals from the start and keep their fractions; rounding happens per frame.
    // A step of 3.3 thus draws at 3, 7 and 10 instead of losing 0.3 each time.
    double ha = 0;
    double va = 0;
    for (qint64 i = 0; i < n; ++i) {
        ha += hs;
        va += vs;
        try {
            drawShiftedView(map_, int(Round(ha)), int(Round(va)));
            refresh_center(map_.image());
        } catch (...) {
            // This frame's copy is skipped.
        }
        repaint();
        ++lastFrames_;
    }
}

void ZoomControl::sbHorChange(int horizontal, int vertical)
{
    // Set by change_level() while it adjusts the bars, so that only other changes move the map.
    if (scrollBarsBusy)
        return;
    double lon = map_.curLon;
    double lat = map_.curLat;
    // The bar values count tiles of 256 pixels: 5 means world pixel 1280. The 64-bit product
    // matters at deep levels, where tile 8388608 already gives 2147483648, too big for int. If the
    // conversion fails, the centre stays and the screen is still redrawn.
    if (calc_LonLat(256 * qint64(horizontal), 256 * qint64(vertical), map_.curZoom,
                    settings_.baseMapType, lon, lat)) {
        clampCenter(lon, lat);
        map_.curLon = lon;
        map_.curLat = lat;
    }
    map_.refresh_screen();
}

void ZoomControl::itScrollClick()
{
    const bool on = !settings_.scrollButtons;
    // The setting is flipped before the view is told and asked to save.
    settings_.scrollButtons = on;
    if (parts.view)
        parts.view->scrollButtonsChanged(on);
    if (parts.view)
        parts.view->showScrollBars(on);
    if (parts.view)
        parts.view->save_params();
    map_.refresh_main_screen();
    // The overlay box goes back to its starting place here and in the view, so the two agree.
    overlayBoxLeft = kOverlayBoxLeftStart;
    if (parts.view)
        parts.view->resetOverlayBox();
}

void ZoomControl::itDopInfoClick()
{
    const bool on = !settings_.scaleExtraInfo;
    // refresh_center() reads this setting to decide whether to draw the scale box, so the redraw
    // comes last.
    settings_.scaleExtraInfo = on;
    if (parts.view)
        parts.view->scaleExtraInfoChanged(on);
    if (parts.view)
        parts.view->save_params();
    map_.refresh_screen();
}

ZoomControl::ScaleTexts ZoomControl::scaleTexts(QSize size) const
{
    const qint64 cx = Round(size.width() / 2.0);
    const qint64 cy = Round(size.height() / 2.0);
    const qint64 ox = map_.screenOriginX();
    const qint64 oy = map_.screenOriginY();
    const int z = map_.curZoom;
    const int base = settings_.baseMapType;
    // Takes picture pixels and adds the screen origin to get world pixels. The results are zeroed
    // first, so a failed conversion does not leave the values of the previous point.
    const auto at = [&](qint64 x, qint64 y, double& lon, double& lat) {
        lon = 0;
        lat = 0;
        calc_LonLat(x + ox, y + oy, z, base, lon, lat);
    };
    double lon1, lat1, lon2, lat2;
    // The ends are 79 pixels apart, the same length as the bar in refresh_center(), so the
    // distance is what that bar stands for. It is taken across the centre, and the vertical one
    // likewise.
    at(cx - 40, cy, lon1, lat1);
    at(cx + 39, cy, lon2, lat2);
    const double hd = length_coords(lon1, lat1, lon2, lat2);
    at(cx, cy - 40, lon1, lat1);
    at(cx, cy + 39, lon2, lat2);
    const double vd = length_coords(lon1, lat1, lon2, lat2);
    const double avg = (hd + vd) / 2;
    const QString km = restr(kKmText);
    ScaleTexts t;
    t.average = restr(kAverageText) + NumText(okr2(3, avg)) + km;
    t.vertical = scaleCaption("vertical", kVerticalText) + NumText(okr2(3, vd)) + km;
    t.horizontal = scaleCaption("horizontal", kHorizontalText) + NumText(okr2(3, hd)) + km;
    t.coordinates = scaleCaption("coordinates", kCoordinatesText);
    // These are the coordinates of the map's centre, not of the measured points.
    const coordText c = CrdToStr(map_.curLon, map_.curLat, settings_.coordFormat);
    t.latitude = c.lat;
    t.longitude = c.lon;
    return t;
}

void CentreMarkerLayer::draw(const LayerCanvas& c) { zoom_.refresh_center(c.painter, c.area.size()); }

void ZoomControl::refresh_center(QImage& picture)
{
    if (picture.isNull())
        return;
    // Opens a painter on the picture, so the caller must have none active on it.
    QPainter p(&picture);
    refresh_center(p, picture.size());
}

void ZoomControl::refresh_center(QPainter& canvas, QSize size)
{
    const int w = size.width();
    const int h = size.height();
    const int cx = int(Round(w / 2.0));
    const int cy = int(Round(h / 2.0));
    // The painter may belong to a caller, so its pen, font and hints are put back at the end.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QColor green(0, 255, 0, 255);
    if (settings_.scaleExtraInfo) {
        const ScaleTexts t = scaleTexts(size);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(9);
        const QFontMetricsF metrics(font, canvas.device());
        // The lines are laid out by the font's own height (a machine without
        // Tahoma gives a taller one): one line a step, half a step between
        // the centre's place and the scales, the last line above the bar,
        // and the box grown to hold them all.
        const int step = int(std::ceil(metrics.height()));
        const int gap = step / 2;
        // The last line ends at h - 26, three pixels above the top of the bar's end marks.
        const int lastTop = h - 26 - step;
        // With h = 600 and a step of 11, gap is 5 and lastTop 563, so the tops are 503, 514, 525,
        // 541, 552 and 563. They must match the order and number of `lines`.
        const int tops[] = {lastTop - 5 * step - gap, lastTop - 4 * step - gap, lastTop - 3 * step - gap,
                            lastTop - 2 * step,       lastTop - step,           lastTop};
        const QString* lines[] = {&t.coordinates, &t.latitude, &t.longitude, &t.vertical, &t.horizontal, &t.average};
        int widest = 0;
        for (const QString* line : lines)
            widest = std::max(widest, int(std::ceil(metrics.horizontalAdvance(*line))));
        // 13 pixels left of the text and 4 right of it, but at least 93: a widest line of 90 gives
        // 107, one of 70 still gives 93. The right edge stays at w - 7, so the box grows to the
        // left.
        const int boxWidth = std::max(93, 13 + widest + 4);
        const int boxTop = std::min(h - 88, tops[0] - 6);
        // fromRgba() keeps the alpha byte, 0x2F or 47 of 255, so the map shows through the green.
        canvas.fillRect(QRect(w - 7 - boxWidth, boxTop, boxWidth, h - 3 - boxTop), QColor::fromRgba(0x2F00FF00));
        const auto bar = [&](const QPen& pen) {
            canvas.setPen(pen);
            canvas.drawLine(w - 93, h - 11, w - 14, h - 11);
            canvas.drawLine(w - 93, h - 11, w - 93, h - 23);
            canvas.drawLine(w - 14, h - 23, w - 14, h - 11);
            for (int k = 1; k <= 9; ++k)
                canvas.drawLine(w - 93 + 8 * k, h - 15, w - 93 + 8 * k, h - 11);
        };
        // The wide black pass under the narrower green one leaves a dark rim, which keeps the bar
        // readable on any map.
        bar(QPen(Qt::black, 4));
        bar(QPen(green, 2));
        canvas.setFont(font);
        const int ascent = int(std::ceil(metrics.ascent()));
        const auto outlined = [&](const QString& text, int x, int top) {
            // drawText() takes the baseline, so the ascent is added to the line's top.
            const int y = top + ascent;
            canvas.setPen(Qt::black);
            // Eight black copies, each a pixel off, form the outline; the green text goes over
            // them.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0)
                        canvas.drawText(x + dx, y + dy, text);
            canvas.setPen(green);
            canvas.drawText(x, y, text);
        };
        const int x = w - 7 - boxWidth + 13;
        for (int i = 0; i < 6; ++i)
            outlined(*lines[i], x, tops[i]);
    }
    const int alpha = centreMarkerAlpha(settings_.centerAlpha);
    // The border pass is two pixels wider and reaches one pixel further at each end than the fill,
    // so it shows all round. It stays solid when the fill is dashed, and flat caps keep the
    // lengths exact.
    canvas.setPen(QPen(withAlpha(settings_.centerBorderColor, alpha), settings_.centerWidth + 2,
                       Qt::SolidLine, Qt::FlatCap));
    canvas.drawLine(cx - 16, cy, cx + 16, cy);
    canvas.drawLine(cx, cy + 16, cx, cy - 16);
    canvas.setPen(QPen(withAlpha(settings_.centerFillColor, alpha), settings_.centerWidth,
                       calc_dash(quint8(settings_.centerStyle)), Qt::FlatCap));
    canvas.drawLine(cx - 15, cy, cx + 15, cy);
    canvas.drawLine(cx, cy + 15, cx, cy - 15);
    canvas.restore();
}

QRect ZoomControl::overlayBox() const
{
    return QRect(overlayBoxLeft, kOverlayBoxTop, kOverlayBoxWidth, kOverlayBoxHeight);
}

void ZoomControl::get_buf_panel()
{
    const QImage& picture = map_.image();
    if (picture.isNull())
        return;
    // Copies the pixels under the overlay box for put_buf_panel(). Any part of the box outside the
    // picture comes out as zero pixels. With no picture, an earlier copy is kept.
    panelBuffer_ = picture.copy(overlayBox());
    panelBufferSaved_ = true;
}

// Puts the saved pixels back where overlayBox() is now, so overlayBoxLeft must not change between
// saving and restoring. Without `release` the copy is kept and can be put back again; without a
// copy nothing happens, not even a repaint.
void ZoomControl::put_buf_panel(bool release)
{
    if (!panelBufferSaved_)
        return;
    QImage& picture = map_.image();
    if (!picture.isNull()) {
        QPainter p(&picture);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(overlayBox().topLeft(), panelBuffer_);
    }
    if (release) {
        panelBuffer_ = QImage();
        panelBufferSaved_ = false;
    }
    repaint();
}

}  // namespace corvane
