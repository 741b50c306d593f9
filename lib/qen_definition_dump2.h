// The dump of a version 2 book: a version 2 definition text that reads back
// into the same book, literals re-escaped.
#pragma once

#include <string>

#include "qen/book.h"

namespace qen::detail {

std::string version2_text(const book& grammar);

}  // namespace qen::detail
