// The scanner steps that definition::scan is made of; each advances the
// cursor it is given. Internal: the unit tests reach them through the
// library's objects.
#pragma once

#include <cstdint>

#include "qen/definition.h"

namespace qen {

std::uint8_t scan_marks(const char*& cursor);                      // '?' and '*' bits
element scan_string(std::uint8_t marks, const char*& cursor);      // after the opening '"'
element scan_character(std::uint8_t marks, const char*& cursor);   // after the opening '\''
element scan_identifier(std::uint8_t marks, const char*& cursor);  // on the first name byte
int unescape(int character);                                       // the byte after a backslash

}  // namespace qen
