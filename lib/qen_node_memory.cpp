// Node blocks: each thread cuts nodes from a block of its own without any
// lock; each block counts its live nodes atomically, so that whichever thread
// destroys the last one returns the block to the system. Nothing here is
// shared between threads but those counts.
#include "qen_node_memory.h"

#include <atomic>
#include <new>

#include "qen/node.h"

#if defined(__SANITIZE_ADDRESS__)
#define QEN_NODE_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_NODE_POISONING 1
#endif
#endif

#ifdef QEN_NODE_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace qen::detail {

namespace {

// A block is aligned to its size, so a node finds its block's header by
// clearing the low bits of its address. 256 KiB holds some 6,500 nodes: a
// block operation is lost in the work of filling it, and a thread that
// parses little keeps little.
constexpr std::size_t block_bytes = std::size_t{1} << 18;
constexpr std::size_t header_bytes = 64;
constexpr std::size_t node_bytes = sizeof(node);
constexpr std::size_t nodes_per_block = (block_bytes - header_bytes) / node_bytes;

// The count starts at the block's capacity plus one for the thread that
// fills it; the thread gives back the unused rest and its own one when it
// moves on, and every destroyed node one more. Zero means nothing uses it.
struct block_header {
    std::atomic<std::int64_t> live;
};
static_assert(sizeof(block_header) <= header_bytes);

std::atomic<std::size_t> block_bytes_in_use{0};

// Freed node memory is poisoned in sanitizer builds, so that a node used
// after it was destroyed is caught although its block lives on.
void poison(void* memory, std::size_t size) {
#ifdef QEN_NODE_POISONING
    ASAN_POISON_MEMORY_REGION(memory, size);
#else
    (void)memory;
    (void)size;
#endif
}

void unpoison(void* memory, std::size_t size) {
#ifdef QEN_NODE_POISONING
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
#else
    (void)memory;
    (void)size;
#endif
}

block_header* block_of(void* memory) {
    return reinterpret_cast<block_header*>(reinterpret_cast<std::uintptr_t>(memory) & ~(block_bytes - 1));
}

void free_block(block_header* block) {
    block->~block_header();
    unpoison(block, block_bytes);
    ::operator delete (static_cast<void*>(block), std::align_val_t{block_bytes});
    block_bytes_in_use.fetch_sub(block_bytes, std::memory_order_relaxed);
}

// Takes `count` from the block's count and frees it when that was the rest.
void drop(block_header* block, std::int64_t count) {
    if (block->live.fetch_sub(count, std::memory_order_acq_rel) == count) free_block(block);
}

// The block this thread cuts nodes from, and where its unused part begins.
class thread_block {
public:
    ~thread_block() { retire(); }

    void* take() {
        if (next_ == end_) renew();
        void* taken = next_;
        next_ += node_bytes;
        unpoison(taken, node_bytes);
        return taken;
    }

private:
    void renew() {
        void* memory = ::operator new (block_bytes, std::align_val_t{block_bytes});
        block_bytes_in_use.fetch_add(block_bytes, std::memory_order_relaxed);
        retire();
        current_ = ::new (memory) block_header{static_cast<std::int64_t>(nodes_per_block) + 1};
        next_ = static_cast<char*>(memory) + header_bytes;
        end_ = next_ + nodes_per_block * node_bytes;
        poison(next_, nodes_per_block * node_bytes);
    }

    void retire() {
        if (current_ == nullptr) return;
        const auto unused = static_cast<std::int64_t>((end_ - next_) / node_bytes);
        drop(current_, unused + 1);
        current_ = nullptr;
        next_ = end_ = nullptr;
    }

    block_header* current_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

thread_local thread_block this_thread_block;
thread_local node_recycling_scope* innermost_scope = nullptr;

// A kept node's first word links it to the next kept one.
void*& link_of(void* memory) {
    return *static_cast<void**>(memory);
}

}  // namespace

void* allocate_node() {
    node_recycling_scope* scope = innermost_scope;
    if (scope == nullptr) return this_thread_block.take();
    void* taken = scope->free_list_;
    if (taken != nullptr) {
        unpoison(taken, node_bytes);
        scope->free_list_ = link_of(taken);
    } else {
        taken = this_thread_block.take();
    }
    ++scope->made_;
    return taken;
}

void release_node(void* memory) noexcept {
    node_recycling_scope* scope = innermost_scope;
    if (scope == nullptr) {
        poison(memory, node_bytes);
        drop(block_of(memory), 1);
        return;
    }
    link_of(memory) = scope->free_list_;
    poison(memory, node_bytes);
    scope->free_list_ = memory;
    ++scope->freed_;
}

node_recycling_scope::node_recycling_scope() : outer_(innermost_scope) {
    innermost_scope = this;
}

node_recycling_scope::~node_recycling_scope() {
    innermost_scope = outer_;
    while (free_list_ != nullptr) {
        void* memory = free_list_;
        unpoison(memory, sizeof(void*));
        free_list_ = link_of(memory);
        poison(memory, node_bytes);
        drop(block_of(memory), 1);
    }
}

std::size_t node_block_bytes() {
    return block_bytes_in_use.load(std::memory_order_relaxed);
}

}  // namespace qen::detail
