// Packed syntax trees: chunked storage of preorder records, the cut back to a
// mark that undoes a failed attempt, and reading records back. Chunks are
// heap arrays, kept for reuse by the thread's next parses; a record may run from one chunk into the next, since
// every read goes through the word index.
#include "qen_machine_tree.h"

#include <algorithm>

#include "qen/tree.h"

namespace qen::detail {

namespace {

// The record chunks of destroyed trees, kept for the next parses on the
// thread that destroyed them: a parse in a loop then finds its chunks ready
// instead of taking fresh memory from the system and faulting it in. The
// pool holds at most as many chunks as the largest of the last few trees
// made on its thread, so it is bounded by the size of recent work; a thread
// that only destroys trees keeps nothing.
class chunk_pool {
public:
    chunk_pool() = default;
    chunk_pool(const chunk_pool&) = delete;
    chunk_pool& operator=(const chunk_pool&) = delete;
    ~chunk_pool();

    std::uint32_t* take(std::size_t words) {
        if (free_.empty()) return new std::uint32_t[words];
        std::uint32_t* chunk = free_.back();
        free_.pop_back();
        return chunk;
    }
    // Never allocates: the list's room is made when the bound grows.
    void give(std::uint32_t* chunk) noexcept {
        if (free_.size() < bound_ && free_.size() < free_.capacity()) {
            free_.push_back(chunk);
        } else {
            delete[] chunk;
        }
    }
    void note_tree(std::size_t chunks) {
        recent_[next_recent_] = chunks;
        next_recent_ = (next_recent_ + 1) % recent_count;
        const std::size_t bound = *std::max_element(recent_, recent_ + recent_count);
        if (bound > free_.capacity()) free_.reserve(bound);
        bound_ = bound;
        while (free_.size() > bound_) {
            delete[] free_.back();
            free_.pop_back();
        }
    }
    std::size_t kept() const { return free_.size(); }
    void release() noexcept {
        for (std::uint32_t* chunk : free_) delete[] chunk;
        free_.clear();
    }

private:
    static constexpr std::size_t recent_count = 4;
    std::vector<std::uint32_t*> free_;
    std::size_t recent_[recent_count] = {};
    std::size_t next_recent_ = 0;
    std::size_t bound_ = 0;
};

// Set once this thread's pool is destroyed: trees destroyed later in the
// thread's end free their chunks directly.
thread_local bool pool_closed = false;
thread_local chunk_pool pool;

chunk_pool::~chunk_pool() {
    release();
    pool_closed = true;
}

std::uint32_t* take_chunk(std::size_t words) {
    return pool_closed ? new std::uint32_t[words] : pool.take(words);
}

void give_chunk(std::uint32_t* chunk) noexcept {
    if (pool_closed) {
        delete[] chunk;
    } else {
        pool.give(chunk);
    }
}

}  // namespace

std::size_t kept_chunks() {
    return pool_closed ? 0 : pool.kept();
}

packed_tree::packed_tree(std::shared_ptr<const name_table> names)
    : names_(std::move(names)), own_names_(names_->copies.data()) {}

packed_tree::~packed_tree() {
    for (std::uint32_t* chunk : chunks_) give_chunk(chunk);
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
                chunks_.back() = take_chunk(chunk_words);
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
    for (std::size_t chunk = used; chunk < chunks_.size(); ++chunk) give_chunk(chunks_[chunk]);
    chunks_.resize(std::min(used, chunks_.size()));
    chunks_.shrink_to_fit();
    if (!pool_closed) pool.note_tree(chunks_.size());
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

namespace qen {

void release_tree_memory() {
    if (!detail::pool_closed) detail::pool.release();
}

}  // namespace qen
