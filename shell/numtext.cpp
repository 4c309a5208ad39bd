#include "shell/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace corvane {
namespace {

// A decimal value d1.d2d3... x 10^exponent; no digits means zero.
struct Decimal {
    bool negative = false;
    std::string digits;  // significant digits, no trailing zeros
    int exponent = 0;
};

void stripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) {
        d.negative = false;
        d.exponent = 0;
    }
}

// The 18 leading digits of |x|. Number texts were made from these digits
// (the precision of the 80-bit conversion) and then rounded once more.
Decimal leadingDigits(double x)
{
    Decimal d;
    if (x == 0 || !std::isfinite(x))
        return d;
    d.negative = x < 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(x));
    // "D.DDDDDDDDDDDDDDDDDe+XX"
    d.digits.push_back(buf[0]);
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9')
        d.digits.push_back(*p++);
    if (*p == 'e')
        d.exponent = std::atoi(p + 1);
    stripTrailingZeros(d);
    return d;
}

// Keeps `keep` significant digits, rounding halves away from zero.
void roundToDigits(Decimal& d, int keep)
{
    if (static_cast<int>(d.digits.size()) <= keep)
        return;
    if (keep < 0) {
        d.digits.clear();
        stripTrailingZeros(d);
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[i];
        }
    }
    stripTrailingZeros(d);
}

// Plain notation with at least minDecimals digits after the point.
std::string plainText(const Decimal& d, int minDecimals)
{
    std::string intPart;
    std::string frac;
    const int n = static_cast<int>(d.digits.size());
    if (n == 0) {
        intPart = "0";
    } else if (d.exponent >= 0) {
        const int intLen = d.exponent + 1;
        intPart = d.digits.substr(0, std::min(n, intLen));
        intPart.append(std::max(0, intLen - n), '0');
        if (n > intLen)
            frac = d.digits.substr(intLen);
    } else {
        intPart = "0";
        frac.assign(-d.exponent - 1, '0');
        frac += d.digits;
    }
    if (static_cast<int>(frac.size()) < minDecimals)
        frac.append(minDecimals - frac.size(), '0');
    std::string out = d.negative ? "-" : "";
    out += intPart;
    if (!frac.empty())
        out += "." + frac;
    return out;
}

std::string exponentText(const Decimal& d)
{
    std::string out = d.negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1)
        out += "." + d.digits.substr(1);
    out += "E";
    if (d.exponent < 0)
        out += "-";
    out += std::to_string(std::abs(d.exponent));
    return out;
}

QString nonFiniteText(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

Decimal generalDigitsBy18(double x)
{
    Decimal d = leadingDigits(x);
    roundToDigits(d, 15);
    return d;
}

// The shortest digits that read back as x, when there are at most 15 of
// them: they are then the 15-digit rounding of x. x lies within half a
// unit of its last binary place (1.2e-16 relative) of those digits, the
// 18 leading digits within 0.05e-16 more, and the 15-digit steps are more
// than 1e-15 relative apart, so rounding the 18 digits to 15 lands on the
// same digits. None when more digits are needed, or x is 0, not finite or
// below the normal range.
bool shortestDigits(double x, Decimal& d)
{
    // Below the normal range the binary steps are coarser than that.
    if (!std::isfinite(x) || std::fabs(x) < std::numeric_limits<double>::min())
        return false;
    char buf[40];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    if (r.ec != std::errc())
        return false;
    // "D.DDDe+XX" or "De+XX"
    char digits[24];
    int n = 0;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        if (n == 15)
            return false;
        digits[n++] = *p;
    }
    if (p == r.ptr)
        return false;
    int exponent = 0;
    if (std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exponent).ec != std::errc())
        return false;
    while (n > 0 && digits[n - 1] == '0')
        --n;
    if (n == 0)
        return false;
    d.negative = x < 0;
    d.digits.assign(digits, size_t(n));
    d.exponent = exponent;
    return true;
}

}  // namespace

QString NumTextBy18Digits(double x)
{
    if (!std::isfinite(x))
        return nonFiniteText(x);
    const Decimal d = generalDigitsBy18(x);
    if (d.digits.empty())
        return QStringLiteral("0");
    if (d.exponent >= 15 || d.exponent < -5)
        return QString::fromLatin1(exponentText(d));
    return QString::fromLatin1(plainText(d, 0));
}

namespace {

// The digits of x rounded to 15 significant digits; the short way when the
// value needs no more than 15 digits (the usual case: cut values, readings).
Decimal generalDigits(double x)
{
    Decimal d;
    if (shortestDigits(x, d))
        return d;
    return generalDigitsBy18(x);
}

qint64 clampToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

// Cuts x toward zero to n decimals. The product x * 10^n is taken in
// extended precision; when it lies within the binary representation error
// of a whole number (1e-15 relative, ten times the error of a double) it is
// that whole number, so 0.29 cut to 2 decimals stays 0.29 although the
// double nearest to 0.29 is 0.28999999999999998.
double cutToDecimals(double x, int n)
{
    if (!std::isfinite(x))
        return x;
    n = std::clamp(n, 0, 255);
    // The powers up to 10^18 are exact in extended precision: a table spares
    // the power function on the usual decimals.
    static constexpr long double kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                              1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                              1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
    const long double b = n < int(std::size(kPowers)) ? kPowers[n] : std::nearbyint(std::pow(10.0L, n));
    long double p = static_cast<long double>(x) * b;
    if (std::fabs(p) >= 9007199254740992.0L)  // 2^53: nothing below the cut
        return x;
    // rint rounds as nearbyint does (to nearest, halves to even) without
    // saving and restoring the floating-point environment.
    const long double whole = std::rint(p);
    if (std::fabs(p - whole) <= std::fabs(p) * 1e-15L)
        p = whole;
    return static_cast<double>(std::trunc(p)) / static_cast<double>(b);
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

QString NumText(double x)
{
    if (!std::isfinite(x))
        return nonFiniteText(x);
    const Decimal d = generalDigits(x);
    if (d.digits.empty())
        return QStringLiteral("0");
    if (d.exponent >= 15 || d.exponent < -5)
        return QString::fromLatin1(exponentText(d));
    return QString::fromLatin1(plainText(d, 0));
}

QString FixedText(double x, int decimals)
{
    if (!std::isfinite(x))
        return nonFiniteText(x);
    decimals = std::clamp(decimals, 0, 18);
    Decimal d = leadingDigits(x);
    if (!d.digits.empty() && d.exponent >= 15)
        return NumText(x);
    roundToDigits(d, std::min(15, d.exponent + 1 + decimals));
    return QString::fromLatin1(plainText(d, decimals));
}

qint64 Round(double x) { return clampToInt64(std::nearbyint(x)); }

double Int(double x) { return std::trunc(x); }

qint64 Trunc(double x) { return clampToInt64(std::trunc(x)); }

double okr(double x) { return cutToDecimals(x, 6); }

double okr2(int n, double x) { return cutToDecimals(x, n); }

QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

QString fillsp(double x)
{
    if (!std::isfinite(x))
        return nonFiniteText(x);
    std::string s = plainText(generalDigits(x), 0);
    const auto point = s.find('.');
    if (point == std::string::npos)
        s += ".000000000";
    else if (s.size() - point - 1 < 9)
        s.append(9 - (s.size() - point - 1), '0');
    return QString::fromLatin1(s);
}

double parseDouble(const QString& text, bool* ok)
{
    if (ok)
        *ok = false;
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    const qsizetype numberStart = i;
    qsizetype mantissaDigits = 0;
    while (i < n && isDigit(t[i]))
        ++i, ++mantissaDigits;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && isDigit(t[i]))
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isDigit(t[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return 0;
    }
    if (i != n)
        return 0;
    // from_chars is locale independent; it takes no leading '+'.
    const std::string s = t.mid(numberStart).toStdString();
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return 0;
    if (ok)
        *ok = true;
    return negative ? -value : value;
}

double StrToFloatDef(const QString& text, double def)
{
    bool ok = false;
    const double v = parseDouble(text, &ok);
    return ok ? v : def;
}

qint64 parseInt(const QString& text, bool* ok)
{
    if (ok)
        *ok = false;
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    if (i == t.size())
        return 0;
    for (qsizetype j = i; j < t.size(); ++j)
        if (!isDigit(t[j]))
            return 0;
    // Read with the sign so that the most negative value parses too.
    const std::string s = (negative ? "-" : "") + t.mid(i).toStdString();
    qint64 value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return 0;
    if (ok)
        *ok = true;
    return value;
}

int StrToIntDef(const QString& text, int def)
{
    bool ok = false;
    const qint64 v = parseInt(text, &ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(v);
}

qint64 StrToInt64Def(const QString& text, qint64 def)
{
    bool ok = false;
    const qint64 v = parseInt(text, &ok);
    return ok ? v : def;
}

}  // namespace corvane
