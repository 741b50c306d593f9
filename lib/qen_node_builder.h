// How the matcher makes the nodes of a parsed tree: leaves and definition
// nodes that carry the span of text they cover, and nodes whose children are
// still packed records of the matching machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qen/node.h"

namespace qen {

namespace detail {
class packed_tree;
struct packed_ref;
}  // namespace detail

struct node_builder {
    static node* make_leaf(const char* name, char byte, std::size_t begin, std::size_t length);
    static node* make_definition(const char* name, std::size_t begin);
    static void set_span(node& definition_node, std::size_t begin, std::size_t end);
    // The node's children become those of the definition record at `index`,
    // unpacked when first reached; the node takes a reference to the tree.
    // The node must have no children.
    static void set_packed_children(node& owner, detail::packed_tree& tree, std::uint64_t index);
    // The packed records of the node's children, or null when they are nodes.
    static const detail::packed_ref* packed_children(const node& owner);
};

}  // namespace qen
