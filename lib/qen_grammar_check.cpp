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

#include "qen/parse.h"
#include "qen/text.h"
#include "qen_grammar_check_elements.h"
#include "qen_grammar_faults.h"
#include "qen_rule_graph.h"

namespace qen::detail {

namespace {

// The name under which a version 2 book keeps its white-space rule.
constexpr char white_space_rule_name[] = "%space";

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

// The byte offsets of a definition and its elements in the definition text.
struct definition_place {
    std::size_t header;  // the definition's first byte ("solid" or the name)
    std::size_t name;    // the name's first byte
    std::vector<qen::element_place> elements;
};

// Where make found each definition and element, or nothing for a book of
// which some definition was not read from a text (built from a tree or by
// hand): its findings are then given without places. A group has the
// header and name of the definition it stands in.
// The white-space rule may have element places only: its header is then
// put at its first element.
std::vector<definition_place> places_of(const std::vector<const qen::definition*>& rules,
                                        const std::vector<std::size_t>& owner) {
    std::vector<definition_place> places;
    for (std::size_t rule = 0; rule < rules.size(); ++rule) {
        const qen::definition& named = *rules[owner[rule]];
        if (rules[rule]->element_places().size() != rules[rule]->elements().size()) return {};
        if (named.header_place().known()) {
            places.push_back({named.header_place().offset, named.name_place().offset, rules[rule]->element_places()});
        } else if (named.name() == white_space_rule_name && !named.element_places().empty()) {
            const std::size_t first = named.element_places().front().entry.offset;
            places.push_back({first, first, rules[rule]->element_places()});
        } else {
            return {};
        }
    }
    return places;
}

class grammar_checker {
public:
    grammar_checker(const qen::book& grammar, const std::string& text, const byte_set& white_space)
        : text_(text), white_space_(white_space), version2_(grammar.format_version() == 2) {
        rules_.push_back(&grammar);
        for (const qen::definition& sub : grammar.subdefinitions()) rules_.push_back(&sub);
        named_ = rules_.size();
        for (std::size_t rule = 0; rule < named_; ++rule) owner_.push_back(rule);
        for (std::size_t rule = 0; rule < named_; ++rule) add_groups(*rules_[rule], rule);
        places_ = places_of(rules_, owner_);
        // In version 2 an identifier may name the main definition, before any sub definition.
        if (version2_) first_of_name_.try_emplace(rules_[0]->name(), 0);
        for (std::size_t rule = 1; rule < named_; ++rule) first_of_name_.try_emplace(rules_[rule]->name(), rule);
        resolve();
        can_be_empty_ = rules_that_can_be_empty();
        can_be_empty_before_end_ = rules_that_can_be_empty(true);
        consumes_ = rules_that_consume();
        never_fails_ = rules_that_never_fail();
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
        report_solid_callers();
        report_space_literals();
        report_letter_escapes();
        report_hidden_alternatives();
        report_idle_predicates();
        report_empty_and_full_sets();
        report_caseless_without_letters();
        report_hidden_labels();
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
        return places_.empty() ? diagnostic::no_place : places_[rule].elements.at(element).entry.offset;
    }
    std::size_t element_place(std::size_t rule, std::size_t element) const {
        return places_.empty() ? diagnostic::no_place : places_[rule].elements.at(element).element.offset;
    }
    // A group stands for the definition it is written in.
    std::string name(std::size_t rule) const { return "'" + rules_[owner_[rule]]->name() + "'"; }
    bool is_solid(std::size_t rule) const { return rules_[owner_[rule]]->is_solid(); }
    bool is_group(std::size_t rule) const { return rule >= named_; }
    // The white-space rule of a version 2 text, a sub definition that no
    // identifier names: the parse tries it between elements.
    bool is_space_rule(std::size_t rule) const {
        return version2_ && rule > 0 && rule < named_ && rules_[rule]->name() == white_space_rule_name;
    }

    // Each group becomes a rule of its own after the named ones, so that
    // every analysis below treats it as a sub definition entered in place.
    void add_groups(const qen::definition& rule, std::size_t owner) {
        for (const qen::element& item : rule.elements()) {
            if (item.group() == nullptr) continue;
            group_rule_.emplace(item.group(), rules_.size());
            rules_.push_back(item.group());
            owner_.push_back(owner);
            add_groups(*item.group(), owner);
        }
    }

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
            case qen::element_kind::set:
            case qen::element_kind::any:
                return {target_kind::builtin, 0};
            case qen::element_kind::group:
                return {target_kind::subdefinition, group_rule_.at(item.group())};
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
    // empty text; a choice when one alternative can ('?' counts for nothing
    // there). With `before_end`, only where text follows: '!.' then counts
    // as an element that never matches empty text.
    std::vector<bool> rules_that_can_be_empty(bool before_end = false) const {
        std::vector<std::size_t> need(rules_.size(), 0);
        std::vector<std::vector<std::size_t>> waiting_on(rules_.size());
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            const qen::definition& definition = *rules_[rule];
            const bool choice = definition.is_alternatives();
            bool settled = !choice;  // a choice needs one alternative, a sequence nothing more than its elements
            std::size_t element = 0;
            for (const qen::element& item : definition.elements()) {
                const target& what = targets_[rule][element++];
                const bool empty_now = (is_predicate(item) && !(before_end && is_end_of_text(item))) ||
                                       (item.kind() == qen::element_kind::string && item.length() == 0 &&
                                        what.kind == target_kind::literal);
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
                if (is_predicate(item)) continue;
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
        if (is_predicate(item)) return !(&empty == &can_be_empty_before_end_ && is_end_of_text(item));
        if (what.kind == target_kind::subdefinition) return empty[what.rule];
        return item.kind() == qen::element_kind::string && item.length() == 0;
    }
    static bool is_predicate(const qen::element& item) { return (item.marks() & (not_mark | and_mark)) != 0; }
    // '!.', which matches only where the text ends.
    static bool is_end_of_text(const qen::element& item) {
        return item.kind() == qen::element_kind::any && item.marks() == not_mark;
    }

    // A rule never fails when it matches wherever it is tried, if only empty
    // text: a sequence of elements that never fail, a choice with one such
    // alternative. An element never fails when it is optional, the empty
    // string, an '&' on one that never fails or a sub definition or group
    // that never fails.
    enum class failing { can, never, as_rule };
    failing element_failing(std::size_t rule, std::size_t element, const qen::element& item, bool in_choice) const {
        if ((item.marks() & not_mark) != 0) return failing::can;
        return match_failing(rule, element, item, in_choice);
    }
    // The same with the element's predicate left out.
    failing match_failing(std::size_t rule, std::size_t element, const qen::element& item, bool in_choice) const {
        if (item.is_omittable() && (!in_choice || is_predicate(item))) return failing::never;
        const target& what = targets_[rule][element];
        if (what.kind == target_kind::literal && item.kind() == qen::element_kind::string && item.length() == 0)
            return failing::never;
        return what.kind == target_kind::subdefinition ? failing::as_rule : failing::can;
    }
    std::vector<bool> rules_that_never_fail() const {
        std::vector<std::size_t> need(rules_.size(), 0);
        std::vector<std::vector<std::size_t>> waiting_on(rules_.size());
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            const bool choice = rules_[rule]->is_alternatives();
            bool settled = false;
            std::size_t element = 0;
            for (const qen::element& item : rules_[rule]->elements()) {
                const std::size_t at = element++;
                const failing fails = element_failing(rule, at, item, choice);
                if (fails == failing::never) settled = true;
                if (fails == failing::as_rule) waiting_on[targets_[rule][at].rule].push_back(rule);
                if (!choice && fails != failing::never) ++need[rule];
            }
            if (choice) need[rule] = settled ? 0 : 1;
            if (rules_[rule]->elements().empty()) need[rule] = 1;
        }
        return propagate(std::move(need), waiting_on);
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
                    if (const std::string near = nearest_name(item.text()); !near.empty())
                        add_note(element_place(rule, element), "did you mean '" + near + "'?");
                    if (!version2_ && item.text() == rules_[0]->name())
                        add_note(name_place(0), name(0) +
                                                    " is the main definition, which no identifier can refer to; "
                                                    "move its elements into a sub definition");
                }
                ++element;
            }
        }
    }

    void report_repeated_names() {
        for (std::size_t rule = 1; rule < named_; ++rule) {
            const std::size_t first = first_of_name_.at(rules_[rule]->name());
            if (first == rule || rules_[rule]->name().empty()) continue;
            add(severity::warning, name_place(rule),
                "definition " + name(rule) + " repeats a name: identifiers refer to the first " + name(rule) +
                    ", so this one is never used");
            add_note(name_place(first), "the first " + name(first) + " is here");
        }
    }

    // The main definition and the white-space rule are where parses begin.
    std::vector<bool> reached_from_main() const {
        std::vector<bool> reached(rules_.size(), false);
        std::deque<std::size_t> waiting{0};
        reached[0] = true;
        for (std::size_t rule = 1; rule < named_; ++rule)
            if (is_space_rule(rule)) reached[rule] = true, waiting.push_back(rule);
        for (; !waiting.empty(); waiting.pop_front()) {
            for (const target& what : targets_[waiting.front()]) {
                if (what.kind != target_kind::subdefinition || reached[what.rule]) continue;
                reached[what.rule] = true;
                waiting.push_back(what.rule);
            }
        }
        return reached;
    }

    // Sub definitions that no chain of identifiers from the main definition
    // reaches (repeats of a name are reported as such).
    void report_unused() {
        const std::vector<bool> reached = reached_from_main();
        for (std::size_t rule = 1; rule < named_; ++rule) {
            if (reached[rule] || first_of_name_.at(rules_[rule]->name()) != rule || rules_[rule]->name().empty() ||
                is_space_rule(rule))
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
            for (const std::size_t step : cycle.rules) {
                if (is_group(step)) continue;  // a group is a step within its definition
                chain += (chain.empty() ? "" : " -> ") + rules_[step]->name();
            }
            add(severity::error, element_place(rule, begins_with_[rule][cycle.first_edge].element),
                "left recursion: " + name(rule) + " can reach itself without consuming text (" + chain +
                    "); the parse refuses to enter it again there, so this path never matches");
        }
    }

    void report_empty_repeats() {
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            std::size_t element = 0;
            for (const qen::element& item : rules_[rule]->elements()) {
                if (item.is_repeat() && element_can_be_empty(can_be_empty_before_end_, rule, element, item))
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

    // A solid definition that calls a non-solid one lets white space in:
    // the callee skips white space around its own elements.
    void report_solid_callers() {
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            if (!is_solid(rule)) continue;
            std::size_t element = 0;
            for (const target& what : targets_[rule]) {
                const std::size_t at = element++;
                if (what.kind != target_kind::subdefinition || is_group(what.rule) || rules_[what.rule]->is_solid())
                    continue;
                add(severity::warning, element_place(rule, at),
                    "solid definition " + name(rule) + " calls " + name(what.rule) +
                        ", which is not solid: white space is skipped around the elements of " + name(what.rule) +
                        ", so it can stand inside " + name(rule));
                add_note(name_place(what.rule),
                         "write 'solid " + rules_[what.rule]->name() + "' to read it without white space");
            }
        }
    }

    // A literal that begins with a white-space byte, in a definition that
    // skips white space before each element, is never reached. The bytes are
    // those the parse skips, which the caller may have changed.
    void report_space_literals() {
        const qen::byte_set space = skipped_bytes();
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            if (is_solid(rule) || is_space_rule(owner_[rule])) continue;
            std::size_t element = 0;
            for (const qen::element& item : rules_[rule]->elements()) {
                const std::size_t at = element++;
                if (!begins_only_with(item, space)) continue;
                add(severity::warning, element_place(rule, at),
                    "the white-space literal " + shown(item) + " in " + name(rule) +
                        ", which is not solid, is never matched: white space is skipped before it is tried");
                add_note(name_place(rule), "write 'solid " + rules_[owner_[rule]]->name() +
                                               "' to match white space in it, or leave the white space out");
            }
        }
    }

    // The bytes that white space surely takes before an element: those of
    // the parse options, or, where the text has a white-space rule, the
    // bytes at which that rule surely matches.
    qen::byte_set skipped_bytes() const {
        for (std::size_t rule = 1; rule < named_; ++rule)
            if (is_space_rule(rule)) return surely_matching_bytes(rule, 0);
        return white_space_;
    }
    // The bytes at which a rule matches whatever follows them: for a choice,
    // those of any alternative; for a sequence, those of its first element
    // when every later element never fails. A repeated or optional element
    // counts as its element; the search stops at a depth where a grammar
    // that recurs would otherwise loop.
    qen::byte_set surely_matching_bytes(std::size_t rule, int depth) const {
        qen::byte_set bytes;
        if (depth > 16 || rules_[rule]->elements().empty()) return bytes;
        const bool choice = rules_[rule]->is_alternatives();
        std::size_t element = 0;
        for (const qen::element& item : rules_[rule]->elements()) {
            const std::size_t at = element++;
            if (!choice && at > 0) {
                const failing fails = element_failing(rule, at, item, false);
                if (fails == failing::can || (fails == failing::as_rule && !never_fails_[targets_[rule][at].rule]))
                    return {};
                continue;
            }
            const target& what = targets_[rule][at];
            const qen::byte_set found = what.kind == target_kind::subdefinition && !is_predicate(item)
                                            ? surely_matching_bytes(what.rule, depth + 1)
                                            : single_byte_matches(item);
            for (int byte = 1; byte < 256; ++byte)
                if (found.has(static_cast<unsigned char>(byte))) bytes.add(static_cast<unsigned char>(byte));
        }
        return bytes;
    }

    // A backslash before any byte but " ' \ 0 n t stands for that byte.
    void report_letter_escapes() {
        if (places_.empty() || version2_) return;  // version 2 reads these escapes, or reports them
        for_each_element([&](std::size_t rule, std::size_t element, const qen::element& item) {
            if (item.kind() == qen::element_kind::character || item.kind() == qen::element_kind::string)
                report_letter_escapes_in(element_place(rule, element));
        });
    }
    void report_letter_escapes_in(std::size_t quote_at) {
        const char quote = text_[quote_at];
        for (std::size_t at = quote_at + 1; at + 1 < text_.size() && text_[at] != quote && text_[at] != 0; ++at) {
            if (text_[at] != '\\') continue;
            const char escaped = text_[++at];
            if (std::string_view("\"'\\0nt").find(escaped) != std::string_view::npos) continue;
            const std::string written = std::string("\\") + escaped;
            add(severity::warning, at - 1,
                "'" + written + "' is the byte '" + std::string(1, escaped) +
                    "' itself: a backslash stands before a byte only to mean that byte, except in \\n, \\t, \\0, "
                    "\\\\, \\' and \\\"");
            add_note(at - 1, "write '" + std::string(1, escaped) +
                                 "' without the backslash, or, for a control byte, the byte itself or a class such "
                                 "as CTYPE_space");
            if (quote == '\'') return;
        }
    }

    // In a choice, a literal alternative that begins with an earlier
    // literal alternative never matches: the earlier one wins first.
    void report_hidden_alternatives() {
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            if (!rules_[rule]->is_alternatives()) continue;
            const std::vector<const qen::element*> items = elements_of(rule);
            for (std::size_t later = 1; later < items.size(); ++later) {
                for (std::size_t earlier = 0; earlier < later; ++earlier) {
                    if (!literal_hides(*items[later], *items[earlier])) continue;
                    add(severity::warning, entry_place(rule, later),
                        "alternative " + shown(*items[later]) + " never matches: the earlier alternative " +
                            shown(*items[earlier]) + " matches its beginning first");
                    add_note(entry_place(rule, earlier),
                             "put the longer alternative first, or make the earlier one a sub definition that "
                             "cannot be followed by more of the later");
                    break;
                }
            }
        }
    }
    // Calls visit(rule, element, item) for every element of every rule, the
    // element numbered within its rule.
    template <class Visit>
    void for_each_element(Visit visit) {
        for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
            std::size_t element = 0;
            for (const qen::element& item : rules_[rule]->elements()) visit(rule, element++, item);
        }
    }
    std::vector<const qen::element*> elements_of(std::size_t rule) const {
        std::vector<const qen::element*> items;
        for (const qen::element& item : rules_[rule]->elements()) items.push_back(&item);
        return items;
    }
    // A predicate on an element that matches wherever it is tried (if only
    // empty text) decides nothing: '!' then always fails, '&' always succeeds.
    void report_idle_predicates() {
        for_each_element([&](std::size_t rule, std::size_t at, const qen::element& item) {
            if (!is_predicate(item)) return;
            const failing fails = match_failing(rule, at, item, false);
            if (fails == failing::can || (fails == failing::as_rule && !never_fails_[targets_[rule][at].rule])) return;
            const std::string what = shown(item);
            const bool negated = (item.marks() & not_mark) != 0;
            add(severity::warning, entry_place(rule, at),
                (negated ? "'!' before " : "'&' before ") + what +
                    (negated ? " never succeeds: " : " always succeeds: ") + what +
                    " matches wherever it is tried, if only empty text, so " +
                    (negated ? "this element always fails" : "it tests nothing"));
            add_note(
                element_place(rule, at),
                "make " + what + " consume text (no '?', no part that can match empty text), or drop the predicate");
        });
    }

    void report_empty_and_full_sets() {
        for_each_element([&](std::size_t rule, std::size_t element, const qen::element& item) {
            const std::size_t at = element_place(rule, element);
            const set_extent extent = extent_of_set(item);
            if (extent == set_extent::none) {
                add(severity::warning, at, "the set " + shown(item) + " holds no character, so it never matches");
                add_note(at, "write the characters it is to match; to match only at the end of the text, write '!.'");
            } else if (extent == set_extent::every) {
                add(severity::warning, at, "the set " + shown(item) + " holds every character");
                add_note(at,
                         "write '.', which matches any one character (and a byte that starts no well-formed "
                         "sequence), or leave out of the set what it is not to match");
            }
        });
    }

    void report_caseless_without_letters() {
        for_each_element([&](std::size_t rule, std::size_t element, const qen::element& item) {
            if (item.kind() != qen::element_kind::string || !item.is_caseless() || holds_ascii_letter(item)) return;
            const std::size_t at = element_place(rule, element);
            add(severity::warning, at,
                "'i' does nothing on " + shown(item) + ": only ASCII letters match in either case, and it holds none");
            add_note(at, "write the string without the 'i'");
        });
    }

    // A label shows in the expected list of a failure of its definition
    // tried from a place whose expected list shows: the main definition
    // (whose own label never shows: the list names what it tried), and what
    // an unlabelled definition tried from such a place tries outside its
    // predicates. Inside a labelled definition its own label stands for all
    // it tried, and a predicate adds nothing. So a label is unused on the
    // main definition unless it refers to itself by name, and on a sub
    // definition that the main definition reaches, but only through
    // predicates or labelled definitions.
    void report_hidden_labels() {
        const std::vector<bool> reached = reached_from_main();
        const std::vector<bool> shows = labels_that_show();
        for (std::size_t rule = 0; rule < named_; ++rule) {
            if (rules_[rule]->label().empty() || shows[rule] || !reached[rule]) continue;
            const std::string label = "the label \"" + rules_[rule]->label() + "\" of ";
            if (rule == 0) {
                add(severity::warning, name_place(rule),
                    label + "the main definition " + name(rule) +
                        " never shows: where the text does not match, the expected list names what the main "
                        "definition tried");
                add_note(name_place(rule),
                         "drop the label, or give it to the definitions that " + name(rule) + " refers to");
            } else {
                add(severity::warning, name_place(rule),
                    label + name(rule) +
                        " never shows: every use of it stands inside a predicate or a labelled definition, whose "
                        "label an expected list shows instead");
                add_note(name_place(rule), "drop the label, or give it to the definition that uses " + name(rule));
            }
        }
    }
    std::vector<bool> labels_that_show() const {
        std::vector<bool> shows(rules_.size(), false);
        std::vector<bool> open(rules_.size(), false);
        std::deque<std::size_t> waiting{0};
        open[0] = true;
        for (; !waiting.empty(); waiting.pop_front()) {
            const std::size_t rule = waiting.front();
            std::size_t element = 0;
            for (const qen::element& item : rules_[rule]->elements()) {
                const target& what = targets_[rule][element++];
                if (what.kind != target_kind::subdefinition || is_predicate(item)) continue;
                shows[what.rule] = true;
                if (open[what.rule] || !rules_[what.rule]->label().empty()) continue;
                open[what.rule] = true;
                waiting.push_back(what.rule);
            }
        }
        return shows;
    }

    // Built-in names and the first sub definition of each name, the ones an
    // unknown name may be a misspelling of.
    std::vector<std::string> known_names() const {
        std::vector<std::string> names;
        for (const char* word : {"digit", "xdigit", "lower", "upper", "punct", "space", "alpha", "alnum", "utf8"})
            names.push_back(std::string("CTYPE_") + word);
        for (int code = 0; code < 256; ++code) {
            const std::string word = qen::name_of_code(code);
            if (word != "unknown code") names.push_back("ASCII_" + word);
        }
        for (std::size_t rule = 1; rule < named_; ++rule) names.push_back(rules_[rule]->name());
        return names;
    }

    // The known name nearest to `unknown`, within an edit distance of a third
    // of its length (at most three); empty when none is. A name of one or two
    // bytes gets no suggestion: one edit there is half the name.
    std::string nearest_name(std::string_view unknown) {
        if (known_names_.empty()) known_names_ = known_names();
        const std::size_t allowed = std::min<std::size_t>(unknown.size() / 3, 3);
        if (allowed == 0) return {};
        std::string best;
        std::size_t best_distance = allowed + 1;
        for (const std::string& known : known_names_) {
            const std::size_t distance = edit_distance(unknown, known, best_distance);
            if (distance < best_distance) best = known, best_distance = distance;
        }
        return best;
    }
    // Edits (insert, delete, replace, swap two neighbours) from a to b, or
    // `limit` when there are at least that many.
    static std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t limit) {
        if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) >= limit) return limit;
        std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            row[0] = i;
            std::size_t smallest = row[0];
            for (std::size_t j = 1; j <= b.size(); ++j) {
                row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    row[j] = std::min(row[j], before[j - 2] + 1);
                smallest = std::min(smallest, row[j]);
            }
            if (smallest >= limit) return limit;
            std::swap(before, last);
            std::swap(last, row);
        }
        return std::min(last[b.size()], limit);
    }

    // A version 2 parse must match the whole text, so a main definition that
    // can also match empty text misleads no parse.
    void report_empty_main() {
        if (!can_be_empty_[0]) return;
        if (!consumes_[0]) {
            add(severity::error, name_place(0),
                "the main definition " + name(0) + " can match only empty text, so no text but white space parses");
        } else if (!version2_) {
            add(severity::warning, name_place(0),
                "the main definition " + name(0) +
                    " can match empty text; a parse then fails where it matches nothing instead of naming what "
                    "was expected there");
        }
    }

    const std::string& text_;
    const qen::byte_set white_space_;
    const bool version2_;
    std::vector<definition_place> places_;
    std::vector<const qen::definition*> rules_;  // the main definition, the sub definitions in order, the groups
    std::size_t named_ = 0;                      // the rules before the groups
    std::vector<std::size_t> owner_;             // per rule: the named definition it stands in
    std::unordered_map<const qen::definition*, std::size_t> group_rule_;
    std::vector<bool> never_fails_;
    std::unordered_map<std::string, std::size_t> first_of_name_;
    std::vector<std::vector<target>> targets_;
    std::vector<bool> can_be_empty_;
    std::vector<bool> can_be_empty_before_end_;  // a repetition that stops only at the end of the text is fine
    std::vector<bool> consumes_;
    std::vector<std::vector<edge>> begins_with_;
    std::vector<finding> findings_;
    std::vector<std::string> known_names_;
};

bool is_blank(const std::string& text) {
    const std::size_t end = text.find('\0');
    return text.substr(0, end).find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

}  // namespace

std::vector<diagnostic> check_book(const qen::book& grammar, const std::string& text, const check_options& options) {
    return grammar_checker(grammar, text, options.white_space).findings();
}

std::vector<diagnostic> reading_faults(const std::string& text, const std::vector<qen::report>& reading_reports) {
    if (is_blank(text)) return {placed(severity::error, diagnostic::no_place, "the grammar holds no definition")};
    return grammar_faults(reading_reports);
}

std::vector<diagnostic> check_grammar_text(const qen::book& grammar, const std::string& text,
                                           const std::vector<qen::report>& reading_reports,
                                           const check_options& options) {
    std::vector<diagnostic> all = reading_faults(text, reading_reports);
    if (is_blank(text)) return all;
    std::vector<diagnostic> findings = check_book(grammar, text, options);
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
    return check_grammar(definition_text, check_options());
}

std::vector<diagnostic> check_grammar(std::string_view definition_text, const check_options& options) {
    const std::string text(definition_text);
    book grammar;
    report_list reports;
    grammar.make(text, reports);
    return nested(detail::check_grammar_text(grammar, text, reports.reports, options), text);
}

std::vector<diagnostic> grammar_text_faults(std::string_view definition_text) {
    const std::string text(definition_text);
    book grammar;
    report_list reports;
    grammar.make(text, reports);
    return nested(detail::reading_faults(text, reports.reports), text);
}

}  // namespace qen
