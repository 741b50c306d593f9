// The syntax tree: one node per matched element, each owning its children,
// borrowing its name, and knowing the span of text it covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "qen/export.h"
#include "qen/text.h"

namespace qen {

class node;
struct node_builder;

// The children of a node, for a range-for: `for (const node& child : n.children())`.
class node_children {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = node;
        using difference_type = std::ptrdiff_t;
        using pointer = const node*;
        using reference = const node&;

        iterator() = default;
        explicit iterator(const node* current) : current_(current) {}
        const node& operator*() const { return *current_; }
        const node* operator->() const { return current_; }
        iterator& operator++();
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return current_ == other.current_; }
        bool operator!=(const iterator& other) const { return current_ != other.current_; }

    private:
        const node* current_ = nullptr;
    };

    explicit node_children(const node* first) : first_(first) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(); }
    bool empty() const { return first_ == nullptr; }

private:
    const node* first_;
};

// One node of a syntax tree. A node owns its children and borrows its name,
// which must outlive it (a parsed tree borrows from its book). Children form
// a ring through their sibling links (the last child links back to the
// first), so a node is five words and needs no block of its own for its
// children.
//
// A parsed tree starts out packed: book::parse stores its nodes as small
// records, and a node's children become nodes the first time a call reaches
// them (first_child, last_child, children, add_child and the like); printing,
// collecting text and destroying read the records without making nodes. The
// nodes made stay where they are for the tree's life, as any node does.
//
// Memory: nodes come in blocks from the thread that makes them and go back
// to the system once every node of a block is destroyed, so a destroyed tree
// returns its memory and nothing grows with the largest tree ever parsed. The
// records of a parsed tree go once no node that stands for them is left (a
// child taken out of a parsed tree keeps all of its tree's records).
// Threads: a tree is used by one thread at a time (reading a packed part
// makes nodes, even through const calls), but any thread may destroy it;
// different trees may be used on different threads at once.
class QEN_API node {
public:
    node(const char* name, std::int32_t character);  // a node made by hand: no span
    ~node();                                         // destroys the whole subtree, without recursion
    node(const node&) = delete;
    node& operator=(const node&) = delete;
    static void* operator new(std::size_t size);  // from the thread's node blocks
    static void operator delete(void* block, std::size_t size) noexcept;

    const char* name() const { return name_; }
    std::int32_t character() const;  // a leaf's byte, as a signed char; 0 for a definition's node
    std::int32_t depth() const;      // ancestors above it: 0 for a root
    node* parent() const { return parent_; }
    std::size_t child_count() const;  // counts along the ring
    node* first_child() const {
        node* last = last_child();
        return last == nullptr ? nullptr : last->link_;
    }
    node* last_child() const { return is_packed() ? unpack() : last_child_; }
    node* next_sibling() const { return link_ == nullptr || parent_->last_child_ == this ? nullptr : link_; }
    bool has_one_child() const {
        node* last = last_child();
        return last != nullptr && last->link_ == last;
    }
    node_children children() const { return node_children(first_child()); }

    // The bytes of the parsed text the node covers, as offsets: from the
    // first byte its first element matched to the end of its last one, white
    // space around them left out; a leaf covers the byte or the string it
    // matched. A definition that matched no text has an empty span at its
    // position. Nodes made by hand cover nothing (0, 0).
    std::size_t span_begin() const;
    std::size_t span_end() const;
    bool has_span() const { return end_ != no_span; }
    // The covered bytes as a view into `text`, which must be the parsed text.
    std::string_view matched_text(std::string_view text) const;
    // The first child of that name, or null.
    const node* find_child(std::string_view child_name) const;

    bool is_named(const char* text) const;         // name equals text byte for byte
    void add_child(node* child);                   // takes ownership; null is ignored
    node* take_only_child();                       // hands over the single child, else null
    void destroy_children_after(node* last_kept);  // all children after it (all when null)
    void collect_text(std::string& out) const;     // appends every leaf's byte, in order

    void print_tree(printer& out) const;       // the tree print format
    void print_tree(std::FILE* stream) const;  // the same through a level-0 printer

private:
    friend struct node_builder;  // the matcher makes nodes with spans
    // end_ for a node made by hand, whose begin_ holds its character.
    static constexpr std::uint32_t no_span = 0xFFFFFFFFu;
    // end_ of a leaf made by a parse: this bit, the length above bit 8 and
    // the byte below it; the end of a definition's node never reaches it.
    static constexpr std::uint32_t leaf_bit = 0x80000000u;

    node(const char* name, std::uint32_t begin, std::uint32_t end) : name_(name), begin_(begin), end_(end) {}
    bool is_parsed_leaf() const { return end_ != no_span && (end_ & leaf_bit) != 0; }
    // Whether last_child_ holds the tagged reference to packed records
    // (qen_machine_tree.h) instead of a node.
    bool is_packed() const { return (reinterpret_cast<std::uintptr_t>(last_child_) & 1) != 0; }
    node* unpack() const;  // makes the packed children nodes; gives the last one

    node* parent_ = nullptr;
    const char* name_;
    mutable node* last_child_ = nullptr;  // changed by unpack, behind const calls
    node* link_ = nullptr;                // the next sibling, the first one for the last child; null while in no list
    std::uint32_t begin_;                 // the span's begin, or the character of a node made by hand
    std::uint32_t end_;                   // the span's end, a leaf's length and byte, or no_span
};

inline node_children::iterator& node_children::iterator::operator++() {
    current_ = current_->next_sibling();
    return *this;
}

// Walks the children of one node by position.
class QEN_API node_cursor {
public:
    explicit node_cursor(const node& owner);
    bool at_end() const { return current_ == nullptr; }
    bool next();  // steps on; false once past the last child
    const node& current() const { return *current_; }
    const node& owner() const { return *owner_; }
    std::uint32_t index() const { return index_; }

private:
    const node* owner_;
    std::uint32_t index_ = 0;
    const node* current_;
};

}  // namespace qen
