// Rebuilding a version 2 book from the tree that data/qenfmt2.def.txt gives
// for a definition text: each piece of the text is a token leaf there, read
// as the version 2 reader reads the text itself.
#pragma once

#include <string>
#include <string_view>

#include "qen/definition.h"
#include "qen/tree.h"

namespace qen::detail {

// A `definition` node: the solid and token keywords, the name, the label
// and the entries.
definition definition_from_tree(node_ref definition_node);

// An `entries` node: each `entry` an element, the first `separator` the
// definition's (or group's) separator.
void read_entries_from_tree(definition& rule, node_ref entries_node);

// An `entry` node: its marks and the one element that follows them.
element element_from_tree(node_ref entry_node);

// The bytes a quoted literal's text stands for, its escapes read; `quoted`
// holds the quotes (and, for a caseless string, the 'i' after them).
std::string literal_bytes(std::string_view quoted);

}  // namespace qen::detail
