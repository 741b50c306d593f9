// The tree print and the text collection of packed records, as visitors of
// the one walk (qen_tree_walk.h): node::print_tree and node::collect_text
// hand their packed parts here, and qen::tree uses them whole.
#pragma once

#include <string>
#include <string_view>

#include "qen/tree.h"
#include "qen_tree_writer.h"

namespace qen::detail {

// The node and its subtree in the tree print format, the node under
// `top_name` (a node standing for a record may carry a name of its own).
void print_records(node_ref top, std::string_view top_name, tree_writer& out);

// Appends the byte of every childless node in the subtree, in order: a
// leaf's byte, or 0 for a definition that matched without one.
void collect_records_text(node_ref top, std::string& out);

}  // namespace qen::detail
