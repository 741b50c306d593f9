// The steps of rebuilding a book from the syntax tree of a definition text:
// each reads one kind of node, told apart by its name, into the book's model.
#pragma once

#include <cstdint>
#include <string>

#include "qen/definition.h"
#include "qen/node.h"

namespace qen {

definition definition_from_node(const node& definition_node);             // name, solid, entries
void read_entry(definition& rule, const node& entry_node);                // marks, element, separator
std::uint8_t marks_from_node(const node& mark_node);                      // '?' and '*' bits
element element_from_node(std::uint8_t marks, const node& element_node);  // by the node's name
std::string string_from_node(const node& literal_node);                   // a string literal's bytes
std::int32_t character_from_node(const node& literal_node);               // a character literal's byte
std::int32_t read_string_element(const node& string_element_node);        // one byte of a string literal

}  // namespace qen
