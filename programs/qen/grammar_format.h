// A book written back as a definition text: the canonical form of a grammar,
// which makes the same book again.
#pragma once

#include <string>

#include "qen/book.h"

namespace qen_command {

// One definition a line, the main definition first: "[solid ]name = entry,
// entry;" with the definition's own separator (", ", ": " or " | "), the
// marks as "?*", and literals re-escaped: \" and \\ always, \' in a character
// literal, \n \t \0 for those bytes; every other byte as it is. Reading the
// text gives a book with the same dump. A null element (what a faulty entry
// leaves) is written as an empty entry, which reads back as one.
std::string definition_text(const qen::book& grammar);

}  // namespace qen_command
