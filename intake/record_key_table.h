#pragma once
// The 2056-byte key table of the device record scrambling (our own constant).
#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane {

inline constexpr std::size_t kRecordKeyTableSize = 2056;
inline constexpr std::size_t kRecordKeyRowStep = 8;  // row s starts at 8 * s

extern const std::array<std::uint8_t, kRecordKeyTableSize> kRecordKeyTable;

}  // namespace corvane
