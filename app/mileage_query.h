#pragma once
// The odometer calculation of one object as the running program does it:
// its data source, the time-zone offset, and the filter of the object's
// preset with the object's speedometer scale.
#include "analysis/mileage.h"

namespace corvane {

class App;

MileageQuery mileageQueryFor(const App& app, const obj& o);

}  // namespace corvane
