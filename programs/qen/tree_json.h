// The syntax tree as JSON: every node with its name and span, an inner node
// with its children, a leaf with its byte; any bytes give valid JSON.
#pragma once

#include <string>
#include <string_view>

#include "qen/node.h"

namespace qen_command {

// Appends the bytes as a JSON string. '"', '\' and control bytes are escaped
// (\n, \t, ... or \u00XX); valid UTF-8 is kept as it is; each byte that
// belongs to no valid UTF-8 sequence becomes the character of the same
// number, \u0080 to \u00FF, so any bytes give valid JSON and no two byte
// strings of valid UTF-8 give the same text.
void append_json_string(std::string& out, std::string_view bytes);

// Whether a node is a matched byte or string (a leaf) rather than the match
// of a definition, which has children or, when it matched without building
// any, none. A leaf never holds the zero byte, since no element matches it,
// and a definition's node holds 0.
bool is_leaf(const qen::node& item);

// Appends the tree on one line: {"name":N,"begin":B,"end":E,"children":[...]}
// for an inner node, {"name":N,"begin":B,"end":E,"character":C} for a leaf,
// where B and E are the span's byte offsets and C the byte, 0-255. The walk
// follows parent and sibling links instead of recursing, so a tree of any
// depth is written in constant stack.
void append_tree_json(std::string& out, const qen::node& root);

}  // namespace qen_command
