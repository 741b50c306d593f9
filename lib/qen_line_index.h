// Lines and columns of offsets in one text, each in O(log block_size): the
// index holds where every line starts and, every block_size bytes, which line
// holds the block's first byte and how many characters (bytes that are no
// UTF-8 continuation byte) come before it. A line is searched for among the
// line starts of one block only, and a column is a count over at most a block
// or a difference of two counts, each finished over less than a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "qen/report.h"

namespace qen::detail {

class line_index {
public:
    explicit line_index(std::string_view text);
    // As position_in(text, offset): an offset past the end counts as the end.
    text_position position(std::size_t offset) const;

private:
    static constexpr std::size_t block_size = 256;
    std::size_t characters_before(std::size_t offset) const;

    std::string_view text_;
    std::vector<std::uint32_t> line_starts_;        // offsets, ascending; the first is 0
    std::vector<std::uint32_t> characters_before_;  // per block, the characters before its first byte
    std::vector<std::uint32_t> line_of_block_;      // per block, the index of the line holding its first byte
};

}  // namespace qen::detail
