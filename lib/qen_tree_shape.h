// The token and compact shapes of a parsed tree (tree_shape): a second
// packed tree written from the full one in one walk.
#pragma once

#include <string_view>
#include <vector>

#include "qen/tree.h"
#include "qen_machine_tree.h"

namespace qen::detail {

// The full tree's records in the shape. `solid` tells, by name number,
// whether the definition of that name is solid; `text` is the parsed text,
// for the byte of a token leaf. The shape must not be full.
packed_tree_reference shape_tree(const packed_tree& full, tree_shape shape, const std::vector<bool>& solid,
                                 std::string_view text);

}  // namespace qen::detail
