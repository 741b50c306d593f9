// Byte sets: the white-space sets a parse may skip.
#include <string_view>

#include "qen/parse.h"

namespace qen {

byte_set byte_set::of(std::string_view bytes) {
    byte_set set;
    for (char byte : bytes) set.add(static_cast<unsigned char>(byte));
    return set;
}

byte_set byte_set::c_white_space() {
    return of(" \t\n\v\f\r");
}

byte_set byte_set::json_white_space() {
    return of(" \t\n\r");
}

}  // namespace qen
