// The line index: one pass over the text at construction, a binary search
// over the line starts per position.
#include "qen_line_index.h"

#include <algorithm>
#include <cstring>

namespace qen::detail {

namespace {

bool is_character_start(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The characters among text[from, to): the bytes less the UTF-8 continuation
// bytes (10xxxxxx), found eight at a time by their top two bits.
std::size_t count_characters(std::string_view text, std::size_t from, std::size_t to) {
    constexpr std::uint64_t top_bits = 0x8080808080808080u;
    std::size_t continuations = 0;
    std::size_t at = from;
    for (; at + 8 <= to; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        // One bit per continuation byte, at the bottom of its byte; the
        // multiplication adds the eight bytes into the top one (no popcount
        // instruction is assumed of the target).
        const std::uint64_t ones = (word & ~(word << 1) & top_bits) >> 7;
        continuations += static_cast<std::size_t>((ones * 0x0101010101010101u) >> 56);
    }
    for (; at < to; ++at) continuations += is_character_start(text[at]) ? 0 : 1;
    return (to - from) - continuations;
}

}  // namespace

line_index::line_index(std::string_view text) : text_(text) {
    line_starts_.push_back(0);
    characters_before_.reserve(text.size() / block_size + 1);
    line_of_block_.reserve(text.size() / block_size + 1);
    std::uint32_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at % block_size == 0) {
            characters_before_.push_back(characters);
            line_of_block_.push_back(static_cast<std::uint32_t>(line_starts_.size() - 1));
        }
        if (text[at] == '\n') line_starts_.push_back(static_cast<std::uint32_t>(at + 1));
        if (is_character_start(text[at])) ++characters;
    }
    // The block that starts at the end of the text, so that every offset up
    // to the end has its block.
    if (text.size() % block_size == 0) {
        characters_before_.push_back(characters);
        line_of_block_.push_back(static_cast<std::uint32_t>(line_starts_.size() - 1));
    }
}

std::size_t line_index::characters_before(std::size_t offset) const {
    const std::size_t block = offset / block_size;
    return characters_before_[block] + count_characters(text_, block * block_size, offset);
}

text_position line_index::position(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    // The last line start at or before the offset: among those from the
    // line of the offset's block up to the line of the next block.
    const std::size_t block = offset / block_size;
    const auto first = line_starts_.begin() + line_of_block_[block];
    const auto last =
        block + 1 < line_of_block_.size() ? line_starts_.begin() + line_of_block_[block + 1] + 1 : line_starts_.end();
    const auto after = std::upper_bound(first, last, offset);
    const std::size_t line = static_cast<std::size_t>(after - line_starts_.begin());
    const std::size_t line_start = *(after - 1);
    text_position position;
    position.offset = offset;
    position.line = line;
    // Within a block's length of the line start, counting the line's own
    // bytes is cheaper than two counts from block starts.
    const std::size_t characters = offset - line_start <= block_size
                                       ? count_characters(text_, line_start, offset)
                                       : characters_before(offset) - characters_before(line_start);
    position.column = 1 + characters;
    return position;
}

}  // namespace qen::detail
