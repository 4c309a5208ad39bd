/*
 * Derives a 16-byte key from a table row and the selector, and XORs it over a record.
 */
#include "intake/descramble.h"

#include <bit>

#include "intake/record_key_table.h"

namespace corvane {

std::array<std::uint8_t, 16> record_key(std::uint8_t selector)
{
    std::array<std::uint8_t, 16> key;
    const std::size_t row = std::size_t(selector) * kRecordKeyRowStep;
    for (int i = 0; i < 16; ++i)
        key[i] = kRecordKeyTable[row + i];
    // Selector 0x01 rotates to 0x08, whose single set bit is an odd count, so m becomes 0x09.
    std::uint8_t m = std::rotl(selector, 3);
    if (std::popcount(m) % 2 != 0)
        m = std::uint8_t(m + 1);
    for (int i = 0; i < 16; ++i)
        key[i] = std::uint8_t(key[i] + (i % 2 == 0 ? selector : m));
    return key;
}

void descramble_record_in_place(std::uint8_t* record)
{
    const auto key = record_key(record[14]);
    for (int i = 0; i < 16; ++i) {
        // Steps over the selector, which must stay intact for a second pass to find the same key.
        const int at = i <= 13 ? i : i + 1;
        record[at] ^= key[i];
    }
}

DeviceRecordBytes descramble_record(const DeviceRecordBytes& record)
{
    DeviceRecordBytes out = record;
    descramble_record_in_place(out.data());
    return out;
}

}  // namespace corvane
