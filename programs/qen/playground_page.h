// The playground page, built into the program from playground/prebuilt/
// (a source the build generates from that file).
#pragma once

#include <cstddef>

namespace qen_command {

extern const unsigned char playground_page[];
extern const std::size_t playground_page_size;

}  // namespace qen_command
