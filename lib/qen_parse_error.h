// What a failed parse tells as data: the position, what was expected there,
// what was found, and a one-line message, made from the parse's context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qen/parse.h"
#include "qen_parse_limits.h"

namespace qen {

// A mismatch at the furthest failure. An empty `expected` list still names
// what was found.
parse_error describe_mismatch(const std::string& text, const char* furthest, const std::vector<expectation>& expected,
                              bool strict);
// A failure of another kind at a place in the text, of a parse with that
// strictness and work budget.
parse_error describe_failure(parse_failure why, const std::string& text, const char* at, bool strict,
                             std::uint64_t work_budget);
// A failure that concerns no place of the text (it points at its start).
parse_error failure_without_place(parse_failure why, const std::string& text);

// How an expectation reads in a message: 'c' or 'text' for a literal, the
// name of a class, named character or definition, "end of text".
std::string expectation_text(const expectation& what);

}  // namespace qen
