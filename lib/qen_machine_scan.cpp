// Labelled tokens matched without frames. Within a labelled token nothing
// the machine does leaves a trace: no record is written, and the label puts
// the expected list back when the token ends. So a labelled token whose
// rules are all solid and call no rule that calls back (JSON's strings and
// numbers) is matched by a plain recursive matcher over the compiled rules,
// with the same PEG answers: ordered choice, greedy repetition that stops at
// an empty match, predicates that consume nothing, and where the parse is
// not strict, a zero byte that ends the text (a sequence succeeds there, a
// choice, a sub definition and any character fail).
#include <cstring>
#include <vector>

#include "qen_character_set.h"
#include "qen_character_table.h"
#include "qen_machine.h"

namespace qen::detail {

namespace {

bool may_scan_step(machine_step step) {
    switch (step) {
        case machine_step::character:
        case machine_step::string:
        case machine_step::character_class:
        case machine_step::named_character:
        case machine_step::character_set:
        case machine_step::any_character:
        case machine_step::caseless_string:
        case machine_step::subdefinition:
        case machine_step::group:
            return true;
        default:  // the steps that report
            return false;
    }
}

// Rules that the scan may run: solid, their steps among those above, and
// no rule reached from them reaching them again. The depth counts the
// frames that matching the rule would nest at most, the rule's own included.
class scan_finder {
public:
    explicit scan_finder(machine_program& program)
        : program_(program), state_(program.rules.size(), unvisited), depth_(program.rules.size(), 0) {}

    void mark_labelled_tokens() {
        for (std::uint32_t number = 0; number < program_.rules.size(); ++number) {
            machine_rule& rule = program_.rules[number];
            if (rule.token && rule.labelled && visit(number)) rule.scan_depth = depth_[number];
        }
    }

private:
    enum visit_state : std::uint8_t { unvisited, visiting, scannable, not_scannable };

    bool visit(std::uint32_t number) {
        if (state_[number] == visiting) return false;  // a cycle
        if (state_[number] != unvisited) return state_[number] == scannable;
        state_[number] = visiting;
        const machine_rule& rule = program_.rules[number];
        bool ok = rule.solid;
        std::uint32_t deepest = 0;
        for (std::uint32_t i = rule.first; ok && i < rule.first + rule.count; ++i) {
            const machine_element& step = program_.elements[i];
            ok = may_scan_step(step.step);
            if (ok && (step.step == machine_step::subdefinition || step.step == machine_step::group)) {
                const auto inner = static_cast<std::uint32_t>(step.value);
                ok = visit(inner);
                if (ok && depth_[inner] > deepest) deepest = depth_[inner];
            }
        }
        depth_[number] = deepest + 1;
        state_[number] = ok ? scannable : not_scannable;
        return ok;
    }

    machine_program& program_;
    std::vector<visit_state> state_;
    std::vector<std::uint32_t> depth_;
};

}  // namespace

void find_scanned_tokens(machine_program& program) {
    scan_finder(program).mark_labelled_tokens();
}

// One try of the step at `at`: where its match ends, or null.
const char* machine_parse::scan_once(const machine_element& step, const char* at) {
    ++scan_units_;
    const auto byte = static_cast<unsigned char>(*at);
    const char* end = !strict_ && byte == 0 ? at : end_;
    switch (step.step) {
        case machine_step::character:
            return byte != 0 && byte == step.byte ? at + 1 : nullptr;
        case machine_step::string: {
            const auto length = static_cast<std::size_t>(step.value);
            scan_units_ += length / bytes_per_work_step;
            if (static_cast<std::size_t>(end - at) < length || std::memcmp(at, step.text, length) != 0) return nullptr;
            return at + length;
        }
        case machine_step::character_class:
            return byte != 0 && byte_in_class(byte, step.value) ? at + 1 : nullptr;
        case machine_step::named_character:
            return byte != 0 && byte == step.value ? at + 1 : nullptr;
        case machine_step::character_set: {
            const std::size_t length = match_set(program_.sets[static_cast<std::size_t>(step.value)], at, end);
            return length != 0 ? at + length : nullptr;
        }
        case machine_step::any_character: {
            const std::size_t length = match_any(at, end);
            return length != 0 ? at + length : nullptr;
        }
        case machine_step::caseless_string: {
            const auto length = static_cast<std::size_t>(step.value);
            scan_units_ += length / bytes_per_work_step;
            if (static_cast<std::size_t>(end - at) < length) return nullptr;
            for (std::size_t i = 0; i < length; ++i)
                if (ascii_lower(at[i]) != ascii_lower(step.text[i])) return nullptr;
            return at + length;
        }
        default:  // a sub definition or a group
            if (end == at) return nullptr;
            return scan_rule(program_.rules[static_cast<std::size_t>(step.value)], at);
    }
}

// A set and, when it repeats, its further matches: where they end, or null.
const char* machine_parse::scan_set(const machine_element& step, const char* at) {
    const character_set& set = program_.sets[static_cast<std::size_t>(step.value)];
    const char* end = past_set(set, at, step.repeat, scan_units_);
    ++scan_units_;  // the try that failed
    return end != at ? end : nullptr;
}

// The element with its marks: a predicate's answer, or the first match and
// its repetitions while they move on.
const char* machine_parse::scan_element(const machine_element& step, const char* at) {
    if (step.step == machine_step::character_set && step.predicate == 0) return scan_set(step, at);
    const char* end = scan_once(step, at);
    if (step.predicate != 0) return (end != nullptr) == ((step.predicate & and_mark) != 0) ? at : nullptr;
    if (end == nullptr || !step.repeat) return end;
    while (true) {
        const char* next = scan_once(step, end);
        if (next == nullptr || next == end) return end;
        end = next;
    }
}

const char* machine_parse::scan_rule(const machine_rule& rule, const char* at) {
    const machine_element* first = program_.elements.data() + rule.first;
    const machine_element* last = first + rule.count;
    const bool zero_ends = !strict_;
    if (rule.alternatives) {
        if (zero_ends && *at == 0) return nullptr;
        for (const machine_element* step = first; step != last; ++step)
            if (const char* end = scan_element(*step, at)) return end;
        return nullptr;
    }
    for (const machine_element* step = first; step != last; ++step) {
        if (zero_ends && *at == 0) return at;
        const char* end = scan_element(*step, at);
        if (end != nullptr) {
            at = end;
        } else if (!step->omittable) {
            return nullptr;
        }
    }
    return at;
}

// The token from the cursor; on a match its leaf, and the cursor after it.
// Its failure notes the token alone where it began, as the label makes the
// frames' way do; its work is what the tries took.
machine_parse::step_result machine_parse::scan_token(std::uint32_t number, const char*& cursor) {
    const machine_rule& sub = program_.rules[number];
    const expectation_mark entry = tally_.mark();
    scan_units_ = 0;
    const char* end = scan_rule(sub, cursor);
    if (!tally_.take_work(scan_units_)) return step_result::failed;
    if (end == nullptr) {
        tally_.note_definition_failure(entry, cursor, rule_item(number));
        return step_result::failed;
    }
    if (!add_leaf(sub.name, end != cursor ? *cursor : ' ', cursor, static_cast<std::uint32_t>(end - cursor)))
        return step_result::failed;
    cursor = end;
    return step_result::matched;
}

}  // namespace qen::detail
