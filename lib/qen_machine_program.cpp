// Compiling a book for the matching machine: one pass builds the index of
// sub definitions by name (the first of each name wins, as book::find), then
// each element becomes a step with its identifier resolved in the matcher's
// order: class, named character, sub definition, nothing.
#include "qen_machine_program.h"

#include <string_view>
#include <unordered_map>

#include "qen_character_set.h"
#include "qen_grammar_analysis.h"
#include "qen_parse_limits.h"

namespace qen::detail {

namespace {

// Numbers names by their bytes, so every node of one name shares a number.
class name_numbers {
public:
    explicit name_numbers(name_table& names) : names_(names) {
        number("");
        number("<CHARACTER>");
        number("<STRING>");
    }
    std::uint32_t number(const char* name) {
        const std::string_view bytes(name);
        auto [found, added] = numbers_.try_emplace(bytes, static_cast<std::uint32_t>(names_.names.size()));
        if (added) names_.add(name, bytes.size());
        return found->second;
    }

private:
    name_table& names_;
    std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

using rule_index = std::unordered_map<std::string_view, std::uint32_t>;

// The identifier's target, in the order the matcher tries them.
void resolve(const element& item, const rule_index& index, name_numbers& names, machine_element& step) {
    step.text = item.text();
    if (int class_number = class_of_name(item.text()); class_number != 0) {
        step.step = machine_step::character_class;
        step.value = class_number;
        step.leaf_name = names.number(item.text());
    } else if (std::int32_t code = code_of_name(item.text()); code != 0) {
        step.step = machine_step::named_character;
        step.value = code;
        step.leaf_name = names.number(item.text());
    } else if (auto found = index.find(std::string_view(item.text(), item.length())); found != index.end()) {
        step.step = machine_step::subdefinition;
        step.value = static_cast<std::int32_t>(found->second);
    } else {
        step.step = machine_step::not_found;
    }
}

// What compiling the elements of version 2 needs beside the index: the
// sets read into the program, and the groups, each compiled into a rule of
// its own after the named definitions (numbered in the order they are met).
struct pending_group {
    const definition* source;
    bool solid;  // a group skips white space as the definition it stands in does
};
struct version2_parts {
    machine_program& program;
    std::vector<pending_group>& groups;
    std::uint32_t named_rules;
    bool solid = false;  // that of the rule being compiled
    std::uint32_t next_rule() const { return named_rules + static_cast<std::uint32_t>(groups.size()); }
};

// The steps that only version 2 texts make.
void compile_version2_element(const element& item, version2_parts& parts, machine_element& step) {
    switch (item.kind()) {
        case element_kind::set:
            step.step = machine_step::character_set;
            step.value = static_cast<std::int32_t>(parts.program.sets.size());
            step.leaf_name = character_leaf;
            parts.program.sets.push_back(read_written_set(item));
            break;
        case element_kind::any:
            step.step = machine_step::any_character;
            step.leaf_name = character_leaf;
            break;
        case element_kind::group:
            step.step = machine_step::group;
            step.value = static_cast<std::int32_t>(parts.next_rule());
            parts.groups.push_back({item.group(), parts.solid});
            break;
        default:
            step.step = machine_step::unknown_kind;
            break;
    }
}

machine_element compile_element(const element& item, const rule_index& index, name_numbers& names,
                                version2_parts& parts) {
    machine_element step;
    step.source = &item;
    step.omittable = item.is_omittable();
    step.repeat = item.is_repeat();
    step.predicate = item.marks() & (not_mark | and_mark);
    switch (item.kind()) {
        case element_kind::character:
            step.step = machine_step::character;
            step.byte = static_cast<unsigned char>(item.character());
            step.leaf_name = character_leaf;
            break;
        case element_kind::string:
            step.step = item.is_caseless() ? machine_step::caseless_string : machine_step::string;
            step.value = item.length();
            step.text = item.text();
            step.leaf_name = string_leaf;
            break;
        case element_kind::identifier:
            resolve(item, index, names, step);
            break;
        case element_kind::null:
            step.step = machine_step::null_element;
            break;
        default:
            compile_version2_element(item, parts, step);
            break;
    }
    step.may_match_empty =
        step.step == machine_step::subdefinition || step.step == machine_step::group ||
        ((step.step == machine_step::string || step.step == machine_step::caseless_string) && step.value == 0);
    step.reads_one_byte = step.step == machine_step::character || step.step == machine_step::character_class ||
                          step.step == machine_step::named_character;
    return step;
}

// The bytes at which the step must fail at once (see machine_element).
void find_quick_failures(machine_element& step, const machine_program& program) {
    const std::vector<machine_rule>& rules = program.rules;
    if (step.predicate != 0) return;  // a failure of its element is no failure of a predicate
    auto fails_unless = [&](auto can_match) {
        for (int byte = 1; byte < 256; ++byte)
            if (!can_match(static_cast<unsigned char>(byte))) step.fails_at.add(static_cast<unsigned char>(byte));
    };
    switch (step.step) {
        case machine_step::character:
            fails_unless([&](unsigned char byte) { return byte == step.byte; });
            break;
        case machine_step::character_class:
            fails_unless([&](unsigned char byte) { return is_class(byte, step.value); });
            break;
        case machine_step::named_character:
            fails_unless([&](unsigned char byte) { return byte == step.value; });
            break;
        case machine_step::string:
            if (step.value == 0) break;
            fails_unless([&](unsigned char byte) { return byte == static_cast<unsigned char>(step.text[0]); });
            step.failure_units = 1 + static_cast<std::uint32_t>(step.value) / bytes_per_work_step;
            break;
        case machine_step::character_set: {
            bool can_begin[256];
            if (!program.sets[static_cast<std::size_t>(step.value)].first_bytes(can_begin)) break;
            fails_unless([&](unsigned char byte) { return can_begin[byte]; });
            break;
        }
        case machine_step::subdefinition:
            if (!rules[step.value].has_starts) break;
            fails_unless([&](unsigned char byte) { return rules[step.value].starts.has(byte); });
            step.failure_units = 1;
            break;
        default:
            break;
    }
}

// The bytes at which every element that the rule's failure at its first
// byte takes fails at once: all alternatives of a choice; the elements of a
// sequence up to its first required one (a sequence of omittable elements
// only never fails there).
void find_first_failures(machine_rule& rule, machine_program& program) {
    const std::vector<machine_element>& elements = program.elements;
    byte_set failing;
    for (int byte = 1; byte < 256; ++byte) failing.add(static_cast<unsigned char>(byte));
    std::uint32_t taken = 0;
    bool ends_in_failure = rule.alternatives && rule.count != 0;
    for (; taken < rule.count; ++taken) {
        const machine_element& step = elements[rule.first + taken];
        for (int byte = 1; byte < 256; ++byte)
            if (!step.fails_at.has(static_cast<unsigned char>(byte))) failing.remove(static_cast<unsigned char>(byte));
        if (!rule.alternatives && !step.omittable) {
            ends_in_failure = true;
            ++taken;
            break;
        }
    }
    if (!ends_in_failure) return;
    rule.fails_at_first = failing;
    rule.failing_elements = taken;
    rule.failing_subdefinitions_from = static_cast<std::uint32_t>(program.failing_subdefinitions.size());
    for (std::uint32_t i = 0; i < taken; ++i) {
        const machine_element& step = elements[rule.first + i];
        rule.failing_units += step.failure_units;
        if (step.step == machine_step::subdefinition)
            program.failing_subdefinitions.push_back(static_cast<std::uint32_t>(step.value));
    }
    rule.failing_subdefinitions_to = static_cast<std::uint32_t>(program.failing_subdefinitions.size());
}

}  // namespace

character_set read_written_set(const element& item) {
    const std::string body = std::string(item.text(), item.length()) + ']';
    const char* cursor = body.c_str();
    character_set set;
    character_fault ignored;  // the text was written by the reader, in the form it reads back
    read_set_body(cursor, set, ignored);
    return set;
}

bool machine_program::matches(const book& grammar) const {
    if (compiled_from.size() != grammar.subdefinitions().size() + 1) return false;
    auto at = compiled_from.begin();
    if (at->first != &grammar || at->second != grammar.version()) return false;
    for (const definition& sub : grammar.subdefinitions()) {
        ++at;
        if (at->first != &sub || at->second != sub.version()) return false;
    }
    return true;
}

std::shared_ptr<const machine_program> compile_program(const book& grammar) {
    auto program = std::make_shared<machine_program>();
    auto names = std::make_shared<name_table>();
    name_numbers numbers(*names);

    std::vector<const definition*> sources{&grammar};
    rule_index index;
    // In version 2 an identifier may name the main definition, which comes
    // first of all definitions.
    if (grammar.format_version() == 2) index.try_emplace(std::string_view(grammar.name()), 0);
    for (const definition& sub : grammar.subdefinitions()) {
        index.try_emplace(std::string_view(sub.name()), static_cast<std::uint32_t>(sources.size()));
        sources.push_back(&sub);
    }

    std::vector<pending_group> groups;
    version2_parts parts{*program, groups, static_cast<std::uint32_t>(sources.size())};
    auto add_rule = [&](const definition* source, bool group, bool solid) {
        machine_rule rule;
        rule.source = source;
        rule.first = static_cast<std::uint32_t>(program->elements.size());
        rule.name = numbers.number(source->name().c_str());
        rule.solid = solid;
        rule.group = group;
        rule.token = source->is_token();
        rule.labelled = !source->label().empty();
        rule.alternatives = source->is_alternatives();
        rule.has_starts = !group && literal_starts(*source, rule.starts);
        program->rules.push_back(rule);
        parts.solid = solid;
        for (const element& item : source->elements())
            program->elements.push_back(compile_element(item, index, numbers, parts));
        program->rules.back().count = static_cast<std::uint32_t>(program->elements.size()) - rule.first;
    };
    for (const definition* source : sources) {
        add_rule(source, false, source->is_solid());
        program->compiled_from.emplace_back(source, source->version());
    }
    // Groups met within groups are added to the list, so it grows while it is compiled.
    for (std::size_t i = 0; i < groups.size(); ++i) add_rule(groups[i].source, true, groups[i].solid);
    for (machine_element& step : program->elements) {
        find_quick_failures(step, *program);
        step.failure_item = static_cast<std::uint32_t>(&step - program->elements.data());
        if (step.step == machine_step::subdefinition)
            step.failure_item = static_cast<std::uint32_t>(program->elements.size()) + step.value;
    }
    for (machine_rule& rule : program->rules) find_first_failures(rule, *program);
    find_space_rule(grammar, *program);
    find_scanned_tokens(*program);
    names->seal();
    program->names = std::move(names);
    return program;
}

}  // namespace qen::detail
