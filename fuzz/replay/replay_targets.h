#pragma once
// The fuzz targets compiled into the replay program (the list is generated
// from fuzz/*.cpp; each target's entry point is renamed to its own name).
#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane {

struct FuzzTarget {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

std::span<const FuzzTarget> fuzzTargets();

}  // namespace corvane
