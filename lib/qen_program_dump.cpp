// The compiled program as readable text: what the compiler made of each
// definition, the way the machine sees it. One line per rule with its
// shortcuts, one line per element with its step and the facts the compiler
// worked out for it. Tests keep dumps of small grammars as the compiler's
// own record, so a change in what it emits shows as a change of text.
#include <cstdint>
#include <string>

#include "qen/book.h"
#include "qen_character_set.h"
#include "qen_definition_dump2.h"
#include "qen_machine_program.h"
#include "qen_report.h"

namespace qen {

namespace detail {

namespace {

// A byte set in the bracket form of version 2 sets, bytes from 0x80 as \xHH;
// a set of more than half the bytes as the complement of the rest, which
// reads better ("every byte but these").
std::string written_bytes(const byte_set& bytes) {
    int members = 0;
    for (int byte = 0; byte < 256; ++byte) members += bytes.has(static_cast<unsigned char>(byte)) ? 1 : 0;
    if (members > 128) {
        byte_set rest;
        for (int byte = 0; byte < 256; ++byte)
            if (!bytes.has(static_cast<unsigned char>(byte))) rest.add(static_cast<unsigned char>(byte));
        return "[^" + written_bytes(rest).substr(1);
    }
    character_set set;
    for (int first = 0; first < 256;) {
        if (!bytes.has(static_cast<unsigned char>(first))) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < 256 && bytes.has(static_cast<unsigned char>(last + 1))) ++last;
        const auto code = [](int byte) {
            return static_cast<std::uint32_t>(byte < 0x80 ? byte : raw_byte_base + byte);
        };
        if (first < 0x80 && last >= 0x80) {
            set.add(code(first), 0x7F);
            set.add(code(0x80), code(last));
        } else {
            set.add(code(first), code(last));
        }
        first = last + 1;
    }
    return "[" + set.written() + "]";
}

std::string quoted(const char* bytes, std::size_t length, char quote) {
    std::string out(1, quote);
    write_escaped(out, bytes, length, quote);
    out += quote;
    return out;
}

std::string rule_title(const machine_program& program, std::uint32_t number) {
    const machine_rule& rule = program.rules[number];
    if (rule.group) return "group";
    return quoted(rule.source->name().data(), rule.source->name().size(), '"');
}

std::string marks(const machine_element& item) {
    std::string out;
    if ((item.predicate & not_mark) != 0) out += '!';
    if ((item.predicate & and_mark) != 0) out += '&';
    if (item.omittable) out += '?';
    if (item.repeat) out += '*';
    return out;
}

std::string step_text(const machine_program& program, const machine_element& item) {
    switch (item.step) {
        case machine_step::character:
            return "byte " + quoted(reinterpret_cast<const char*>(&item.byte), 1, '\'');
        case machine_step::string:
            return "string " + quoted(item.text, static_cast<std::size_t>(item.value), '"');
        case machine_step::caseless_string:
            return "string " + quoted(item.text, static_cast<std::size_t>(item.value), '"') + "i";
        case machine_step::character_class:
            return format("class %d %s", item.value, item.text != nullptr ? item.text : "");
        case machine_step::named_character:
            return format("named 0x%02X %s", item.value, item.text != nullptr ? item.text : "");
        case machine_step::subdefinition:
            return format("call %d ", item.value) + rule_title(program, static_cast<std::uint32_t>(item.value));
        case machine_step::group:
            return format("group %d", item.value);
        case machine_step::character_set:
            return "set [" + program.sets[static_cast<std::size_t>(item.value)].written() + "]";
        case machine_step::any_character:
            return "any";
        case machine_step::not_found:
            return std::string("not found ") + (item.text != nullptr ? item.text : "");
        case machine_step::null_element:
            return "null element";
        case machine_step::unknown_kind:
            break;
    }
    return "unknown kind";
}

void write_element(std::string& out, const machine_program& program, std::uint32_t index) {
    const machine_element& item = program.elements[index];
    out += format("  %u: ", index) + marks(item) + step_text(program, item);
    if (!item.may_match_empty) out += " nonempty";
    if (item.fails_at != byte_set()) out += " fails-at " + written_bytes(item.fails_at);
    if (item.failure_units != 0) out += format(" failure-units %u", item.failure_units);
    out += '\n';
}

void write_rule(std::string& out, const machine_program& program, std::uint32_t number) {
    const machine_rule& rule = program.rules[number];
    out += format("rule %u ", number) + rule_title(program, number) + (rule.alternatives ? " choice" : " sequence");
    if (rule.solid) out += " solid";
    if (rule.token) out += " token";
    if (rule.labelled) out += " label " + quoted(rule.source->label().data(), rule.source->label().size(), '"');
    if (rule.has_starts) out += " starts " + written_bytes(rule.starts);
    if (rule.failing_elements != 0) {
        out += format(" fails-first %u", rule.failing_elements) + " at " + written_bytes(rule.fails_at_first);
    }
    out += '\n';
    for (std::uint32_t i = rule.first; i < rule.first + rule.count; ++i) write_element(out, program, i);
}

}  // namespace

std::string program_text(const machine_program& program) {
    std::string out = format("program: %zu rules, %zu elements, %zu sets\n", program.rules.size(),
                             program.elements.size(), program.sets.size());
    for (std::uint32_t number = 0; number < program.rules.size(); ++number) write_rule(out, program, number);
    return out;
}

}  // namespace detail

std::string book::program_dump() const {
    return detail::program_text(*compiled());
}

}  // namespace qen
