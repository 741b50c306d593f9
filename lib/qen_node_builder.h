// How the matcher makes the nodes of a parsed tree: leaves and definition
// nodes that carry the span of text they cover.
#pragma once

#include <cstddef>

#include "qen/node.h"

namespace qen {

// Offsets a span can hold: one bit of a leaf's end word tells it apart from
// a definition's end, so texts stay below 2^31 bytes.
inline constexpr std::size_t max_span_offset = 0x7FFFFFFF;

struct node_builder {
    static node* make_leaf(const char* name, char byte, std::size_t begin, std::size_t length);
    static node* make_definition(const char* name, std::size_t begin);
    static void set_span(node& definition_node, std::size_t begin, std::size_t end);
};

}  // namespace qen
