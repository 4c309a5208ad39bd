/*
 * Converts a position typed in one of three notations into signed degrees and rewrites the texts
 * of the other two pages. Each fromPage function reads the longitude, then the latitude, and
 * returns early at the first text that is not a number, so the pages change only when both were
 * read. The hemisphere's sign goes into the result alone; the texts are written unsigned.
 */
#include "geo/coord_entry.h"

#include "shell/numtext.h"

#include <cmath>

namespace corvane {

namespace {

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double v = parseDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The value of one row of a page, cut and taken absolute; none at the
// first text that is not a number.
std::optional<double> dms(const QString& deg, const QString& min, const QString& sec)
{
    const auto d = number(deg);
    if (!d)
        return std::nullopt;
    const auto m = number(min);
    if (!m)
        return std::nullopt;
    const auto s = number(sec);
    if (!s)
        return std::nullopt;
    // For 55, 9 and 4.8 the sum is 55 + 0.15 + 0.001333, about 55.151333.
    return std::fabs(okr(*d + *m / 60 + *s / 3600));
}

// No seconds: adding 0 / 3600 leaves the sum as it is.
std::optional<double> dm(const QString& deg, const QString& min)
{
    return dms(deg, min, QStringLiteral("0"));
}

std::optional<double> decimal(const QString& deg)
{
    const auto d = number(deg);
    if (!d)
        return std::nullopt;
    return std::fabs(okr(*d));
}

// The two boxes count in opposite directions, so 0 negates a longitude but leaves a latitude
// positive.
double signedLon(double v, int hemisphere) { return hemisphere == 0 ? -v : v; }  // "W" is 0
double signedLat(double v, int hemisphere) { return hemisphere == 1 ? -v : v; }  // "S" is 1

// Page 2's three texts from decimal degrees.
void toDms(double value, QString& deg, QString& min, QString& sec)
{
    // 59.679017 splits into 59 and 0.679017; times 60 that is about 40.741, so 40 minutes, and the
    // remaining 0.741 times 60 gives about 44.46 seconds.
    const double fraction = value - Int(value);
    deg = NumText(std::fabs(Int(value)));
    min = NumText(std::fabs(Int(fraction * 60)));
    sec = NumText(std::fabs((fraction * 60 - Int(fraction * 60)) * 60));
}

// Page 1's two texts from decimal degrees.
void toDm(double value, QString& deg, QString& min)
{
    const double fraction = value - Int(value);
    deg = NumText(std::fabs(Int(value)));
    min = NumText(std::fabs(fraction * 60));
}

}  // namespace

CoordEntryResult fromPage1(CoordPages& p)
{
    CoordEntryResult r;
    const auto lon = dm(p.edLon11, p.edLon12);
    if (!lon)
        return r;
    r.lon = signedLon(*lon, p.cbLon1);
    const auto lat = dm(p.edLat11, p.edLat12);
    if (!lat)
        return r;
    r.lat = signedLat(*lat, p.cbLat1);
    p.edLon3 = NumText(*lon);
    p.edLat3 = NumText(*lat);
    // The d-m-s page from page 1's own numbers.
    auto rewrite = [](const QString& degText, const QString& minText, QString& deg, QString& min, QString& sec) {
        // Both texts already passed dm(), so they parse here without a check.
        const double d = parseDouble(degText);
        const double m = parseDouble(minText);
        deg = NumText(std::fabs(okr(d)));
        min = NumText(std::fabs(Int(m)));
        // Minutes of 40.741 become 40 and 0.741 * 60 = 44.46 seconds. Working from the typed
        // minutes keeps the cut of the decimal degrees out of page 2.
        sec = NumText(okr(std::fabs((m - Int(m)) * 60)));
    };
    rewrite(p.edLon11, p.edLon12, p.edLon21, p.edLon22, p.edLon23);
    rewrite(p.edLat11, p.edLat12, p.edLat21, p.edLat22, p.edLat23);
    return r;
}

CoordEntryResult fromPage2(CoordPages& p)
{
    CoordEntryResult r;
    const auto lon = dms(p.edLon21, p.edLon22, p.edLon23);
    if (!lon)
        return r;
    r.lon = signedLon(*lon, p.cbLon2);
    const auto lat = dms(p.edLat21, p.edLat22, p.edLat23);
    if (!lat)
        return r;
    r.lat = signedLat(*lat, p.cbLat2);
    p.edLon3 = NumText(*lon);
    p.edLat3 = NumText(*lat);
    auto rewrite = [](const QString& degText, const QString& minText, const QString& secText, QString& deg,
                      QString& min) {
        deg = NumText(okr(std::fabs(parseDouble(degText))));
        // The reverse of page 1's step: 40 minutes and 44.46 seconds give 40 + 0.741 = 40.741.
        min = NumText(okr(std::fabs(parseDouble(minText) + parseDouble(secText) / 60)));
    };
    rewrite(p.edLon21, p.edLon22, p.edLon23, p.edLon11, p.edLon12);
    rewrite(p.edLat21, p.edLat22, p.edLat23, p.edLat11, p.edLat12);
    return r;
}

CoordEntryResult fromPage3(CoordPages& p)
{
    CoordEntryResult r;
    const auto lon = decimal(p.edLon3);
    if (!lon)
        return r;
    r.lon = signedLon(*lon, p.cbLon3);
    const auto lat = decimal(p.edLat3);
    if (!lat)
        return r;
    r.lat = signedLat(*lat, p.cbLat3);
    // Page 3 has no minutes of its own, so both other pages come from the unsigned degrees as
    // already cut by decimal().
    toDms(*lon, p.edLon21, p.edLon22, p.edLon23);
    toDms(*lat, p.edLat21, p.edLat22, p.edLat23);
    toDm(*lon, p.edLon11, p.edLon12);
    toDm(*lat, p.edLat11, p.edLat12);
    return r;
}

}  // namespace corvane
