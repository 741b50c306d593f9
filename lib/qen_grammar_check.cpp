// The grammar checks. Identifiers are resolved the way the matcher resolves
// them (class, then named character, then the first sub definition of the
// name); two least fixed points, found by a worklist, tell which definitions
// can match empty text and which can consume any; the "can begin with" graph, cut wherever an
// element must consume text, holds a cycle exactly where left recursion is.
#include "qen_grammar_check.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "qen_grammar_faults.h"
#include "qen_grammar_layout.h"
#include "qen_rule_graph.h"

namespace qen::detail {

namespace {

enum class target_kind { literal, builtin, subdefinition, missing, broken };

struct target {
    target_kind kind = target_kind::literal;
    std::size_t rule = 0;  // the sub definition's index, for a subdefinition
};

struct edge {
    std::size_t to;
    std::size_t element;  // the element of the source that begins with `to`
};

diagnostic placed(severity level, std::size_t offset, std::string message) {
    diagnostic item;
    item.level = level;
    item.offset = offset;
    item.message = std::move(message);
    return item;
}

// One finding and the notes that belong to it, kept together when sorting.
struct finding {
    std::vector<diagnostic> lines;
    std::size_t offset() const { return lines.front().offset; }
};

// An element as messages quote it: a name as it is, literals in their quotes
// with bytes that are not printable ASCII as \xHH.
std::string shown(const qen::element& item) {
    if (item.kind() == qen::element_kind::identifier) return "'" + std::string(item.text()) + "'";
    if (item.kind() == qen::element_kind::null) return "(empty element)";
    const std::string bytes = item.kind() == qen::element_kind::string
                                  ? std::string(item.text(), item.length())
                                  : std::string(1, static_cast<char>(item.character()));
    const char quote = item.kind() == qen::element_kind::string ? '"' : '\'';
    std::string out(1, quote);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F) {
            out += byte;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", value);
            out += escape;
        }
    }
    return out + quote;
}

class grammar_checker {
public:
    grammar_checker(const qen::book& grammar, const std::string& text) : places_(locate_definitions(text)) {
        rules_.push_back(&grammar);
        for (const qen::definition& sub : grammar.subdefinitions()) rules_.push_back(&sub);
        if (places_.size() != rules_.size()) places_.clear();  // a book not made from this text: no places
        for (std::size_t rule = 1; rule < rules_.size(); ++rule) first_of_name_.try_emplace(rules_[rule]->name(), rule);
        resolve();
        can_be_empty_ = rules_that_can_be_empty();
        consumes_ = rules_that_consume();
        begins_with_ = beginning_graph();
    }

    std::vector<diagnostic> findings() {
        report_missing_names();
        report_repeated_names();
        report_unused();
        report_left_recursion();
        report_empty_repeats();
        report_choice_marks();
        report_empty_main();
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const finding& a, const finding& b) { return a.offset() < b.offset(); });
        std::vector<diagnostic> all;
        for (finding& item : findings_) std::move(item.lines.begin(), item.lines.end(), std::back_inserter(all));
        return all;
    }

private:
    std::size_t name_place(std::size_t rule) const {
        return places_.empty() ? diagnostic::no_place : places_[rule].name;
    }
    std::size_t entry_place(std::size_t rule, std::size_t element) const {
        return places_.empty() ? diagnostic::no_place : places_[rule].elements.at(element).entry;
    }
    std::size_t element_place(std::size_t rule, std::size_t element) const {
        return places_.empty() ? diagnostic::no_place : places_[rule].elements.at(element).element;
    }
    std::string name(std::size_t rule) const { return "'" + rules_[rule]->name() + "'"; }

    void add(severity level, std::size_t offset, std::string message) {
        findings_.push_back({{placed(level, offset, std::move(message))}});
    }
    void add_note(std::size_t offset, std::string message) {
        findings_.back().lines.push_back(placed(severity::note, offset, std::move(message)));
    }

    // What each identifier names, as the matcher resolves it.
    void resolve() {
        for (const qen::definition* rule : rules_) {
            std::vector<target> targets;
            for (const qen::element& item : rule->elements()) targets.push_back(resolve(item));
            targets_.push_back(std::move(targets));
        }
    }
    target resolve(const qen::element& item) const {
        switch (item.kind()) {
            case qen::element_kind::character:
            case qen::element_kind::string:
                return {target_kind::literal, 0};
            case qen::element_kind::identifier:
                if (qen::class_of_name(item.text()) != 0 || qen::code_of_name(item.text()) != 0)
                    return {target_kind::builtin, 0};
                if (auto found = first_of_name_.find(item.text()); found != first_of_name_.end())
                    return {target_kind::subdefinition, found->second};
                return {target_kind::missing, 0};
            default:
                return {target_kind::broken, 0};
        }
    }

    // A property that holds for a rule once `need[rule]` of its elements
    // are known to have it (one for "some element", the count of required
    // elements for "every element"); waiting_on[target] lists a rule once per
    // element of it that has the property when the sub definition `target`
    // does. A worklist passes each fact along each reference once, so the
    // work is linear in the size of the grammar, however long its chains.
    static std::vector<bool> propagate(std::vector<std::size_t> need,
                                       const std::vector<std::vector<std::size_t>>& waiting_on) {
        std::vector<bool> known(need.size(), false);
        std::vector<std::size_t> settled;
        for (std::size_t rule = 0; rule < need.size(); ++rule) {
            if (need[rule] == 0) settled.push_back(rule);
        }
        while (!settled.empty()) {
            const std::size_t rule = settled.back();
            settled.pop_back();
            known[rule] = true;
            for (const std::size_t user : waiting_on[rule]) {
                if (need[user] > 0 && --need[user] == 0) settled.push_back(user);
            }
        }
        return known;
    }

    // A sequence matches empty text when each element may be absent or match
    // empty text; a choice when one alternative can ('?' counts for nothing there).
    std::vector<bool> rules_that_can_be_empty() const {
        std::vector<std::size_t> need(rules_.size(), 0);
        std::vector<std::vector<std::size_t>> waiting_on(rules_.size());
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            const qen::definition& definition = *rules_[rule];
            const bool choice = definition.is_alternatives();
            bool settled = !choice;  // a choice needs one alternative, a sequence nothing more than its elements
            std::size_t element = 0;
            for (const qen::element& item : definition.elements()) {
                const target& what = targets_[rule][element++];
                const bool empty_now =
                    item.kind() == qen::element_kind::string && item.length() == 0 && what.kind == target_kind::literal;
                if (!choice && item.is_omittable()) continue;
                if (empty_now) {
                    if (choice) settled = true;
                    continue;
                }
                if (!choice) ++need[rule];
                if (what.kind == target_kind::subdefinition) waiting_on[what.rule].push_back(rule);
            }
            if (choice) need[rule] = settled ? 0 : 1;
        }
        return propagate(std::move(need), waiting_on);
    }

    // A rule can consume text when one of its elements can.
    std::vector<bool> rules_that_consume() const {
        std::vector<std::size_t> need(rules_.size(), 1);
        std::vector<std::vector<std::size_t>> waiting_on(rules_.size());
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            std::size_t element = 0;
            for (const qen::element& item : rules_[rule]->elements()) {
                const target& what = targets_[rule][element++];
                const bool consumes_now = what.kind == target_kind::builtin ||
                                          (what.kind == target_kind::literal &&
                                           (item.kind() != qen::element_kind::string || item.length() > 0));
                if (consumes_now) need[rule] = 0;
                if (what.kind == target_kind::subdefinition) waiting_on[what.rule].push_back(rule);
            }
        }
        return propagate(std::move(need), waiting_on);
    }

    // An element matches empty text: the empty string, or a sub definition
    // that can (as far as `empty` knows).
    bool element_can_be_empty(const std::vector<bool>& empty, std::size_t rule, std::size_t element,
                              const qen::element& item) const {
        const target& what = targets_[rule][element];
        if (what.kind == target_kind::subdefinition) return empty[what.rule];
        return item.kind() == qen::element_kind::string && item.length() == 0;
    }

    // rule -> the sub definitions it can enter before consuming text: every
    // alternative of a choice, and the elements of a sequence up to the first
    // one that must consume text.
    std::vector<std::vector<edge>> beginning_graph() const {
        std::vector<std::vector<edge>> graph(rules_.size());
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            const qen::definition& definition = *rules_[rule];
            std::size_t element = 0;
            for (const qen::element& item : definition.elements()) {
                const target& what = targets_[rule][element];
                if (what.kind == target_kind::subdefinition) graph[rule].push_back({what.rule, element});
                const bool may_be_absent =
                    item.is_omittable() || element_can_be_empty(can_be_empty_, rule, element, item);
                ++element;
                if (!definition.is_alternatives() && !may_be_absent) break;
            }
        }
        return graph;
    }

    void report_missing_names() {
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            std::size_t element = 0;
            for (const qen::element& item : rules_[rule]->elements()) {
                if (targets_[rule][element].kind == target_kind::missing) {
                    add(severity::error, element_place(rule, element),
                        "'" + std::string(item.text()) +
                            "' names no character class, named character or sub definition");
                    if (item.text() == rules_[0]->name())
                        add_note(name_place(0), name(0) +
                                                    " is the main definition, which no identifier can refer to; "
                                                    "move its elements into a sub definition");
                }
                ++element;
            }
        }
    }

    void report_repeated_names() {
        for (std::size_t rule = 1; rule < rules_.size(); ++rule) {
            const std::size_t first = first_of_name_.at(rules_[rule]->name());
            if (first == rule || rules_[rule]->name().empty()) continue;
            add(severity::warning, name_place(rule),
                "definition " + name(rule) + " repeats a name: identifiers refer to the first " + name(rule) +
                    ", so this one is never used");
            add_note(name_place(first), "the first " + name(first) + " is here");
        }
    }

    // Sub definitions that no chain of identifiers from the main definition
    // reaches (repeats of a name are reported as such).
    void report_unused() {
        std::vector<bool> reached(rules_.size(), false);
        std::deque<std::size_t> waiting{0};
        reached[0] = true;
        for (; !waiting.empty(); waiting.pop_front()) {
            for (const target& what : targets_[waiting.front()]) {
                if (what.kind != target_kind::subdefinition || reached[what.rule]) continue;
                reached[what.rule] = true;
                waiting.push_back(what.rule);
            }
        }
        for (std::size_t rule = 1; rule < rules_.size(); ++rule) {
            if (reached[rule] || first_of_name_.at(rules_[rule]->name()) != rule || rules_[rule]->name().empty())
                continue;
            add(severity::warning, name_place(rule),
                "definition " + name(rule) + " is never used: the main definition " + name(0) + " does not reach it");
        }
    }

    // One error per cycle group, at the element of its first definition in
    // the text that the cycle leaves by.
    void report_left_recursion() {
        rule_graph graph(rules_.size());
        for (std::size_t rule = 0; rule < rules_.size(); ++rule)
            for (const edge& step : begins_with_[rule]) graph[rule].push_back(step.to);
        const std::vector<std::size_t> component = strong_components(graph);
        // Only a part of more than one rule, or a rule that leads to itself,
        // holds a cycle: the search for one runs nowhere else, so a long chain
        // without cycles costs one pass, not one search per rule.
        std::vector<std::size_t> part_size(rules_.size(), 0);
        for (const std::size_t part : component) ++part_size[part];
        std::vector<bool> reported(rules_.size(), false);
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            if (reported[component[rule]]) continue;
            const bool loops_to_itself = std::find(graph[rule].begin(), graph[rule].end(), rule) != graph[rule].end();
            if (part_size[component[rule]] < 2 && !loops_to_itself) continue;
            const rule_cycle cycle = shortest_cycle(graph, rule);
            if (cycle.rules.empty()) continue;
            reported[component[rule]] = true;
            std::string chain;
            for (const std::size_t step : cycle.rules) chain += (chain.empty() ? "" : " -> ") + rules_[step]->name();
            add(severity::error, element_place(rule, begins_with_[rule][cycle.first_edge].element),
                "left recursion: " + name(rule) + " can reach itself without consuming text (" + chain +
                    "); the parse refuses to enter it again there, so this path never matches");
        }
    }

    void report_empty_repeats() {
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            std::size_t element = 0;
            for (const qen::element& item : rules_[rule]->elements()) {
                if (item.is_repeat() && element_can_be_empty(can_be_empty_, rule, element, item))
                    add(severity::warning, entry_place(rule, element),
                        "repeated element " + shown(item) +
                            " can match empty text; the repetition ends at its first empty match");
                ++element;
            }
        }
    }

    void report_choice_marks() {
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            if (!rules_[rule]->is_alternatives()) continue;
            std::size_t element = 0;
            for (const qen::element& item : rules_[rule]->elements()) {
                if (item.is_omittable())
                    add(severity::warning, entry_place(rule, element),
                        "'?' has no effect on an alternative of a choice; to make the choice optional, mark the "
                        "element that refers to it");
                ++element;
            }
        }
    }

    void report_empty_main() {
        if (!can_be_empty_[0]) return;
        if (!consumes_[0]) {
            add(severity::error, name_place(0),
                "the main definition " + name(0) + " can match only empty text, so no text but white space parses");
        } else {
            add(severity::warning, name_place(0),
                "the main definition " + name(0) +
                    " can match empty text; a parse then fails where it matches nothing instead of naming what "
                    "was expected there");
        }
    }

    std::vector<definition_place> places_;
    std::vector<const qen::definition*> rules_;  // the main definition, then the sub definitions in order
    std::unordered_map<std::string, std::size_t> first_of_name_;
    std::vector<std::vector<target>> targets_;
    std::vector<bool> can_be_empty_;
    std::vector<bool> consumes_;
    std::vector<std::vector<edge>> begins_with_;
    std::vector<finding> findings_;
};

bool is_blank(const std::string& text) {
    const std::size_t end = text.find('\0');
    return text.substr(0, end).find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

}  // namespace

std::vector<diagnostic> check_book(const qen::book& grammar, const std::string& text) {
    return grammar_checker(grammar, text).findings();
}

std::vector<diagnostic> reading_faults(const std::string& text, const std::vector<qen::report>& reading_reports) {
    if (is_blank(text)) return {placed(severity::error, diagnostic::no_place, "the grammar holds no definition")};
    return grammar_faults(reading_reports, text);
}

std::vector<diagnostic> check_grammar_text(const qen::book& grammar, const std::string& text,
                                           const std::vector<qen::report>& reading_reports) {
    std::vector<diagnostic> all = reading_faults(text, reading_reports);
    if (is_blank(text)) return all;
    std::vector<diagnostic> findings = check_book(grammar, text);
    all.insert(all.end(), findings.begin(), findings.end());
    return all;
}

}  // namespace qen::detail

namespace qen {

namespace {

// The places as lines and columns, and each note moved into the finding
// before it.
std::vector<diagnostic> nested(std::vector<diagnostic> flat, std::string_view text) {
    std::vector<diagnostic> findings;
    for (diagnostic& item : flat) {
        if (item.offset != diagnostic::no_place) {
            const text_position where = position_in(text, item.offset);
            item.line = where.line;
            item.column = where.column;
        }
        if (item.level == severity::note && !findings.empty()) {
            findings.back().notes.push_back(std::move(item));
        } else {
            findings.push_back(std::move(item));
        }
    }
    return findings;
}

}  // namespace

const char* severity_name(severity level) {
    switch (level) {
        case severity::error:
            return "error";
        case severity::warning:
            return "warning";
        case severity::note:
            return "note";
    }
    return "error";
}

std::vector<diagnostic> check_grammar(std::string_view definition_text) {
    const std::string text(definition_text);
    book grammar;
    report_list reports;
    grammar.make(text, reports);
    return nested(detail::check_grammar_text(grammar, text, reports.reports), text);
}

std::vector<diagnostic> grammar_text_faults(std::string_view definition_text) {
    const std::string text(definition_text);
    book grammar;
    report_list reports;
    grammar.make(text, reports);
    return nested(detail::reading_faults(text, reports.reports), text);
}

}  // namespace qen
