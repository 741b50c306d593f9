// Reading a definition text that declares version 2 of the format
// ("%qen 2;" as its first entry): comments, escapes with their faults, sets,
// the any character, case-insensitive strings, predicates and groups.
#pragma once

#include <string_view>

#include "qen/book.h"

namespace qen::detail {

// The name of the sub definition that holds a book's white-space rule
// ("%space = ...;"). Identifiers cannot name it, so it never clashes with a
// definition of the grammar, and version 1 books never hold it.
inline constexpr char space_rule_name[] = "%space";

// Whether `cursor` is on the entry "%space" (not a longer word).
bool starts_space_rule(const char* cursor);

// Whether the text's first entry, after white space and comments, is
// "%qen 2;"; `after` is then just past it.
bool declares_version2(const char* text, const char*& after);

// Reads the definitions after the declaration: the first into `main`, each
// further one into a new sub definition; the white-space rule, wherever it
// stands, into a sub definition of its own (never the main one). Faults are reported with their
// line and column in the whole text and read past.
void read_version2(const char*& cursor, definition& main, std::list<definition>& subs);

}  // namespace qen::detail
