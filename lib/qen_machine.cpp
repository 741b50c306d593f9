// The matching machine. Each sub definition being matched is a frame on a
// heap vector; the loop in `run` moves between a handful of states (pick the
// next element, try it, it matched, it failed, the definition ended) that
// stand for the returns of the recursive operations in reference/qen_book_compare.cpp.
// Every step those operations take here is taken in the same order: the
// work counted, the fast path of literal_starts, the checks before a sub
// definition is entered and the notes of the furthest failure.
#include "qen_machine.h"

#include <algorithm>
#include <cstring>

#include "qen_character_table.h"
#include "qen_machine_frame.h"
#include "qen_node_builder.h"
#include "qen_report.h"
#include "qen_report_kinds.h"
#include "qen_tree_access.h"
#include "qen_tree_shape.h"

namespace qen::detail {

// ---------------------------------------------------------------------------
// The tally
// ---------------------------------------------------------------------------

machine_tally::machine_tally(const machine_program& program, const std::string& text, const parse_options& options)
    : program_(program),
      text_(text.c_str()),
      work_budget_(work_budget_for(options, text.size())),
      node_budget_(node_budget_for(options, text.size())),
      places_(program.expectation_count(), 0) {}

// The first step beyond a budget is reported; the parse gives up there.
// A parse given a stop gives up silently, once its watch has looked.
bool machine_tally::refuse_work() {
    if (stop_watch_ != nullptr) {
        if (!has_given_up()) {
            stop_watch_->stopped();
            give_up(parse_failure::work_budget);
        }
        return false;
    }
    if (!has_given_up()) {
        report_work_refused(work_budget_, furthest_);
        give_up(parse_failure::work_budget);
    }
    return false;
}

bool machine_tally::refuse_node() {
    if (!has_given_up()) {
        report_node_refused(node_budget_, furthest_);
        give_up(parse_failure::node_budget);
    }
    return false;
}

void machine_tally::give_up(parse_failure why) {
    failure_ = why;
    failure_place_ = furthest_ != nullptr ? furthest_ : text_;
}

// As parse_context::note_definition_failure: a definition that failed
// without getting past `at` stands for all it tried there.
void machine_tally::note_definition_failure(const expectation_mark& entry, const char* at, std::uint32_t rule_item) {
    if (furthest_ > at) return;
    if (furthest_ == at) {
        if (entry.furthest == at) {
            cut_expected(std::min(entry.count, expected_count_));
        } else {
            clear_expected();
        }
    }
    note_failure(at, rule_item);
}

std::vector<expectation> machine_tally::expected() const {
    std::vector<expectation> items;
    const std::size_t element_count = program_.elements.size();
    for (std::size_t i = 0; i < expected_count_; ++i) {
        const std::uint32_t what = expected_[i];
        if (what < element_count) {
            items.push_back({program_.elements[what].source, nullptr});
        } else if (what - element_count < program_.rules.size()) {
            items.push_back({nullptr, program_.rules[what - element_count].source});
        } else {
            items.push_back({});
        }
    }
    return items;
}

// ---------------------------------------------------------------------------
// The machine
// ---------------------------------------------------------------------------

namespace {

// The bytes of the message of definition_not_found for that name and a
// rest of the text of that length.
std::size_t not_found_message_size(const char* name, std::size_t rest) {
    return std::strlen("definition [] is not found.\n.\n") + std::strlen(name) + rest;
}

// Where the loop of `run` goes next.
enum class state { select, attempt, matched, failed, done, succeeded, rule_failed };

// string literal: its bytes at the cursor. Equal to the strncmp of the
// reference, since the literal holds no zero byte: a text too short for it
// would differ at its terminating zero.
bool string_at(const char* cursor, const char* end, const machine_element& step) {
    const auto length = static_cast<std::size_t>(step.value);
    return static_cast<std::size_t>(end - cursor) >= length && std::memcmp(cursor, step.text, length) == 0;
}

}  // namespace

machine_parse::machine_parse(std::shared_ptr<const machine_program> program, const std::string& text,
                             const parse_options& options, bool skips_nothing)
    : hold_(std::move(program)),
      program_(*hold_),
      text_(text.c_str()),
      end_(text.c_str() + text.size()),
      strict_(options.strict),
      max_depth_(options.max_depth),
      shape_(options.shape),
      tally_(program_, text, options),
      tree_(make_packed_tree(program_.names)),
      active_at_(program_.rules.size(), nullptr) {
    set_up_space(text, options, skips_nothing);
    frames_.reserve(64);
    tree_->set_text(std::string_view(text));
    tree_->open_definition(0, 0);  // the root
}

machine_parse::~machine_parse() = default;

// A report that prints the rest of the text costs a step per
// bytes_per_work_step bytes it prints. It copies that rest, so it is made
// only when the route will deliver it: a grammar that tries a missing name at
// every byte would otherwise copy the text once per byte after the bound is
// reached, quadratic in the text. One that no longer fits leaves the reports
// out without being made.
void machine_parse::report_not_found(const char* name, const char* cursor) {
    const std::size_t rest = std::strlen(cursor);
    if (!tally_.take_work(1 + rest / bytes_per_work_step) || reports_left_out()) return;
    if (not_found_message_size(name, rest) > report_room(report_kind::name_not_found)) return leave_reports_out();
    report_name_not_found(name, cursor);
}

void machine_parse::fail_with_report(void (*report)(const char* at), const char* cursor) {
    if (tally_.take_work(1)) report(cursor);
}

// The fast path of literal_starts: the first step must fail at this byte.
// At the end of the text a sequence succeeds without trying an element.
bool machine_parse::cannot_start(const char* cursor, const char* first_step, const byte_set& starts) const {
    if (*cursor == 0 && (!strict_ || cursor >= end_)) return false;
    return *first_step == 0 || !starts.has(static_cast<unsigned char>(*first_step));
}

bool machine_parse::refuse_left_recursion(const machine_rule& sub, const char* cursor) {
    if (reports_left_out()) return false;
    report_left_recursion(sub.source->name(), cursor);
    return false;
}

bool machine_parse::refuse_nesting(const machine_rule& sub, const char* cursor) {
    if (reports_left_out()) return false;
    report_nesting_too_deep(sub.source->name(), max_depth_, cursor);
    return false;
}

// match_subdefinition up to the match of its definition: the checks, and
// a new frame with the definition's record opened (entered). Failed when
// the attempt failed before that; matched, with the cursor after it, for a
// labelled token scanned without frames.
inline machine_parse::step_result machine_parse::enter(const machine_element& step, const char*& cursor) {
    if (*cursor == 0 && !strict_) return step_result::failed;
    if (!tally_.take_work(1)) return step_result::failed;
    const auto number = static_cast<std::uint32_t>(step.value);
    const machine_rule& sub = program_.rules[number];
    // Frames hold non-decreasing positions from the outside in, so the rule
    // was entered at the cursor exactly when its innermost frame was.
    if (active_at_[number] == cursor) {
        refuse_left_recursion(sub, cursor);
        return step_result::failed;
    }
    if (static_cast<int>(frames_.size()) > max_depth_) {
        refuse_nesting(sub, cursor);
        return step_result::failed;
    }
    const char* first_step = cursor;
    if (!sub.solid) skip(first_step);
    if (sub.has_starts && cannot_start(cursor, first_step, sub.starts)) {
        tally_.note_failure(first_step, rule_item(number));
        return step_result::failed;
    }
    if (!may_make_node()) return step_result::failed;
    if (sub.fails_at_first.has(static_cast<unsigned char>(*first_step)) &&
        fail_without_frame(number, cursor, first_step))
        return step_result::failed;
    if (sub.scan_depth != 0 && static_cast<int>(frames_.size() + sub.scan_depth) <= max_depth_)
        return scan_token(number, cursor);

    if (sub.labelled) begin_labelled(sub);
    frames_.emplace_back(program_, number, first_step, active_at_[number], tally_.mark(), tree_->mark());
    // A token opens no record: it becomes one leaf when it ends.
    if (token_depth_ == 0 && !sub.token) tree_->open_definition(sub.name, offset(cursor));
    if (sub.token) ++token_depth_;
    active_at_[number] = cursor;
    return step_result::entered;
}

// Fast path of a choice: the alternatives that must fail at the byte where
// they would be tried (see machine_element::fails_at) are passed over, with
// all that trying them one by one does: the same work, and each noted as a
// failure at the same place. Each alternative is tried from the same
// cursor, so each skips the same white space to the same byte. A sub
// definition is passed over only where its attempt makes no report (left
// recursion, nesting) and its first step begins at that byte; an
// alternative whose work would not fit the budget is left to be tried. (A
// sub definition with literal starts reads a byte before it can enter any
// other, so it is never active where it is tried again; that test is a
// guard.)
void machine_parse::pass_quick_failures(frame& f, const char* cursor) {
    const char* element_start = cursor;
    if (!f.solid) skip(element_start);
    const auto byte = static_cast<unsigned char>(*element_start);
    if (byte == 0) return;
    const std::uint64_t units = 1 + static_cast<std::size_t>(element_start - cursor) / bytes_per_work_step;
    const bool may_nest = static_cast<int>(frames_.size()) <= max_depth_;
    const machine_element* passed = f.at;
    std::uint64_t work = 0;
    for (; passed != f.end && passed->fails_at.has(byte); ++passed) {
        if (passed->step == machine_step::subdefinition) {
            const auto number = static_cast<std::uint32_t>(passed->value);
            if (!may_nest || active_at_[number] == element_start ||
                (may_skip_at(byte) && !program_.rules[number].solid))
                break;
        }
        if (!tally_.has_work_left(work + units + passed->failure_units)) break;
        work += units + passed->failure_units;
    }
    tally_.take_work(work);
    tally_.note_failures(element_start, f.at, passed);
    f.at = passed;
}

// Fast path of a sub definition that fails at the byte where its first step
// begins (see machine_rule::fails_at_first): the attempt, once past the
// checks of `enter`, takes the work of the elements it tries and notes its
// own failure, as matching it in a frame of its own would, without the frame
// and its record. Every element starts at that byte: a definition's elements
// all skip the same white space from the same cursor, and a sub definition
// among them is passed only where its attempt makes no report and its first
// step begins there too. The failures of the elements need no notes: all
// stand at that byte, where the definition's own failure cuts the expected
// list back to what it was at entry before it notes itself. A group notes
// nothing of its own, so there the elements' failures are noted, in the
// order their tries would note them. Called only at a byte of
// fails_at_first (never the zero byte); false, with nothing done, when the
// fast path does not apply there.
bool machine_parse::fail_without_frame(std::uint32_t number, const char* cursor, const char* first_step) {
    const machine_rule& sub = program_.rules[number];
    const auto byte = static_cast<unsigned char>(*first_step);
    const bool may_nest = static_cast<int>(frames_.size()) + 1 <= max_depth_;
    for (std::uint32_t i = sub.failing_subdefinitions_from; i < sub.failing_subdefinitions_to; ++i) {
        const std::uint32_t nested = program_.failing_subdefinitions[i];
        if (!may_nest || active_at_[nested] == first_step || (may_skip_at(byte) && !program_.rules[nested].solid))
            return false;
    }
    const std::uint64_t units = 1 + static_cast<std::size_t>(first_step - cursor) / bytes_per_work_step;
    const std::uint64_t work = units * sub.failing_elements + sub.failing_units;
    if (!tally_.has_work_left(work)) return false;
    tally_.take_work(work);
    if (sub.group) {
        const machine_element* first = program_.elements.data() + sub.first;
        tally_.note_failures(first_step, first, first + sub.failing_elements);
    } else {
        tally_.note_failure(first_step, rule_item(number));
    }
    return true;
}

// match_element and compare1 for one element of the frame: white space, the
// work, then the element by kind. A sub definition that may be entered
// leaves a new frame and the answer `entered`. Kept inside the state loop,
// its one caller: called out of line it costs the loop a sixth of its speed.
[[gnu::always_inline]] inline machine_parse::step_result machine_parse::attempt(frame& f, const machine_element& step,
                                                                                const char*& cursor) {
    if (!begin_element(f, cursor)) return step_result::failed;
    const unsigned char byte = static_cast<unsigned char>(*cursor);
    switch (step.step) {
        case machine_step::character:
            if (byte == 0 || byte != step.byte) return note(cursor, step);
            if (!add_leaf(character_leaf, *cursor, cursor, 1)) return step_result::failed;
            ++cursor;
            return step_result::matched;
        case machine_step::string:
            if (!tally_.take_work(1 + static_cast<std::size_t>(step.value) / bytes_per_work_step))
                return step_result::failed;
            if (!string_at(cursor, end_, step)) return note(cursor, step);
            if (!add_leaf(string_leaf, ' ', cursor, static_cast<std::uint32_t>(step.value))) return step_result::failed;
            cursor += step.value;
            return step_result::matched;
        case machine_step::character_class:
            if (byte == 0 || !byte_in_class(byte, step.value) || !add_leaf(step.leaf_name, *cursor, cursor, 1))
                return note(cursor, step);
            ++cursor;
            return step_result::matched;
        case machine_step::named_character:
            if (byte == 0 || byte != step.value || !add_leaf(step.leaf_name, *cursor, cursor, 1))
                return note(cursor, step);
            ++cursor;
            return step_result::matched;
        case machine_step::subdefinition:
            return enter(step, cursor);
        case machine_step::not_found:
            report_not_found(step.text, cursor);
            return step_result::failed;
        case machine_step::null_element:
            fail_with_report(report_null_element, cursor);
            return step_result::failed;
        case machine_step::unknown_kind:
            fail_with_report(report_unknown_element_kind, cursor);
            return step_result::failed;
        case machine_step::character_set:
        case machine_step::any_character:
        case machine_step::caseless_string:
            return attempt_character(step, cursor);
        case machine_step::group:
            return enter_group(step, cursor) ? step_result::entered : step_result::failed;
    }
    return step_result::failed;
}

machine_parse::step_result machine_parse::note(const char* at, const machine_element& step) {
    tally_.note_failure(at, static_cast<std::uint32_t>(&step - program_.elements.data()));
    return step_result::failed;
}

// The repetition of a step that reads one byte (a character, a class, a
// named character), after its first match: the matches that follow, in a
// loop of their own, each taking exactly the steps of `attempt` and the
// `matched` state. Ends when the step fails, with the frame's element
// fields set by that last attempt; gives the cursor then.
const char* machine_parse::repeat_byte_step(frame& f, const machine_element& step, const char* cursor) {
    const auto id = static_cast<std::uint32_t>(&step - program_.elements.data());
    while (true) {
        if (!begin_element(f, cursor)) return cursor;
        const auto byte = static_cast<unsigned char>(*cursor);
        bool matches = false;
        if (byte != 0) {
            switch (step.step) {
                case machine_step::character:
                    matches = byte == step.byte;
                    break;
                case machine_step::character_class:
                    matches = byte_in_class(byte, step.value);
                    break;
                default:
                    matches = byte == step.value;
                    break;
            }
        }
        if (!matches) {
            tally_.note_failure(cursor, id);
            return cursor;
        }
        if (!add_leaf(step.leaf_name, *cursor, cursor, 1)) {
            if (step.step != machine_step::character) tally_.note_failure(cursor, id);
            return cursor;
        }
        ++cursor;
        f.last_matched_end = cursor;
        if (!f.solid) skip(cursor);
    }
}

// The state an empty repetition restores. An element that always reads a
// byte when it matches never makes an empty one, so it needs none.
void machine_parse::begin_repetition(frame& f, const machine_element& step) {
    if (!step.may_match_empty) return;
    f.repeat_last_end = f.last_matched_end;
    f.repeat_mark = tree_->mark();
}

void machine_parse::leave() {
    active_at_[frames_.back().rule_number] = frames_.back().outer_active;
    frames_.pop_back();
}

// Runs the frames until the piece's frame ends; true when its definition
// matched. The states and the operations they stand for:
//   select      match_alternatives / match_sequence: the next element, or the end
//   attempt     match_element up to compare1
//   matched     match_element after compare1 matched, then match_repeats
//   done        the element (and its repetition) is through
//   failed      match_element restores the cursor; the choice or sequence goes on
//   succeeded   match_subdefinition after its definition matched
//   rule_failed match_subdefinition after its definition failed
bool machine_parse::run(const char*& piece_cursor) {
    const char* cursor = piece_cursor;  // a local, so that it stays in a register
    frame* f = &frames_.back();
    const machine_element* step = f->at;
    // The span the element that just matched covers: its own bytes, or for
    // a sub definition the span of that definition, without the white space
    // its elements skipped around them.
    const char* matched_begin = nullptr;
    const char* matched_end = nullptr;
    state next = state::select;
    while (true) {
        switch (next) {
            case state::select:
                if (f->at == f->end || (!strict_ && *cursor == 0)) {
                    next = f->alternatives ? state::rule_failed : state::succeeded;
                    break;
                }
                if (f->alternatives) {
                    pass_quick_failures(*f, cursor);
                    if (f->at == f->end) {
                        next = state::rule_failed;
                        break;
                    }
                }
                step = f->at;
                next = state::attempt;
                break;
            case state::attempt:
                if (step->predicate != 0) begin_predicate(*f);
                switch (attempt(*f, *step, cursor)) {
                    case step_result::matched:
                        matched_begin = f->element_start;
                        matched_end = cursor;
                        next = state::matched;
                        break;
                    case step_result::failed:
                        next = state::failed;
                        break;
                    case step_result::entered:
                        f = &frames_.back();
                        next = state::select;
                        break;
                }
                break;
            case state::matched:
                if (f->predicate_pending) {
                    cursor = f->element_begin;
                    next = end_predicate(*f, *step, true) ? state::done : state::failed;
                    if (next == state::done && !f->solid) skip(cursor);
                    break;
                }
                if (matched_begin != nullptr) {  // a group that matched nothing leaves the span as it was
                    if (f->first_matched == nullptr) f->first_matched = matched_begin;
                    f->last_matched_end = matched_end;
                }
                if (!f->solid) skip(cursor);
                next = state::done;
                if (f->repeating) {
                    if (step->reads_one_byte) {
                        cursor = repeat_byte_step(*f, *step, cursor);
                        next = state::failed;
                        break;
                    }
                    if (step->step == machine_step::character_set) {
                        cursor = repeat_set_step(*f, *step, cursor);
                        next = state::failed;
                        break;
                    }
                    if (cursor != f->element_begin) {  // where this repetition began
                        begin_repetition(*f, *step);
                        next = state::attempt;
                        break;
                    }
                    tree_->rollback(f->repeat_mark);  // the empty match is undone
                    f->last_matched_end = f->repeat_last_end;
                    f->repeating = false;
                } else if (step->repeat) {
                    f->repeating = true;
                    begin_repetition(*f, *step);
                    next = state::attempt;
                }
                break;
            case state::done:
                if (f->alternatives) {
                    next = state::succeeded;
                    break;
                }
                ++f->at;
                next = state::select;
                break;
            case state::failed:
                cursor = f->element_begin;
                if (f->predicate_pending && end_predicate(*f, *step, false)) {
                    if (!f->solid) skip(cursor);
                    next = state::done;
                } else if (f->repeating) {
                    f->repeating = false;
                    next = state::done;
                } else if (f->alternatives || step->omittable) {
                    ++f->at;
                    next = state::select;
                } else {
                    next = state::rule_failed;
                }
                break;
            case state::succeeded:
                if (frames_.size() == 1) {
                    piece_cursor = cursor;
                    return true;
                }
                if (tally_.has_given_up()) {
                    next = state::rule_failed;
                    break;
                }
                // A definition that matched no element covers the empty span
                // where it was tried: the outer frame's element start.
                matched_begin = f->first_matched;
                matched_end = f->last_matched_end;
                if (f->rule->group) {
                    leave();
                    f = &frames_.back();
                    step = f->at;
                    next = state::matched;
                    break;
                }
                if (matched_begin == nullptr) matched_begin = matched_end = frames_[frames_.size() - 2].element_start;
                if (f->rule->token || f->rule->labelled) {
                    end_token_or_label(*f, matched_begin, matched_end, true);
                } else if (token_depth_ == 0) {
                    tree_->close_definition(f->start.words, offset(matched_begin), offset(matched_end));
                }
                leave();
                f = &frames_.back();
                step = f->at;
                next = state::matched;
                break;
            case state::rule_failed:
                if (frames_.size() == 1) {
                    piece_cursor = cursor;
                    return false;
                }
                if (f->rule->labelled || f->rule->token) end_token_or_label(*f, nullptr, nullptr, false);
                if (!f->rule->group) tally_.note_definition_failure(f->entry, f->first_step, rule_item(f->rule_number));
                tree_->rollback(f->start);
                leave();
                f = &frames_.back();
                step = f->at;
                next = state::failed;
                break;
        }
    }
}

bool machine_parse::match_piece(const char* at, const char*& end, const char*& first_matched,
                                const char*& last_matched_end) {
    const machine_rule& main = program_.rules[0];
    const char* cursor = at;
    if (!main.solid) skip(cursor);
    attempt_ = tree_->open_definition(main.name, offset(cursor));
    frames_.clear();
    frames_.emplace_back(program_, 0, cursor, nullptr, tally_.mark(), tree_->mark());
    const bool matched = run(cursor) && !tally_.has_given_up();
    first_matched = frames_[0].first_matched;
    last_matched_end = frames_[0].last_matched_end;
    if (matched && first_matched != nullptr) {
        tree_->close_definition(attempt_, offset(first_matched), offset(last_matched_end));
    } else {
        tree_->close_definition(attempt_);
    }
    if (matched && !main.solid) skip(cursor);
    end = cursor;
    return matched;
}

// The attempt's record printed through a node that stands for it.
void machine_parse::print_attempt(printer& out) {
    tree_->freeze();
    const packed_record attempt = tree_->record(attempt_);
    std::unique_ptr<node> standing(node_builder::make_definition(tree_->name(attempt.name), attempt.begin));
    if (attempt.has_children()) node_builder::set_packed_children(*standing, *tree_, attempt_);
    standing->print_tree(out);
}

std::unique_ptr<node> machine_parse::take_root(const char* first_piece, const char* last_piece_end) {
    if (first_piece != nullptr) {
        tree_->close_definition(0, offset(first_piece), offset(last_piece_end));
    } else {
        tree_->close_definition(0);
    }
    tree_->freeze();
    if (shape_ != tree_shape::full)
        tree_ = shape_tree(*tree_, shape_, solid_names(), std::string_view(text_, end_ - text_));
    std::unique_ptr<node> root(node_builder::make_definition("", 0));
    if (first_piece != nullptr) node_builder::set_span(*root, offset(first_piece), offset(last_piece_end));
    if (tree_->record(0).has_children()) node_builder::set_packed_children(*root, *tree_, 0);
    return root;
}

// By name number, whether the definition of that name is solid; where two
// definitions share a name, the first one's (the one a lookup finds).
std::vector<bool> machine_parse::solid_names() const {
    std::vector<bool> solid(program_.names->names.size(), false);
    std::vector<bool> seen(solid.size(), false);
    for (const machine_rule& rule : program_.rules) {
        if (seen[rule.name]) continue;
        seen[rule.name] = true;
        solid[rule.name] = rule.solid;
    }
    return solid;
}

tree machine_parse::take_value() {
    return tree_access::share(*tree_);
}

}  // namespace qen::detail
