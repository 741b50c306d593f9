// Byte classes of the "C" locale as one constant table of 256 bit sets, for the
// hot paths of the scanner and the matcher: a lookup instead of a call into <cctype>.
// The library never changes the locale, so the table and the C classification
// functions agree on every byte; the unit tests compare them over all 256 values.
#pragma once

#include <array>
#include <cstdint>

namespace qen::detail {

// Class numbers as grammars name them ("CTYPE_" + word); 0 means no class.
enum character_class : int {
    class_digit = 1,
    class_xdigit = 2,
    class_lower = 3,
    class_upper = 4,
    class_punct = 5,
    class_space = 6,
    class_alpha = 7,
    class_alnum = 8,
    class_utf8 = 9,
};

// The highest class number; every class has its own bit in a byte's set.
inline constexpr int last_class = class_utf8;

// One bit per class number, so a byte's classes fit in 16 bits.
using class_set = std::uint16_t;

constexpr class_set class_bit(int class_number) {
    return static_cast<class_set>(1u << class_number);
}

constexpr bool in_range(int byte, int first, int last) {
    return first <= byte && byte <= last;
}

// The classes of one byte, as the "C" locale classifies it; class 9 holds the
// continuation bytes and the lead bytes of two- to four-byte UTF-8 sequences.
constexpr class_set classes_of_byte(int byte) {
    const bool digit = in_range(byte, '0', '9');
    const bool lower = in_range(byte, 'a', 'z');
    const bool upper = in_range(byte, 'A', 'Z');
    const bool xdigit = digit || in_range(byte, 'a', 'f') || in_range(byte, 'A', 'F');
    const bool punct = in_range(byte, 0x21, 0x2F) || in_range(byte, 0x3A, 0x40) || in_range(byte, 0x5B, 0x60) ||
                       in_range(byte, 0x7B, 0x7E);
    const bool space = byte == ' ' || in_range(byte, 0x09, 0x0D);
    const bool utf8 = in_range(byte, 0x80, 0xF7);
    class_set set = 0;
    if (digit) set |= class_bit(class_digit);
    if (xdigit) set |= class_bit(class_xdigit);
    if (lower) set |= class_bit(class_lower);
    if (upper) set |= class_bit(class_upper);
    if (punct) set |= class_bit(class_punct);
    if (space) set |= class_bit(class_space);
    if (lower || upper) set |= class_bit(class_alpha);
    if (lower || upper || digit) set |= class_bit(class_alnum);
    if (utf8) set |= class_bit(class_utf8);
    return set;
}

inline constexpr std::array<class_set, 256> byte_classes = [] {
    std::array<class_set, 256> table{};
    for (int byte = 0; byte < 256; ++byte) table[byte] = classes_of_byte(byte);
    return table;
}();

// The class number must lie in 1 to last_class.
constexpr bool byte_in_class(unsigned char byte, int class_number) {
    return (byte_classes[byte] & class_bit(class_number)) != 0;
}

// Equivalent to std::isspace in the "C" locale for every byte value.
constexpr bool is_space_byte(unsigned char byte) {
    return byte_in_class(byte, class_space);
}

}  // namespace qen::detail
