// Strict UTF-8 reading for what the qen command shows of arbitrary bytes: a
// sequence counts as valid only in its shortest form, outside the surrogates
// and up to U+10FFFF, so anything else can be shown byte by byte instead.
#pragma once

#include <cstddef>
#include <string_view>

namespace qen_command {

struct utf8_character {
    std::size_t length = 0;  // bytes of the sequence; 0 when the bytes there are no valid sequence
    char32_t code = 0;
};

// The character that starts at `at` (which must be inside the text).
utf8_character read_utf8(std::string_view text, std::size_t at);

}  // namespace qen_command
