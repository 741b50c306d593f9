// The line index: one pass over the text at construction, a binary search
// over the line starts per position.
#include "qen_line_index.h"

#include <algorithm>

namespace qen::detail {

namespace {

bool is_character_start(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

line_index::line_index(std::string_view text) : text_(text) {
    line_starts_.push_back(0);
    characters_before_.reserve(text.size() / block_size + 1);
    std::uint32_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at % block_size == 0) characters_before_.push_back(characters);
        if (text[at] == '\n') line_starts_.push_back(static_cast<std::uint32_t>(at + 1));
        if (is_character_start(text[at])) ++characters;
    }
    // The block that starts at the end of the text, so that every offset up
    // to the end has its block.
    if (text.size() % block_size == 0) characters_before_.push_back(characters);
}

std::size_t line_index::characters_before(std::size_t offset) const {
    const std::size_t block = offset / block_size;
    std::size_t characters = characters_before_[block];
    for (std::size_t at = block * block_size; at < offset; ++at)
        if (is_character_start(text_[at])) ++characters;
    return characters;
}

text_position line_index::position(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    // The last line start at or before the offset.
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(after - line_starts_.begin());
    const std::size_t line_start = *(after - 1);
    text_position position;
    position.offset = offset;
    position.line = line;
    position.column = 1 + characters_before(offset) - characters_before(line_start);
    return position;
}

}  // namespace qen::detail
