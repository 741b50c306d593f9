// The library's reports as diagnostics in plain English: faults met while
// reading a grammar become errors at their place in the grammar text, the
// matcher's reports during a parse become warnings and notes.
#pragma once

#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "qen/report.h"

namespace qen_command {

// Every report of reading a definition text, as an error (a note for the one
// that says further reports were left out).
std::vector<diagnostic> grammar_faults(const std::vector<qen::report>& reports, std::string_view grammar_text);

// The reports of one parse as warnings and notes, in order. Reports that
// repeat the parse's own failure (which the caller reports as an error) are
// left out, and a report made again and again, such as the same missing name
// at every attempt, is shown once at its first place with its count.
std::vector<diagnostic> parse_warnings(const std::vector<qen::report>& reports);

}  // namespace qen_command
