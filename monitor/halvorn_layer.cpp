/*
 * Draws the security program's objects and events on the map and finds the event under a click.
 * Positions pass through calc_xy into world pixels at a given zoom; drawing then subtracts the
 * canvas origin, while the pick compares world pixels directly. The layer keeps references to the
 * data, settings, session and zoom, so they must outlive it, and each draw sees their present
 * values.
 */
#include "monitor/halvorn_layer.h"

#include "map/hint_texts.h"
#include "map/projection.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/numtext.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace corvane {
namespace {

constexpr int kObjectText = 526;  // "Объект Halvorn:"
constexpr int kEventText = 527;   // "Сообщение от Halvorn: объект"
constexpr int kCodeText = 528;    // ", код:"
constexpr int kPickReach = 8;

QString pair(int object, int partition)
{
    return QString::number(object) + QLatin1Char('/') + QString::number(partition);
}

}  // namespace

QFont halvornCaptionFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    return f;
}

void print_fix_text(QPainter& canvas, int x, int y, const QImage& icon, const QString& text)
{
    canvas.save();
    const QFont font = halvornCaptionFont();
    canvas.setFont(font);
    // The 26 covers the text's start at x + 24: a text 100 pixels wide gives w = 126, ends at x +
    // 124 and leaves 16 pixels before the box's right edge at x + 140.
    const int w = int(std::ceil(QFontMetricsF(font, canvas.device()).horizontalAdvance(text))) + 26;
    // The top edge runs at y + 12, but the upper left corner is pulled up to y + 3, which makes
    // the tip that points at the marked place.
    const QPolygon box({QPoint(x + 3, y + 3), QPoint(x + 12, y + 12), QPoint(x + w + 14, y + 12),
                        QPoint(x + w + 14, y + 40), QPoint(x + 3, y + 40)});
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(QColor(0xFF, 0xFF, 0xE1));
    canvas.drawPolygon(box);
    canvas.setPen(Qt::black);
    // The rectangle is wider than the box, so that its width does not cut the text off.
    canvas.drawText(QRect(x + 24, y + 20, w + 200, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    if (!icon.isNull())
        canvas.drawImage(QPoint(x + 8, y + 18), icon);
    canvas.restore();
}

QString halvornObjectCaption(const HalvornObjectRow& o)
{
    return restr(kObjectText) + pair(o.object, o.partition) + QStringLiteral(". ") + o.name + QStringLiteral(". ")
           + o.address;
}

QString halvornEventCaption(const HalvornEventRow& e, const QList<HalvornEventName>& names, double tzOffset,
                            bool seasonalTime)
{
    // The first name with this code is taken; without one the bare number stays.
    QString code = QString::number(e.code);
    for (const HalvornEventName& n : names)
        if (n.code == e.code) {
            code += QStringLiteral(" (") + n.text + QLatin1Char(')');
            break;
        }
    return hintDateTimeText(storedToLocal(e.time, tzOffset, seasonalTime)) + restr(kEventText)
           + pair(e.object, e.partition) + restr(kCodeText) + code + QStringLiteral(". ") + e.name
           + QStringLiteral(". ") + e.address;
}

int halvornEventAt(const QList<HalvornEventRow>& events, const WorldPixel& at, int zoom, int baseMapType)
{
    for (int i = 0; i < events.size(); ++i) {
        WorldPixel p;
        if (!calc_xy(double(events[i].lon), double(events[i].lat), zoom, baseMapType, p))
            continue;
        const double dx = double(p.x - at.x);
        const double dy = double(p.y - at.y);
        // Offsets of 5 and 5 give 7.07, rounded to 7, a hit; 6 and 5 give 7.81, rounded to 8, a
        // miss. The first hit in list order wins, even if a later event is nearer.
        if (Round(std::sqrt(dx * dx + dy * dy)) < kPickReach)
            return i;
    }
    return -1;
}

HalvornLayer::HalvornLayer(const HalvornMapData& data, const Settings& settings, const Session& session,
                           const int& zoom, std::array<QImage, 2> icons)
    : MapLayer(LayerSlot::ObjectsHalvorn),
      data_(data),
      settings_(settings),
      session_(session),
      zoom_(zoom),
      icons_(std::move(icons))
{
}

void HalvornLayer::refresh_objects_halvorn(QPainter& canvas, qint64 left, qint64 top)
{
    // On false *out keeps its previous value, so callers must skip the row.
    const auto place = [&](float lon, float lat, QPoint* out) {
        WorldPixel p;
        if (!calc_xy(double(lon), double(lat), zoom_, settings_.baseMapType, p))
            return false;
        *out = QPoint(int(p.x - left), int(p.y - top));
        return true;
    };
    QPoint at;
    if (settings_.halvornShowAll)
        for (const HalvornObjectRow& o : data_.objects) {
            if (!place(o.lon, o.lat, &at))
                continue;
            // The box is drawn before the object's icon, so the icon stays on top where they
            // overlap.
            if (settings_.halvornLabels)
                print_fix_text(canvas, at.x(), at.y(), icons_[0], halvornObjectCaption(o));
            canvas.drawImage(QPoint(at.x() - 8, at.y() - 8), icons_[0]);
        }
    // Event boxes come after the objects and cover them where they meet.
    if (settings_.halvornLabels)
        for (const HalvornEventRow& e : data_.events)
            if (place(e.lon, e.lat, &at))
                print_fix_text(canvas, at.x(), at.y(), icons_[1],
                               halvornEventCaption(e, data_.names, session_.tzOffset, settings_.seasonalTime));
}

}  // namespace corvane
