#pragma once
// Bit helpers used by every device-record decoder. Bit 0 is the least
// significant bit; a bit number of 8 or more names no bit of a byte.
#include <cstdint>

namespace corvane {

inline bool bit_test(std::uint8_t value, std::uint8_t bit)
{
    return bit < 8 && ((value >> bit) & 1u) != 0;
}

inline std::uint8_t bit_set(std::uint8_t value, std::uint8_t bit)
{
    return bit < 8 ? std::uint8_t(value | (1u << bit)) : value;
}

inline std::uint8_t bit_clear(std::uint8_t value, std::uint8_t bit)
{
    return bit < 8 ? std::uint8_t(value & ~(1u << bit)) : value;
}

}  // namespace corvane
