// The dump of a version 2 book: a version 2 definition text that reads back
// into the same book, literals re-escaped.
#pragma once

#include <cstddef>
#include <string>

#include "qen/book.h"

namespace qen::detail {

std::string version2_text(const book& grammar);

// Appends the bytes as they stand between two `quote`s in a version 2
// literal: quotes, backslashes and control characters escaped, well-formed
// UTF-8 as it is, any other byte as \xHH.
void write_escaped(std::string& out, const char* bytes, std::size_t length, char quote);

}  // namespace qen::detail
