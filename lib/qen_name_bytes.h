// The bytes a name is made of, in definition headers and identifier elements
// alike: ASCII letters and digits (the "C" locale's isalnum) and '_'.
#pragma once

#include "qen_character_table.h"

namespace qen::detail {

constexpr bool is_name_byte(char byte) {
    return byte_in_class(static_cast<unsigned char>(byte), class_alnum) || byte == '_';
}

}  // namespace qen::detail
