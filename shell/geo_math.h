#pragma once
// Distances on the sphere and coordinate texts.
#include <array>
#include <functional>
#include <optional>

#include <QString>
#include <QtGlobal>

namespace corvane {

// The radius of the sphere every distance of the program is measured on.
inline constexpr double kEarthRadiusMetres = 6371000.0;

// Great-circle distance in kilometres (haversine, sphere of radius 6371 km)
// between two points given as longitude and latitude in degrees.
double length_coords(double lon1, double lat1, double lon2, double lat2);
// The same with the cosines of both latitudes given (latitude_cosine), for
// a chain of legs that computes each point's cosine once.
double latitude_cosine(double lat);
double length_coords(double lon1, double lat1, double cosLat1, double lon2, double lat2, double cosLat2);

// Texts of one point. When named is set, lat holds the name of the bookmark
// the point lies at and lon is empty.
struct coordText {
    QString lat;
    QString lon;
    bool named = false;
};

// Finds the bookmark a point lies at: given the point's longitude and
// latitude, returns the name of the last bookmark, in the bookmark tree's
// order, that lies closer than the control radius, or nothing. The bookmarks
// module provides it; passing none is showing coordinates only.
using BookmarkLookup = std::function<std::optional<QString>(double lon, double lat)>;

// Texts of a point. With a lookup that names a bookmark: that name (at most
// 64 characters) and named. Otherwise "N"/"S" and "E"/"W" (a zero angle
// counts as N and E) followed by coordFormat
//   1: degrees cut to 6 decimals            N55.755833°
//   2: degrees and decimal minutes          S33°30'
//   3: degrees, minutes, decimal seconds    E37°37'30"
// and any other format by the letter alone; each text at most 64 characters.
coordText CrdToStr(double lon, double lat, int coordFormat, const BookmarkLookup& bookmarkAt = {});

// The three low bytes of a colour: bits 0-7, 8-15 and 16-23 (red, green and
// blue of a 0x00BBGGRR value).
std::array<quint8, 3> decodecolor(quint32 colour);

}  // namespace corvane
