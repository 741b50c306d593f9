// Reading a definition text that declares version 2 of the format
// ("%qen 2;" as its first entry): comments, escapes with their faults, sets,
// the any character, case-insensitive strings, predicates and groups.
#pragma once

#include <string_view>

#include "qen/book.h"

namespace qen::detail {

// Whether the text's first entry, after white space and comments, is
// "%qen 2;"; `after` is then just past it.
bool declares_version2(const char* text, const char*& after);

// Reads the definitions after the declaration: the first into `main`, each
// further one into a new sub definition. Faults are reported with their
// line and column in the whole text and read past.
void read_version2(const char*& cursor, definition& main, std::list<definition>& subs);

}  // namespace qen::detail
