#pragma once
// OziExplorer calibration files (.map, version 2.2): the file this program
// writes beside a glued picture, and the reader that takes the four corners
// and the picture of any such file (the user raster maps start from it).
//
// Written files keep the exact bytes other programs read: cp1251 text, CRLF
// line ends, "." decimals, fixed-width fields. The datum is named "WGS 84".
#include <QByteArray>
#include <QString>

#include <array>

namespace corvane {

// The value that marks a missing coordinate.
inline constexpr double kMapNoValue = 255.0;

// What a .map file gives: four corners in the order of its MMPLL lines 1 to
// 4 (north-west, north-east, south-east, south-west for our own files) and
// the picture's path. Missing values are kMapNoValue.
struct crd_map {
    std::array<double, 4> lon{kMapNoValue, kMapNoValue, kMapNoValue, kMapNoValue};
    std::array<double, 4> lat{kMapNoValue, kMapNoValue, kMapNoValue, kMapNoValue};
    QString path;

    bool cornerSet(int i) const { return lon[i] != kMapNoValue && lat[i] != kMapNoValue; }
    // Corners 1 and 3 and a picture: enough to place the raster.
    bool usable() const { return cornerSet(0) && cornerSet(2) && !path.isEmpty(); }
    // Corners 2 and 4, where missing, made from 1 and 3 (a north-up
    // rectangle), as the reader places a file of two corners.
    crd_map completed() const
    {
        crd_map m = *this;
        if (!m.cornerSet(1)) {
            m.lon[1] = m.lon[2];
            m.lat[1] = m.lat[0];
        }
        if (!m.cornerSet(3)) {
            m.lon[3] = m.lon[0];
            m.lat[3] = m.lat[2];
        }
        return m;
    }
};

// A glued picture to be described.
struct MapFileCorners {
    QString imageName;  // the picture's file name, without folder
    int width = 0;      // W, H: the picture's size in pixels
    int height = 0;
    double lon1 = 0, lat1 = 0;  // the top-left pixel's outer corner
    double lon2 = 0, lat2 = 0;  // the point W pixels right and H down from it
    double lonLast = 0, latLast = 0;  // pixel (W - 1, H - 1), for Point02
};

// The 56 lines of the file, each ending in CRLF, in cp1251.
QByteArray mapFileBytes(const MapFileCorners& c);
// Writes them through a save file (write, then rename). False with `error`
// set when the file could not be written.
bool writeMapFile(const QString& path, const MapFileCorners& c, QString* error = nullptr);

// One point field pair of a "Point" line: degrees right-aligned to 3 and
// minutes to 7 (3 decimals), minutes that round to 60 carried into degrees.
QString mapDegrees(double v);
QString mapMinutes(double v);

// Metres per pixel across the top edge: the straight distance on the WGS 84
// ellipsoid between (lat1, lon1) and (lat1, lon2), divided by the width.
double mapMetresPerPixel(double lon1, double lat1, double lon2, int width);

// The text of a .map file as read, before the picture is looked for.
struct MapFileText {
    bool header = false;  // the first line begins "OziExplorer Map Data File"
    QString imageLine;    // line 3 as written (maybe a Windows path)
    crd_map corners;      // corners as the MMPLL lines give them (path empty)
};
MapFileText parseMapFileText(const QByteArray& bytes);

// Splits the value part of an MMPLL line ("MMPLL,1,  lon,  lat"): drops the
// first 8 characters, splits at the first ",". False when either part does
// not convert.
bool pars(const QString& line, double& lon, double& lat);

// The file name of a path written on any system ("C:\maps\a.jpg" -> "a.jpg").
QString mapImageFileName(const QString& imagePath);

// Reads a .map file. A missing or unparsable file, a picture found neither
// at its written path nor beside the .map, or corners 1 or 3 missing give
// the empty result (every value kMapNoValue, no path). Corners 2 and 4 that
// are missing are made from 1 and 3.
crd_map get_from_map_file(const QString& path);

}  // namespace corvane
