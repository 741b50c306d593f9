// Diagnostics in the form compilers use: "FILE:LINE:COLUMN: LEVEL: MESSAGE",
// then the source line with a caret under the column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qen/check.h"

namespace qen_command {

enum class severity { error, warning, note };

struct diagnostic {
    static constexpr std::size_t no_place = static_cast<std::size_t>(-1);
    severity level = severity::error;
    std::size_t offset = no_place;  // byte offset in the file's text, or no_place
    std::string message;            // one line, without its line end
};

const char* severity_name(severity level);  // "error", "warning", "note"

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
