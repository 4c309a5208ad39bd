#pragma once
// Number texts and the rounding rules the program's data formats depend on.
// Every text written into a file, a grid, an SQL statement or a wire packet
// goes through these helpers, never through the system locale: the decimal
// separator is always ".".
#include <QString>
#include <QtGlobal>

namespace corvane {

// General number text: x rounded to 15 significant digits (halves away from
// zero), "." as the decimal separator, no trailing zeros and no point without
// a digit after it (2.5, 2, -0.125). A non-zero magnitude below 0.00001 or of
// 10^15 and more is written in exponent form: 1E-6, 1.5E-6, 1E15, -2.5E20.
// NaN and infinities read NAN, INF, -INF.
QString NumText(double x);
// The same text made the long way, from the 18 leading digits of x rounded
// to 15: what NumText must agree with on every value.
QString NumTextBy18Digits(double x);

// Fixed-point text with exactly `decimals` digits after the point (0..18).
// The value is rounded once, halves away from zero, at the decimals or at
// 15 significant digits, whichever comes first: FixedText(0.125, 2) is
// "0.13", FixedText(-0.5, 0) is "-1" (unlike Round, which goes to the even
// neighbour); 2.675 is stored a hair below itself and gives "2.67". A value
// that rounds to zero carries no minus sign. Magnitudes of 10^15 and more
// are written as NumText does.
QString FixedText(double x, int decimals);

// A truth value as the data files write it: "True" or "False".
QString BoolText(bool b);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// NaN gives 0; values beyond the 64-bit range are clamped.
qint64 Round(double x);
// Drops the fraction toward zero; the result stays a real number.
double Int(double x);
// The integer toward zero. NaN gives 0; values beyond the range are clamped.
qint64 Trunc(double x);

// Cuts x (not rounds it) toward zero to 6 decimals: okr(-2.71828182) is
// -2.718281. The cut is taken on the decimal value x stands for, so a
// double that lies a hair below a decimal step because of its binary form
// keeps that step: okr(0.000001) is 0.000001, okr(55.1) is 55.1.
double okr(double x);
// The same cut to n decimals: okr2(2, 2.999) is 2.99, okr2(2, 0.29) is 0.29.
double okr2(int n, double x);

// NumText(x) in plain decimal notation (never the exponent form), with zeros
// appended until at least 9 digits follow the point: fillsp(1.5) is
// "1.500000000", fillsp(2) is "2.000000000", fillsp(0.0000015) is
// "0.000001500"; a longer fraction is kept.
QString fillsp(double x);

// Reads a number written with "." as the decimal separator: optional blanks,
// an optional sign, digits with an optional point, an optional exponent
// (E or e, optional sign, digits), optional blanks. Anything else (a comma,
// a thousands separator, an empty text, INF, NAN) does not parse: *ok is set
// to false and 0 is returned.
double parseDouble(const QString& text, bool* ok = nullptr);
// parseDouble, or def when the text does not parse.
double StrToFloatDef(const QString& text, double def);

// Reads a decimal integer: optional blanks, an optional sign, digits,
// optional blanks. A text out of the 64-bit range does not parse.
qint64 parseInt(const QString& text, bool* ok = nullptr);
// parseInt limited to the 32-bit range, or def when it does not parse.
int StrToIntDef(const QString& text, int def);
// parseInt, or def when it does not parse.
qint64 StrToInt64Def(const QString& text, qint64 def);

}  // namespace corvane
