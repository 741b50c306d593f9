// The commands of qen, each given its checked command line and giving
// the exit status: 0 success, 1 a file or grammar with faults, 2 a usage,
// input or output error.
#pragma once

#include "command_line.h"

namespace qen_command {

inline constexpr int status_ok = 0;
inline constexpr int status_failed = 1;
inline constexpr int status_trouble = 2;

int run_parse(const command_line& line);
int run_check(const command_line& line);
int run_dump(const command_line& line);
int run_format(const command_line& line);
int run_playground(const command_line& line);

}  // namespace qen_command
