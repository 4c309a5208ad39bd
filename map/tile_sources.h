#pragma once
// The catalogue of tile sources: 16 base maps (exactly one is selected, by
// Settings::baseMapType) and 18 overlays (each switched by its own setting).
// For every source: the code that names its cache folder, the extension of
// its files, how its tiles are named, which Mercator grid it follows, the
// settings field with its URL template and the rule that builds a tile's URL.
#include <QString>
#include <QStringList>
#include <QAnyStringView>

#include <vector>

#include "shell/settings.h"

namespace corvane {

enum class TileNaming : quint8 {
    QuadTree,  // GetBlockName
    XY,        // GetBlockNameYandex
};

class TileUrlBuilder;

// The URL rule of a source: the URL of tile (x, y) at zoom z from the
// source's template, built with the program's builder (its server number
// and random draws). Null for "us", whose tiles are made locally only.
using TileUrlRule = QString (*)(TileUrlBuilder& urls, const QString& tmpl, int x, int y, int z);

struct TileSource {
    const char* code;       // cache folder, e.g. "kh"
    const char* extension;  // "jpg", "png", "gif" or "xml"
    TileNaming naming;
    quint8 kind;              // kSphericalMercator or kEllipsoidalMercator
    int baseMapType;          // the base map's number (tag); 0 for overlays
    const char* control;      // the switch that shows it, e.g. "chYandex1"
    QString Settings::*url;   // its URL template; nullptr for "us"
    bool Settings::*layerOn;  // the overlay's on/off setting; nullptr for base maps
    TileUrlRule rule;
    int restr;              // named text of the layer's name, 0 for a fixed text
    const char* layerName;  // the layer's name in the overwrite question

    QString codeText() const { return QString::fromLatin1(code); }
    QString extensionText() const { return QString::fromLatin1(extension); }
    QString name() const { return QString::fromUtf8(layerName); }
    bool isBaseMap() const { return baseMapType != 0; }
};

// The 16 base maps in the order of their numbers (1, 6, 7, ..., 20).
const std::vector<TileSource>& baseMapSources();
// The 18 overlays.
const std::vector<TileSource>& overlaySources();

// The source of a cache code, nullptr for an unknown code.
const TileSource* tileSourceByCode(QAnyStringView code);
// The base map of a number, nullptr when the number names none.
const TileSource* baseMapByType(int baseMapType);

// Whether a source is shown: a base map when it is the selected one, an
// overlay when its setting is on.
bool tileLayerOn(const TileSource& source, const Settings& settings);

// The tile's file name without extension (quadtree key or x/y name).
QString tileName(const TileSource& source, int x, int y, int z);

// The photo overlay keeps its photo points beside each picture under this
// extension; their layer name in the overwrite question is a fixed text.
inline constexpr char kPhotoPointsExtension[] = "xml";
QString photoPointsLayerName();

// The 34 cache folder codes in the order the cache tree is laid out.
const QStringList& cacheFolderCodes();

}  // namespace corvane
