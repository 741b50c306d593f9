// Node memory: nodes are cut from aligned blocks that the making thread owns
// while it fills them, and a block goes back to the system when its last node
// is destroyed, on whatever thread. A parse keeps the nodes it frees for its
// own next nodes and hands them back when it ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qen::detail {

// One node's memory, from the recycling scope of this thread if it holds a
// freed node, else from the thread's current block. Throws std::bad_alloc
// when no block can be had.
void* allocate_node();

// Gives a node's memory back: to the recycling scope of this thread while
// one is open, else to its block.
void release_node(void* memory) noexcept;

// While open on a thread, the nodes freed there are kept for the nodes made
// next on it, and counted: a parse opens one so that its failed attempts
// cost no block operations, and so that it can bound the nodes it holds.
// Scopes nest; each hands its kept nodes back to their blocks when it closes.
class node_recycling_scope {
public:
    node_recycling_scope();
    ~node_recycling_scope();
    node_recycling_scope(const node_recycling_scope&) = delete;
    node_recycling_scope& operator=(const node_recycling_scope&) = delete;

    // Nodes made minus nodes freed while this scope was the innermost one.
    std::int64_t live_nodes() const { return made_ - freed_; }

private:
    friend void* allocate_node();
    friend void release_node(void* memory) noexcept;

    void* free_list_ = nullptr;
    std::int64_t made_ = 0;
    std::int64_t freed_ = 0;
    node_recycling_scope* outer_;
};

// Bytes of node blocks that exist in the process now (for tests and
// benchmarks: a destroyed tree must bring it back down).
std::size_t node_block_bytes();

}  // namespace qen::detail
