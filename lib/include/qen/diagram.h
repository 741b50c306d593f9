// Railroad diagrams of a grammar: each definition drawn as the paths a text
// may take through its elements, in one SVG document.
#pragma once

#include <string>

#include "qen/book.h"
#include "qen/export.h"

namespace qen {

// The whole book as one SVG document, the main definition first, then the
// sub definitions in their order. Each definition is one <g> of class
// "definition" with the id "definition-NAME" (the first of a name only): a
// sequence runs left to right, a choice stacks its alternatives between two
// rails, '?' adds a path over its element and '*' a path back under it, a
// solid definition is framed with a dashed line and titled "solid NAME".
// Literals are rounded boxes, names square ones; a name that a sub definition
// has links to that definition's group. The same book always gives
// the same bytes.
QEN_API std::string railroad_svg(const book& grammar);

}  // namespace qen
