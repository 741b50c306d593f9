// Lines and columns of offsets in one text, each in O(log lines): the index
// holds where every line starts and, every block_size bytes, how many
// characters (bytes that are no UTF-8 continuation byte) come before, so a
// column is a difference of two such counts, each finished over less than a
// block.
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
};

}  // namespace qen::detail
