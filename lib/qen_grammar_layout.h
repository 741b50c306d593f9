// Where the definitions and elements of a definition text stand: the book
// keeps no positions, so the text is walked again by the same steps the
// library's scanner takes, giving one place per definition and per element.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qen::detail {

struct element_place {
    std::size_t entry;    // the entry's first byte: its marks, or the element when it has none
    std::size_t element;  // the element's first byte (a quote or the name)
};

struct definition_place {
    std::size_t header;  // the definition's first byte ("solid" or the name)
    std::size_t name;    // the name's first byte
    std::vector<element_place> elements;
};

// One place per definition that reading the text makes, in order (the main
// definition first), each with one place per element the definition gets.
// Reading ends at the first zero byte, as the book's does.
std::vector<definition_place> locate_definitions(const std::string& text);

}  // namespace qen::detail
