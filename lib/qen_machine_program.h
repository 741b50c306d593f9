// The matching machine's program: a book compiled into flat arrays of rules
// and elements, each identifier resolved once (class, named character, first
// sub definition of that name through a name index, or not found), with the
// names the packed tree's records use. A program records the definitions and
// versions it was compiled from, so a parse can tell when it no longer holds.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "qen/book.h"
#include "qen_character_set.h"
#include "qen_machine_tree.h"

namespace qen::detail {

// What an element does when the machine tries it.
enum class machine_step : std::uint8_t {
    character,        // one byte equal to `byte`
    string,           // `value` bytes equal to `text`
    character_class,  // one byte of class `value`
    named_character,  // one byte equal to the code `value`
    subdefinition,    // the rule `value`
    not_found,        // an identifier that names nothing: reported each time
    null_element,     // an element that holds nothing: reported
    unknown_kind,     // an element of no known kind: reported
    character_set,    // one character of program.sets[`value`]
    any_character,    // one character
    caseless_string,  // `value` bytes equal to `text`, ASCII letters in either case
    group,            // the rule `value`, which makes no node of its own
};

struct machine_element {
    machine_step step = machine_step::null_element;
    bool omittable = false;
    bool repeat = false;
    bool may_match_empty = true;  // false for steps that read a byte whenever they match
    bool reads_one_byte = false;  // a character, class or named character
    std::uint8_t predicate = 0;   // not_mark or and_mark: matched for its answer only, then undone
    unsigned char byte = 0;
    std::int32_t value = 0;
    std::uint32_t leaf_name = 0;  // name number of the leaf it makes
    const char* text = nullptr;   // a string's bytes, an identifier's name
    const element* source = nullptr;
    // The bytes other than zero at which the step fails without reading
    // further: a literal's other first bytes, or those outside the
    // literal_starts of a sub definition. Empty for every other step.
    byte_set fails_at;
    std::uint32_t failure_units = 0;  // work its failure costs beyond the element's own
    std::uint32_t failure_item = 0;   // what its failure there notes: the element, or its rule
};

struct machine_rule {
    const definition* source = nullptr;
    std::uint32_t first = 0;  // its elements: program.elements[first, first + count)
    std::uint32_t count = 0;
    std::uint32_t name = 0;  // name number of its nodes
    bool solid = false;
    bool alternatives = false;
    bool group = false;     // a group: no node, and its failure is its elements' failures
    bool token = false;     // its match becomes one leaf holding its span
    bool labelled = false;  // its failure is noted as itself alone, never as what it tried inside
    // Non-zero for a labelled token matched without frames (see
    // qen_machine_scan.cpp): the frames its rules would nest at most.
    std::uint32_t scan_depth = 0;
    bool has_starts = false;  // starts holds literal_starts of the rule
    byte_set starts;
    // The bytes at which the definition fails within its first steps, each
    // failing at once (see machine_element::fails_at): all its alternatives,
    // or the elements of a sequence up to its first required one, the
    // elements that failing takes (from `first`).
    byte_set fails_at_first;
    std::uint32_t failing_elements = 0;
    std::uint64_t failing_units = 0;  // the sum of their failure_units
    // The sub definitions among them: program.failing_subdefinitions[from, to).
    std::uint32_t failing_subdefinitions_from = 0;
    std::uint32_t failing_subdefinitions_to = 0;
};

// Rule 0 is the main definition, rule k the k-th sub definition. Expected
// items are numbered: element i is i, rule r is elements.size() + r, and
// the end of the text comes last.
struct machine_program {
    std::vector<machine_rule> rules;
    std::vector<machine_element> elements;
    std::vector<std::uint32_t> failing_subdefinitions;  // rule numbers, see machine_rule
    std::vector<character_set> sets;                    // of the character_set steps
    std::shared_ptr<const name_table> names;            // 0 is "", the root's name
    std::vector<std::pair<const definition*, std::uint64_t>> compiled_from;
    // The white-space rule of a version 2 book ("%space"): its rule number,
    // or -1 when the parse option's set applies. A rule that only repeats
    // single bytes (`?*[ \t\r\n]`) has them in space_bytes and is skipped by
    // that table, as the option's set is; any other is run as a match.
    std::int32_t space_rule = -1;
    bool space_by_table = false;
    bool space_bytes[256] = {};

    // Whether the book still has exactly the definitions, in order and in
    // the versions, that the program was compiled from.
    bool matches(const book& grammar) const;
    std::uint32_t expectation_count() const { return static_cast<std::uint32_t>(elements.size() + rules.size() + 1); }
};

std::shared_ptr<const machine_program> compile_program(const book& grammar);

// The set an element of kind set holds, read from its written form.
character_set read_written_set(const element& item);

// Marks the labelled tokens that may be matched without frames.
void find_scanned_tokens(machine_program& program);

// Finds the book's white-space rule among the compiled rules and whether a
// byte table can stand for it (qen_machine_space.cpp).
void find_space_rule(const book& grammar, machine_program& program);

}  // namespace qen::detail
