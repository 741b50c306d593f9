// Packed syntax trees: chunked storage of preorder records, the cut back to a
// mark that undoes a failed attempt, and reading records back. Chunks are
// plain heap arrays; a record may run from one chunk into the next, since
// every read goes through the word index.
#include "qen_machine_tree.h"

#include <algorithm>

namespace qen::detail {

packed_tree::packed_tree(std::shared_ptr<const name_table> names) : names_(std::move(names)) {}

packed_tree::~packed_tree() {
    for (std::uint32_t* chunk : chunks_) delete[] chunk;
}

void packed_tree::release() {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// The writer's pointers into the chunk that holds word size_, or an empty
// range when that chunk is not there yet, so that the next put makes it.
void packed_tree::place_writer() {
    const std::uint64_t chunk = size_ >> chunk_shift;
    if (chunk < chunks_.size()) {
        next_ = chunks_[chunk] + (size_ & (chunk_words - 1));
        limit_ = chunks_[chunk] + chunk_words;
    } else {
        next_ = limit_ = nullptr;
    }
}

void packed_tree::put_across(const std::uint32_t* words, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if ((size_ >> chunk_shift) == chunks_.size()) {
            chunks_.push_back(nullptr);  // the list grows by doubling, before the chunk is made
            try {
                chunks_.back() = new std::uint32_t[chunk_words];
            } catch (...) {
                chunks_.pop_back();
                throw;
            }
        }
        word(size_) = words[i];
        ++size_;
    }
    place_writer();
}

void packed_tree::rollback(const packed_mark& to) {
    size_ = to.words;
    records_ = to.records;
    long_extents_.resize(to.long_extents);
    place_writer();
}

void packed_tree::close_definition(std::uint64_t at) {
    const std::uint64_t extent = size_ - at;
    std::uint32_t& first = word(at);
    first &= ~std::uint32_t{0xFFFF};
    if (extent <= 0xFFFF) {
        first |= static_cast<std::uint32_t>(extent);
    } else {
        long_extents_.emplace_back(at, extent);
    }
}

void packed_tree::freeze() {
    const std::size_t used = static_cast<std::size_t>((size_ + chunk_words - 1) >> chunk_shift);
    for (std::size_t chunk = used; chunk < chunks_.size(); ++chunk) delete[] chunks_[chunk];
    chunks_.resize(std::min(used, chunks_.size()));
    chunks_.shrink_to_fit();
    place_writer();
    std::sort(long_extents_.begin(), long_extents_.end());
}

text_position packed_tree::position(std::size_t offset) const {
    std::call_once(lines_built_, [this] { lines_ = std::make_unique<line_index>(text_); });
    return lines_->position(offset);
}

std::uint64_t packed_tree::long_extent(std::uint64_t index) const {
    auto found = std::lower_bound(long_extents_.begin(), long_extents_.end(), std::make_pair(index, std::uint64_t{0}));
    return found != long_extents_.end() && found->first == index ? found->second : 0;
}

}  // namespace qen::detail
