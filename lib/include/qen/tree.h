// Parsed trees as immutable values: a qen::tree holds the packed records of
// one parse and its own copy of the names they use; node_ref and tree_cursor
// read them in place. Reading allocates nothing and changes nothing, so any
// number of threads may read one tree at once, and a tree stays readable
// after the book that made it is changed or destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "qen/export.h"
#include "qen/report.h"
#include "qen/text.h"

namespace qen {

namespace detail {
class packed_tree;
struct tree_access;
}  // namespace detail

class node_ref;

// The children of a node for a range-for, all of them or only those of one
// name: `for (qen::node_ref child : n.children())`.
class QEN_API node_ref_range {
public:
    class iterator;
    iterator begin() const;
    inline iterator end() const;
    inline bool empty() const;

private:
    friend class node_ref;
    node_ref_range(const detail::packed_tree* tree, std::uint64_t first, std::uint64_t limit, std::string_view name,
                   bool named)
        : tree_(tree), first_(first), limit_(limit), name_(name), named_(named) {}

    const detail::packed_tree* tree_;
    std::uint64_t first_;  // the first child's record
    std::uint64_t limit_;  // past the parent's last record
    std::string_view name_;
    bool named_;
};

// One node of a qen::tree: the tree and a record's place in it, with the
// record's fields read once. A small value, copied freely; valid while its
// tree lives. A default-made node_ref is null (false), as are the answers
// that find nothing (first_child of a leaf, next_sibling of a last child).
class QEN_API node_ref {
public:
    node_ref() = default;
    explicit operator bool() const { return tree_ != nullptr; }

    // The name of the definition that matched, or the kind of leaf:
    // "<CHARACTER>" for a matched byte, "<STRING>" for a matched string, ""
    // for the root.
    std::string_view name() const { return name_; }
    bool is_leaf() const { return leaf_; }
    char byte() const { return byte_; }  // a leaf's first byte; 0 for a definition
    // The span of text covered, as byte offsets (see node::span_begin).
    std::size_t begin() const { return begin_; }
    std::size_t end() const { return end_; }
    std::string_view text() const;  // the covered bytes, a view into the parsed text

    bool has_children() const { return after_ > index_ + header_; }
    bool has_next_sibling() const { return after_ < limit_; }
    node_ref first_child() const;
    node_ref next_sibling() const;
    node_ref find_child(std::string_view child_name) const;  // the first child of that name, or null
    node_ref_range children() const { return {tree_, index_ + header_, after_, {}, false}; }
    node_ref_range children(std::string_view child_name) const {
        return {tree_, index_ + header_, after_, child_name, true};
    }
    std::size_t child_count() const;

    // The same node of the same tree.
    bool operator==(const node_ref& other) const { return tree_ == other.tree_ && index_ == other.index_; }
    bool operator!=(const node_ref& other) const { return !(*this == other); }

private:
    friend class node_ref_range;
    friend class tree_cursor;
    friend class tree;
    friend struct detail::tree_access;
    // The record at `index`, whose siblings end before `limit`.
    // Kept inside the library: its signature names an internal type.
    QEN_NO_EXPORT static node_ref at(const detail::packed_tree* tree, std::uint64_t index, std::uint64_t limit);
    // Reads the record at `index` into this node_ref. Walks move a node_ref in
    // place rather than assign a fresh one: a copy read back right after its
    // fields were stored one by one stalls the processor on every step.
    QEN_NO_EXPORT void load(const detail::packed_tree* tree, std::uint64_t index, std::uint64_t limit);
    // Becomes the next sibling, or null after the last one.
    void step_to_next_sibling();

    const detail::packed_tree* tree_ = nullptr;
    std::uint64_t index_ = 0;  // the record's first word
    std::uint64_t after_ = 0;  // past the record and its subtree
    std::uint64_t limit_ = 0;  // past the parent's subtree: where the siblings end
    std::string_view name_;
    std::uint32_t begin_ = 0;
    std::uint32_t end_ = 0;
    std::uint32_t header_ = 0;  // words of the record itself
    char byte_ = 0;
    bool leaf_ = false;
};

class node_ref_range::iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = node_ref;
    using difference_type = std::ptrdiff_t;
    using pointer = const node_ref*;
    using reference = const node_ref&;

    iterator() = default;
    const node_ref& operator*() const { return current_; }
    const node_ref* operator->() const { return &current_; }
    iterator& operator++() {
        current_.step_to_next_sibling();
        skip_other_names();
        return *this;
    }
    iterator operator++(int) {
        iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const iterator& other) const { return current_ == other.current_; }
    bool operator!=(const iterator& other) const { return !(current_ == other.current_); }

private:
    friend class node_ref_range;
    iterator(node_ref first, std::string_view name, bool named) : current_(first), name_(name), named_(named) {
        skip_other_names();
    }
    void skip_other_names() {
        if (!named_) return;
        while (current_ && current_.name() != name_) current_.step_to_next_sibling();
    }

    node_ref current_;
    std::string_view name_;
    bool named_ = false;
};

inline node_ref_range::iterator node_ref_range::end() const {
    return iterator();
}

inline bool node_ref_range::empty() const {
    return begin() == end();
}

// A walk that moves down, along and up. Up goes back through the ancestors
// the cursor passed on its way down: the nearest 64 are kept in the cursor
// itself, so a walk of a tree up to 64 levels deep allocates nothing, and
// deeper ones in a list that grows as needed. Above the node it started
// from, the cursor finds each parent again from the root.
class QEN_API tree_cursor {
public:
    explicit tree_cursor(node_ref start) : current_(start), end_(start.after_) {}
    const node_ref& node() const { return current_; }
    bool to_first_child();   // false, staying, at a childless node
    bool to_next_sibling();  // false, staying, at a last child or the root
    bool to_parent();        // false, staying, at the root
    // The next node in preorder within the start node's subtree: the first
    // child, else the next sibling, else the next sibling of the nearest
    // ancestor that has one. False, staying, at the subtree's last node.
    // The quickest way to visit every node: no node is read twice.
    bool to_next();

private:
    static constexpr int kept_ancestors = 64;
    struct ancestor {
        std::uint64_t index;
        std::uint64_t limit;
    };
    void push(const node_ref& above);
    ancestor pop();  // the nearest kept ancestor; there must be one
    void find_parent_from_root();

    node_ref current_;
    std::uint64_t end_;  // past the start node's subtree
    // The nearest ancestors, a ring whose oldest entry moves to `farther_`
    // when a new one needs its place; farther_ ends with the nearest of them.
    ancestor nearest_[kept_ancestors] = {};
    int newest_ = 0;  // where the next one goes
    int kept_ = 0;
    std::vector<ancestor> farther_;
};

// The shape of a parsed tree (parse_options::shape).
enum class tree_shape {
    // One node per matched element: every byte a leaf of its own.
    full,
    // A solid definition entered from a definition that is not solid is one
    // leaf holding its whole span (in JSON, a string or a number is one node).
    tokens,
    // tokens, without the leaves of literals (punctuation) and with a node
    // that has a single child replaced by that child.
    compact,
};

// The tree of one parse. Copying shares it (O(1)); it is never changed, so
// any number of threads may read one tree, or copies of it, at once. The
// parsed text is not copied: text() and node_ref::text() view it, so the
// caller keeps it alive and unchanged while it reads them; everything else
// needs only the tree. A failed parse gives an empty tree.
class QEN_API tree {
public:
    tree() = default;
    tree(const tree& other) noexcept;
    tree(tree&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    tree& operator=(const tree& other) noexcept;
    tree& operator=(tree&& other) noexcept;
    ~tree();

    bool empty() const { return data_ == nullptr; }
    explicit operator bool() const { return data_ != nullptr; }
    node_ref root() const;  // null for an empty tree
    std::string_view text() const;
    std::size_t node_count() const;

    // The line and column of an offset in the parsed text, as position_in
    // gives them, in O(log lines): the first call indexes the text's lines
    // (once, safely from any number of threads).
    text_position position(std::size_t offset) const;

    // The tree print, byte for byte as node::print_tree prints the same tree.
    void print(printer& out) const;
    void print(std::FILE* stream) const;
    // Every leaf's byte in order, and a zero byte for a definition that
    // matched without a leaf, as node::collect_text.
    void collect_text(std::string& out) const;

private:
    friend struct detail::tree_access;
    detail::packed_tree* data_ = nullptr;  // holds one reference
};

// Gives the record memory this thread keeps for its next parses back to the
// system (it is kept after a tree is destroyed, bounded by the largest
// recent tree, and given back when the thread ends).
QEN_API void release_tree_memory();

}  // namespace qen
