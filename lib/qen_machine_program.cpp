// Compiling a book for the matching machine: one pass builds the index of
// sub definitions by name (the first of each name wins, as book::find), then
// each element becomes a step with its identifier resolved in the matcher's
// order: class, named character, sub definition, nothing.
#include "qen_machine_program.h"

#include <string_view>
#include <unordered_map>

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

constexpr std::uint32_t character_leaf = 1;
constexpr std::uint32_t string_leaf = 2;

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

machine_element compile_element(const element& item, const rule_index& index, name_numbers& names) {
    machine_element step;
    step.source = &item;
    step.omittable = item.is_omittable();
    step.repeat = item.is_repeat();
    switch (item.kind()) {
        case element_kind::character:
            step.step = machine_step::character;
            step.byte = static_cast<unsigned char>(item.character());
            step.leaf_name = character_leaf;
            break;
        case element_kind::string:
            step.step = machine_step::string;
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
            step.step = machine_step::unknown_kind;
            break;
    }
    step.may_match_empty =
        step.step == machine_step::subdefinition || (step.step == machine_step::string && step.value == 0);
    step.reads_one_byte = step.step == machine_step::character || step.step == machine_step::character_class ||
                          step.step == machine_step::named_character;
    return step;
}

// The bytes at which the step must fail at once (see machine_element).
void find_quick_failures(machine_element& step, const std::vector<machine_rule>& rules) {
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
    for (const definition& sub : grammar.subdefinitions()) {
        index.try_emplace(std::string_view(sub.name()), static_cast<std::uint32_t>(sources.size()));
        sources.push_back(&sub);
    }

    for (const definition* source : sources) {
        machine_rule rule;
        rule.source = source;
        rule.first = static_cast<std::uint32_t>(program->elements.size());
        rule.name = numbers.number(source->name().c_str());
        rule.solid = source->is_solid();
        rule.alternatives = source->is_alternatives();
        rule.has_starts = literal_starts(*source, rule.starts);
        for (const element& item : source->elements())
            program->elements.push_back(compile_element(item, index, numbers));
        rule.count = static_cast<std::uint32_t>(program->elements.size()) - rule.first;
        program->rules.push_back(rule);
        program->compiled_from.emplace_back(source, source->version());
    }
    for (machine_element& step : program->elements) {
        find_quick_failures(step, program->rules);
        step.failure_item = static_cast<std::uint32_t>(&step - program->elements.data());
        if (step.step == machine_step::subdefinition)
            step.failure_item = static_cast<std::uint32_t>(program->elements.size()) + step.value;
    }
    for (machine_rule& rule : program->rules) find_first_failures(rule, *program);
    names->seal();
    program->names = std::move(names);
    return program;
}

}  // namespace qen::detail
