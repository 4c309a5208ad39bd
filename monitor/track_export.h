#pragma once
// The loaded track written for other programs: a KML 2.0 line string for
// Google Earth and an OziExplorer track point file (version 2.1). Only the
// positions (code 255) are written, newest first as loaded, or oldest first
// when sorted. The texts are the files' exact bytes: the KML in UTF-8 as it
// declares, the track file in cp1251; every line ends in CR LF.
#include "monitor/gps_point.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace corvane {

// The format's header lines and its value for a missing altitude.
inline constexpr char kPltHeader1[] = "OziExplorer Track Point File Version 2.1";
inline constexpr char kPltHeader2[] = "WGS 84";
inline constexpr double kPltNoAltitude = -777;
inline constexpr double kFeet = 0.3048;  // metres per foot

// The positions in writing order.
std::vector<const TrackPoint*> exportedPositions(const TrackPoints& points, bool oldestFirst);

// The period as the KML names it: start and end as "dd-mm-yyyy hh:nn:ss".
QString kmlPeriodText(double localStart, double localEnd);

QByteArray kmlText(const TrackPoints& points, bool oldestFirst, const QString& periodText);
QByteArray pltText(const TrackPoints& points, bool oldestFirst);

// "hh:nn:ss" of a day count's time of day, to the nearest second.
QString timeText(double t);

}  // namespace corvane
