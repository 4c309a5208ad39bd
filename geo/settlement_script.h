#pragma once
// The settlements directory that ships with the program: a small script
// of our own (a few regions, a few dozen settlements and their group
// rows) in the SQL table file form, cp1251, one INSERT per line. A new
// database imports it.
#include <QString>

namespace corvane {

// The script's resource path (a file QFile reads).
QString shippedSettlementsScript();

}  // namespace corvane
