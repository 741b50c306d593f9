// The matcher's reports during a parse as warnings and notes in plain
// English (the faults of reading a grammar come from qen::check_grammar).
#pragma once

#include <vector>

#include "diagnostic.h"
#include "qen/report.h"

namespace qen_command {

// The reports of one parse as warnings and notes, in order. Reports that
// repeat the parse's own failure (which the caller reports as an error) are
// left out, and a report made again and again, such as the same missing name
// at every attempt, is shown once at its first place with its count.
std::vector<diagnostic> parse_warnings(const std::vector<qen::report>& reports);

}  // namespace qen_command
