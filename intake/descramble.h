#pragma once
// Scrambling of 17-byte device records. Byte 14 of a record selects the key
// and is itself sent in the clear; the other 16 bytes are XORed with the key.
// The operation is its own inverse: descrambling a plain record scrambles it.
#include <array>
#include <cstdint>

namespace corvane {

using DeviceRecordBytes = std::array<std::uint8_t, 17>;

// The 16 key bytes for selector s (the table row with the selector mixed in).
std::array<std::uint8_t, 16> record_key(std::uint8_t selector);

// Returns the record with every byte but byte 14 XORed with its key.
DeviceRecordBytes descramble_record(const DeviceRecordBytes& record);

// In place, on 17 bytes at `record`.
void descramble_record_in_place(std::uint8_t* record);

}  // namespace corvane
