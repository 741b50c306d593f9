// The grammar author's checks: what cannot work in a book (names that name
// nothing, left recursion) as errors, and what may be unintended (unused or
// repeated definitions, repetitions of empty matches) as warnings.
#pragma once

#include <string>
#include <vector>

#include "qen/book.h"
#include "qen/check.h"

namespace qen::detail {

// The findings about a book read from `text`, each at its place in the text,
// ordered by place (a note follows the finding it belongs to):
// - error: an identifier that names no class (CTYPE_), character (ASCII_)
//   or sub definition;
// - error: left recursion, a definition that can reach itself without
//   consuming text, found from which definitions can match empty text and
//   which can begin with which;
// - error: a main definition that can match only empty text, so no text but
//   white space parses; warning: one that can match empty text, so a parse
//   fails where it matches nothing instead of naming what was expected;
// - warning: a sub definition the main definition does not reach;
// - warning: a definition whose name an earlier sub definition has (only the
//   first is used);
// - warning: a repeated element that can match empty text (the repetition
//   ends at its first empty match);
// - warning: '?' on an alternative of a choice, where it has no effect;
// - warning: the traps of the format, white-space literals (and, in version
//   2, sets of white space only) judged under `options.white_space`;
// - warning, version 2: a predicate on an element that never fails, a set
//   that holds no character or every one, an 'i' on a string without ASCII
//   letters, and a label that no expected list can show.
std::vector<diagnostic> check_book(const qen::book& grammar, const std::string& text,
                                   const check_options& options = {});

// The faults reading the text reported, as errors at their places; for a
// text that holds no definition at all, that one error alone.
std::vector<diagnostic> reading_faults(const std::string& text, const std::vector<qen::report>& reading_reports);

// The reading faults in the order reported, then the findings above. The
// lists are flat, each note after the finding it belongs to, and hold
// offsets only: check_grammar adds the lines and columns and nests the notes.
std::vector<diagnostic> check_grammar_text(const qen::book& grammar, const std::string& text,
                                           const std::vector<qen::report>& reading_reports,
                                           const check_options& options = {});

}  // namespace qen::detail
