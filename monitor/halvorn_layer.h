#pragma once
// The security program on the map (refresh_objects_halvorn): with
// halvornShowAll every object and partition ever reported as icon 0 of the
// security-program pictures, and with halvornLabels a caption box
// (print_fix_text) beside every object and every active event. The event
// markers themselves blink with the lamp tick. Also the pick of the event
// under the last click, which the operator acknowledges.
#include "intake/halvorn_events.h"
#include "map/map_layer.h"
#include "shell/form_defaults.h"

#include <QFont>
#include <QImage>
#include <QList>

#include <array>

namespace corvane {

struct Session;
struct Settings;
struct WorldPixel;

// What refresh_mess_halvorn read last.
struct HalvornMapData {
    QList<HalvornEventRow> events;
    QList<HalvornObjectRow> objects;
    QList<HalvornEventName> names;
};

// The caption font: Tahoma is not on the machines, DejaVu Sans at 9 pixels
// has nearly its metrics; the box is measured with the font drawn.
QFont halvornCaptionFont();

// A caption box at (x, y): the text's width measured in the caption font,
// a light yellow tab outlined in black, the icon at its left.
void print_fix_text(QPainter& canvas, int x, int y, const QImage& icon, const QString& text);

// "Объект Halvorn:7/1. name. address".
QString halvornObjectCaption(const HalvornObjectRow& o);
// The local time, then "Сообщение от Halvorn: объект7/1, код:84 (Скрытая
// тревога). name. address" (no brackets for a code without a text).
QString halvornEventCaption(const HalvornEventRow& e, const QList<HalvornEventName>& names, double tzOffset,
                            bool seasonalTime);

// The first event less than 8 pixels (rounded) from the world pixel `at`;
// -1 when none is that close.
int halvornEventAt(const QList<HalvornEventRow>& events, const WorldPixel& at, int zoom, int baseMapType);

class HalvornLayer : public MapLayer {
public:
    // `zoom` is the map's current zoom, read at every draw; icons 0 (an
    // object) and 1 (an event) of the security-program pictures.
    HalvornLayer(const HalvornMapData& data, const Settings& settings, const Session& session, const int& zoom,
                 std::array<QImage, 2> icons);

    void refresh_objects_halvorn(QPainter& canvas, qint64 left, qint64 top);
    void draw(const LayerCanvas& c) override { refresh_objects_halvorn(c.painter, c.originX, c.originY); }

private:
    const HalvornMapData& data_;
    const Settings& settings_;
    const Session& session_;
    const int& zoom_;
    std::array<QImage, 2> icons_;
};

}  // namespace corvane
