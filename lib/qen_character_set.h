// Characters of version 2 definition texts: the escapes of literals and sets,
// the reading of a set's body into ranges of code points, the set's
// canonical written form, and the matching of one UTF-8 character.
//
// A character is a byte below 0x80 or a well-formed UTF-8 sequence. A byte
// that starts no well-formed sequence counts as a character of its own, with
// a code point beyond Unicode (raw_byte_base + the byte), so that only a set
// that names it as \xHH, or the any-character element, matches it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qen::detail {

inline constexpr std::uint32_t raw_byte_base = 0x110000;

// An ASCII letter in lower case, any other byte as it is: what a caseless
// string compares.
inline char ascii_lower(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

struct character_range {
    std::uint32_t first;
    std::uint32_t last;
};

class character_set {
public:
    bool negated = false;
    std::vector<character_range> ranges;  // sorted, not overlapping, not adjacent

    void add(std::uint32_t first, std::uint32_t last);
    bool names(std::uint32_t code) const;  // whether a range holds it (the '^' aside)
    bool contains(std::uint32_t code) const;
    bool is_empty() const;        // matches no character at all
    bool is_full() const;         // matches every character
    std::string written() const;  // the body between the brackets, every special character escaped
    void make_table();            // fills ascii from the ranges
    // The bytes a match can begin with, zero aside; false when the set holds
    // the zero byte (a byte set cannot say that).
    bool first_bytes(bool (&can_begin)[256]) const;
    bool ascii[128] = {};  // contains() of the code points below 0x80
};

// The code point of the character at `cursor` (before `end`) and its length.
std::uint32_t decode_character(const char* cursor, const char* end, std::size_t& length);
// The bytes of a code point in UTF-8 (a raw byte: that byte alone).
void append_utf8(std::string& out, std::uint32_t code);

// What went wrong reading an escape or a set; a fault points at `at`.
struct character_fault {
    const char* at = nullptr;
    std::string message;
};

// The escape after a backslash (the cursor is on the byte after it), moved
// past. In a set, \] \- \^ are escapes too. \xHH from 0x80 names the raw
// byte (raw_byte_base + HH), which append_utf8 writes as that byte. False
// with a fault for anything else.
bool read_escape(const char*& cursor, bool in_set, std::uint32_t& code, character_fault& fault);

// The body of a set from just after its '[' to just past its ']'.
bool read_set_body(const char*& cursor, character_set& set, character_fault& fault);

// Length of the match at `cursor`, 0 for none.
std::size_t match_set(const character_set& set, const char* cursor, const char* end);
inline std::size_t match_any(const char* cursor, const char* end) {
    if (cursor >= end) return 0;
    if (static_cast<unsigned char>(*cursor) < 0x80) return 1;
    std::size_t length = 0;
    decode_character(cursor, end, length);
    return length;
}

}  // namespace qen::detail
