// Diagnostics in the form compilers use: "FILE:LINE:COLUMN: LEVEL: MESSAGE",
// then the source line with a caret under the column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qen/check.h"

namespace qen_command {

// The library's diagnostic serves the command too: its line and column are
// left unset on the command's own diagnostics, which render finds from the
// offset, and its notes are flattened into the list before rendering.
using qen::diagnostic;
using qen::severity;
using qen::severity_name;

// A diagnostic of the command: a level, a byte offset (or no_place) and a message.
diagnostic diagnostic_at(severity level, std::size_t offset, std::string message);

// The diagnostic's lines, each ending in a line end. With a place: the line
// and column (counted in UTF-8 characters, from 1) and the source excerpt;
// without one, "FILE: LEVEL: MESSAGE" alone.
std::string render(std::string_view file, std::string_view text, const diagnostic& item);

// Every diagnostic of the list, in order.
std::string render_all(std::string_view file, std::string_view text, const std::vector<diagnostic>& items);

// The library's findings as a flat list, each note after its finding.
std::vector<diagnostic> flattened(const std::vector<qen::diagnostic>& findings);

// Whether any diagnostic of the list is an error.
bool has_error(const std::vector<diagnostic>& items);

}  // namespace qen_command
