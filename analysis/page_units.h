#pragma once
// The unit of the printed pages: PDF points (1/72 inch) per millimetre.
namespace corvane {

inline constexpr double kPointsPerMm = 72.0 / 25.4;

}  // namespace corvane
