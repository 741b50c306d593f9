// Writing a parsed tree to standard output as it is walked, in the tree
// print or as JSON, so that the command never holds a whole print: a print
// takes many times the memory of the tree it shows.
#pragma once

#include "command_line.h"
#include "qen/tree.h"
#include "standard_output.h"

namespace qen_command {

// Writes the tree in the settings' format (nothing for tree_format::none),
// the tree print ended by a line end. False once a write has failed. Reads
// no byte of the parsed text, so the text may be gone.
bool write_tree(const parse_settings& settings, const qen::tree& parsed, standard_output& out);

}  // namespace qen_command
