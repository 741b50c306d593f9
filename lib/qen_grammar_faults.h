// The reports of reading a definition text as diagnostics in plain English,
// each at its place in the text.
#pragma once

#include <vector>

#include "qen/check.h"
#include "qen/report.h"

namespace qen::detail {

// Every report of reading a definition text, as an error (a note for the one
// that says further reports were left out). Line and column are left to the
// caller.
std::vector<diagnostic> grammar_faults(const std::vector<report>& reports);

}  // namespace qen::detail
