// The grammar check: what is wrong in a definition text (errors) and what may
// be unintended (warnings), each at its line and column, in plain English, so
// that a program taking grammars from its users can explain a fault in one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qen/export.h"
#include "qen/parse.h"

namespace qen {

enum class severity { error, warning, note };

// One finding. A finding without a place in the text (a text that holds no
// definition at all) has offset no_place and line and column 0.
struct diagnostic {
    static constexpr std::size_t no_place = static_cast<std::size_t>(-1);
    severity level = severity::error;
    std::size_t offset = no_place;  // byte offset in the definition text
    std::string message;            // one line, without a line end
    std::size_t line = 0;           // 1-based
    std::size_t column = 0;         // 1-based, in UTF-8 characters
    std::vector<diagnostic> notes;  // related places, such as the first of two definitions
};

// "error", "warning" or "note".
QEN_API const char* severity_name(severity level);

// Every finding about the definition text, ordered by place: the faults of
// reading it (the book is made all the same, around them) in the order met,
// then what the check finds in the book: names that name nothing, left
// recursion, a main definition that can match empty text, unused and repeated
// definitions, repetitions of empty matches, marks that do nothing, and the
// traps listed under "Surprises" in docs/definition-format.md.
QEN_API std::vector<diagnostic> check_grammar(std::string_view definition_text);

// What the check is told about the parses the grammar is meant for.
struct check_options {
    // The bytes those parses skip between the elements of definitions that
    // are not solid (parse_options::white_space): a literal that begins with
    // one of them, in such a definition, is never matched.
    byte_set white_space = byte_set::c_white_space();
};

// The same findings, for parses with the given options.
QEN_API std::vector<diagnostic> check_grammar(std::string_view definition_text, const check_options& options);

// Only the faults of reading the text: what makes the book differ from what
// the text says. Empty for a text without faults.
QEN_API std::vector<diagnostic> grammar_text_faults(std::string_view definition_text);

}  // namespace qen
