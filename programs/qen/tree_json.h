// The syntax tree as JSON: every node with its name and span, an inner node
// with its children, a leaf with its byte; any bytes give valid JSON.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "qen/tree.h"

namespace qen_command {

// Appends the bytes as a JSON string. '"', '\' and control bytes are escaped
// (\n, \t, ... or \u00XX); valid UTF-8 is kept as it is; each byte that
// belongs to no valid UTF-8 sequence becomes the character of the same
// number, \u0080 to \u00FF, so any bytes give valid JSON and no two byte
// strings of valid UTF-8 give the same text.
void append_json_string(std::string& out, std::string_view bytes);

// Appends the tree on one line: {"name":N,"begin":B,"end":E,"children":[...]}
// for a definition's node, {"name":N,"begin":B,"end":E,"character":C} for a
// leaf, where B and E are the span's byte offsets and C the leaf's byte,
// 0-255. The walk goes through a tree_cursor, so a tree of any depth is
// written in constant stack.
void append_tree_json(std::string& out, const qen::node_ref& root);

// The same in pieces: whenever `pending` holds at least `piece` bytes they
// go to `write` and `pending` is emptied, so a large tree never stands in
// memory whole. Stops early, answering false, once a write fails; what is
// left in `pending` at the end is the caller's to write.
bool write_tree_json(const qen::node_ref& root, std::string& pending, std::size_t piece,
                     const std::function<bool(std::string_view)>& write);

}  // namespace qen_command
