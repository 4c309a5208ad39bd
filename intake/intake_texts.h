#pragma once
// The named texts of the intake paths ("restr" and a number). They are the
// built-in Russian texts until the language manager takes over the lookup.
#include <QString>

namespace corvane {

// The text of restr<n>; an empty text for a number the intake does not use.
QString intake_restr(int n);

}  // namespace corvane
