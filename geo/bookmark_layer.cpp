/*
 * Paints the tree's bookmarks over the map. One pass over the nodes skips groups and hidden
 * bookmarks, projects each remaining position to world pixels and shifts it by the canvas corner.
 * The first kind that matches, in the order photo, road sign, camera, plain, decides the mark.
 * Labels are drawn right after their own mark, so later bookmarks can cover earlier labels.
 */
#include "geo/bookmark_layer.h"

#include "map/map_pictures.h"
#include "map/projection.h"
#include "shell/numtext.h"
#include "shell/settings.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace corvane {

int signSetSize(int zoom)
{
    return zoom <= 16 ? 16 : 32;
}

void draw_bookmark_label(QPainter& canvas, const QString& text, int x, int y)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    QPainterPath textPath;
    textPath.addText(0, 0, font, text);
    // Measured on the text's outline and rounded up, so that the box is not narrower than the
    // letters.
    const int w = int(std::ceil(textPath.boundingRect().width()));
    QPolygonF callout;
    // With x = 100, y = 50 and w = 40 the tip is at (101, 52) and the box runs from (105, 61) to
    // (155, 82), ten pixels wider than the text.
    callout << QPointF(x + 1, y + 2) << QPointF(x + 9, y + 11) << QPointF(x + 15 + w, y + 11)
            << QPointF(x + 15 + w, y + 32) << QPointF(x + 5, y + 32) << QPointF(x + 5, y + 11);
    canvas.setPen(QPen(Qt::black, 2));
    canvas.setBrush(QColor::fromRgba(0xFFFFFFE1));
    canvas.drawPolygon(callout);
    // The text's top-left corner at (x + 8, y + 15).
    const QFontMetricsF fm(font);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(Qt::black);
    // The path was laid out with its baseline at 0, so the ascent is added to bring the top of the
    // line to y + 15.
    canvas.drawPath(textPath.translated(x + 8, y + 15 + fm.ascent()));
    canvas.restore();
}

// Tree, settings and zoom are held by reference: changes show at the next draw, and all three must
// outlive the layer.
BookmarkLayer::BookmarkLayer(const BookmarkTree& tree, const Settings& settings, const int& zoom)
    : MapLayer(LayerSlot::Bookmarks), tree_(tree), settings_(settings), zoom_(zoom)
{
}

void BookmarkLayer::refresh_bookmarks(QPainter& canvas, qint64 left, qint64 top)
{
    if (!settings_.bookmarksPanelOpen)
        return;
    const bool all = settings_.showAllBookmarks;
    const bool selected = settings_.showSelectedBookmarks;
    if (!all && !selected)
        return;
    const int zoom = zoom_;
    const int setSize = signSetSize(zoom);
    const QImage& photo = mapPicture(PictureList::ImageList7, 11);
    const QImage& camera = mapPicture(PictureList::PngSGN, 1);
    const QImage& lamp = mapPicture(PictureList::Lamps, 2);
    const QImage& flag = mapPicture(PictureList::Flag1, 0);
    for (int n : tree_.order()) {
        const ArtIdPoint& d = tree_.node(n).data;
        if (no_bookmark(d))
            continue;
        // Showing all wins: with both settings on, unchecked bookmarks are drawn too.
        if (!((d.checked && selected) || all))
            continue;
        WorldPixel p;
        calc_xy(d.lon, d.lat, zoom, settings_.baseMapType, p);
        const int x = int(p.x - left);
        const int y = int(p.y - top);
        // Tested before the name, so a photo bookmark named like a road sign still gets the photo
        // mark.
        if (d.hasPhoto) {
            canvas.drawImage(x - 12, y - 12, photo);
            if (settings_.bookmarkLabels)
                draw_bookmark_label(canvas, d.name, x, y);
        } else if (isRoadSign(d.name)) {
            int group = 0;
            int sign = 0;
            // A code that does not read ends the layer for this redraw.
            if (!roadSign(d.name, &group, &sign))
                return;
            const QImage picture = signs ? signs->sign(group, sign, setSize) : QImage();
            // Half the picture's size is taken off to centre it: a 32-pixel sign at x = 100 starts
            // at 84. A null picture leaves the bookmark without a mark.
            if (!picture.isNull())
                canvas.drawImage(int(Round(x - picture.width() / 2.0)), int(Round(y - picture.height() / 2.0)),
                                 picture);
        } else if (isWebCamera(d.name)) {
            canvas.drawImage(x - 12, y - 12, camera);
            if (settings_.bookmarkLabels)
                draw_bookmark_label(canvas, cameraName(d.name), x, y);
        } else {
            canvas.drawImage(x - 4, y - 4, lamp);
            canvas.drawImage(x - 2, y - 15, flag);
            if (settings_.bookmarkLabels)
                draw_bookmark_label(canvas, d.name, x, y);
        }
    }
}

}  // namespace corvane
