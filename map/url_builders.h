#pragma once
// Turns a tile address into the URL of that tile, one rule per source, and
// keeps the rotation over the providers' numbered tile servers.
//
// One builder serves the whole program (its server number is shared by
// every source that uses numbered servers); it reads the templates and the
// two mirror switches from the settings at every call.
#include <QString>

#include <functional>

#include "map/tile_sources.h"
#include "shell/settings.h"

namespace corvane {

// A random whole number in 0..bound-1; tests pass a fixed sequence.
using RandomBounded = std::function<int(int bound)>;
RandomBounded systemRandom();

class TileUrlBuilder {
public:
    explicit TileUrlBuilder(const Settings& settings, RandomBounded random = systemRandom());

    // The tile server number to use next, 0..3.
    quint8 mirrorIndex() const { return mirrorIndex_; }
    void setMirrorIndex(quint8 index) { mirrorIndex_ = index % 4; }
    // 0, 1, 2, 3, 0, ...
    void inc_mirror();

    // The template with a server number (first + mirrorIndex, a "0" before
    // it when leadingZero) written before its first "."; unchanged when
    // neither force nor googleMirrors is set, or when it has no ".".
    QString lnk_to_mirror(const QString& tmpl, int first, bool force, bool leadingZero) const;
    // The same, governed by yandexMirrors.
    QString lnk_to_mirror_yandex(const QString& tmpl, int first, bool force,
                                 bool leadingZero) const;

    // The URL of tile (x, y) at zoom z of a source, by the source's own rule
    // from its own template; empty for the user raster overlay and for a Wikipedia
    // template without ".". The Wikipedia and photo rules advance the server
    // number, the Mail and cycle-map rules draw a random server character.
    QString tileUrl(const TileSource& source, int x, int y, int z);
    // The URL of the photo points file of a photo tile.
    QString photoXmlUrl(int x, int y, int z) const;

    // One builder per rule; tmpl is the template.
    QString get_google1_link(const QString& tmpl, int x, int y, int z) const;
    QString get_google2_link(const QString& tmpl, int x, int y, int z) const;
    QString get_wiki_link(const QString& tmpl, int x, int y, int z);
    QString get_photo_link(const QString& tmpl, int x, int y, int z);
    QString get_yandex_link(const QString& tmpl, int x, int y, int z) const;
    QString get_people_link(const QString& tmpl, int x, int y, int z) const;
    QString get_people_vector_link(const QString& tmpl, int x, int y, int z) const;
    QString get_yahoo_link(const QString& tmpl, int x, int y, int z) const;
    QString get_ks_link(const QString& tmpl, int x, int y, int z) const;
    QString get_mail_link(const QString& tmpl, int x, int y, int z) const;
    QString get_mail_link2(const QString& tmpl, int x, int y, int z) const;
    QString get_ve_link(const QString& tmpl, int x, int y, int z) const;
    QString get_mm_link(const QString& tmpl, int x, int y, int z) const;
    QString get_gurtam_link(const QString& tmpl, int x, int y, int z) const;
    QString get_ingit_link(const QString& tmpl, int x, int y, int z) const;
    QString get_relfree_link(const QString& tmpl, int x, int y, int z) const;
    QString get_wiki1_link(const QString& tmpl, int x, int y, int z) const;
    QString get_wiki2_link(const QString& tmpl, int x, int y, int z) const;
    QString get_wiki_vector_link(const QString& tmpl, int x, int y, int z) const;
    QString get_osm_link(const QString& tmpl, int x, int y, int z) const;
    QString get_osm2_link(const QString& tmpl, int x, int y, int z) const;
    QString get_osm3_link(const QString& tmpl, int x, int y, int z) const;
    QString get_eatlas_link(const QString& tmpl, int x, int y, int z) const;
    // Reads teleAtlasUrl itself.
    QString get_tele_link(int x, int y, int z) const;

private:
    const Settings& settings_;
    RandomBounded random_;
    quint8 mirrorIndex_ = 0;
};

// A builder method as the URL rule of a source row.
template <auto Method>
QString urlRule(TileUrlBuilder& urls, const QString& tmpl, int x, int y, int z)
{
    return (urls.*Method)(tmpl, x, y, z);
}

// "Galileo" cut to its first (3x + y) mod 8 letters (empty when negative).
QString galileoPart(int x, int y);

// Bounding box of a tile in degrees, "west,south,east,north", each cut to
// 9 decimals and written with at least 9 (photo points and Wikimapia
// vector tiles). Computed on the spherical grid, which those tiles follow.
QString tileBoundingBox(int x, int y, int z);

// WMS bounding box of a tile in metres of the spherical Mercator plane,
// "minE,minN,maxE,maxN", each cut to 8 decimals.
QString wmsBoundingBox(int x, int y, int z);

// The eAtlas tail of a tile URL: region + "&cx=" + cx + "&cy=" + cy + "&zm=" + zm.
QString eAtlasRegionAndCentre(int x, int y, int z);

}  // namespace corvane
