// Reading the files the qen command is given: whole files, or standard
// input for "-", through the library's bounded reader, with a message that
// says why when that fails.
#pragma once

#include <string>

namespace qen_command {

// How a file is named in output: its path, or <stdin> for "-".
std::string display_name(const std::string& path);
// How a file is named in diagnostics: the display name with control bytes and
// broken UTF-8 shown as <XX> (see shown_name).
std::string diagnostic_name(const std::string& path);

// Reads the whole file (standard input for "-") into `content`, at most
// qen::max_text_size bytes. False with `failure` the diagnostic line, its
// line end included: "qen: error: cannot read NAME: No such file or
// directory" when it cannot be opened, else the library's reason ("qen:
// error: NAME is larger than 2147483647 bytes", "qen: error: out of memory
// reading NAME", "qen: error: read error on NAME: Is a directory"). Running
// out of memory is such a failure, never an exception.
bool read_input(const std::string& path, std::string& content, std::string& failure);

}  // namespace qen_command
