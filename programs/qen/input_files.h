// Reading the files the qen command is given: whole files, or standard
// input for "-", with the system's reason when that fails.
#pragma once

#include <string>

namespace qen_command {

// How a file is named in diagnostics and output: its path, or <stdin> for "-".
std::string display_name(const std::string& path);

// Reads the whole file (standard input for "-") into `content`; false with
// the system's reason ("No such file or directory") in `reason`.
bool read_input(const std::string& path, std::string& content, std::string& reason);

}  // namespace qen_command
