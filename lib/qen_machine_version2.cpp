// The machine's steps for the constructs of version 2 definition texts:
// sets, the any character and case-insensitive strings (each one leaf),
// groups (a frame without a record of its own) and predicates (an element
// tried for its answer, after which the cursor, the tree and the expected
// list are put back).
#include <cstring>

#include "qen_character_set.h"
#include "qen_machine.h"
#include "qen_machine_frame.h"

namespace qen::detail {

namespace {

bool caseless_at(const char* cursor, const char* end, const char* text, std::size_t length) {
    if (static_cast<std::size_t>(end - cursor) < length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (ascii_lower(cursor[i]) != ascii_lower(text[i])) return false;
    return true;
}

}  // namespace

// A zero byte ends the text unless the parse is strict, as for every step.
machine_parse::step_result machine_parse::attempt_character(const machine_element& step, const char*& cursor) {
    const char* end = !strict_ && *cursor == 0 ? cursor : end_;
    std::size_t length = 0;
    std::uint32_t leaf = character_leaf;
    char byte = *cursor;
    switch (step.step) {
        case machine_step::character_set:
            length = match_set(program_.sets[static_cast<std::size_t>(step.value)], cursor, end);
            break;
        case machine_step::any_character:
            length = match_any(cursor, end);
            break;
        default:  // caseless_string; the empty one matches everywhere
            if (!tally_.take_work(1 + static_cast<std::size_t>(step.value) / bytes_per_work_step))
                return step_result::failed;
            if (!caseless_at(cursor, end, step.text, static_cast<std::size_t>(step.value))) return note(cursor, step);
            leaf = string_leaf;
            byte = ' ';
            length = static_cast<std::size_t>(step.value);
            if (!add_leaf(leaf, byte, cursor, static_cast<std::uint32_t>(length))) return step_result::failed;
            cursor += length;
            return step_result::matched;
    }
    if (length == 0) return note(cursor, step);
    if (!add_leaf(leaf, byte, cursor, static_cast<std::uint32_t>(length))) return step_result::failed;
    cursor += length;
    return step_result::matched;
}

// The repetition of a set after its first match, in a loop of its own that
// takes exactly the steps of `attempt` and the `matched` state each time (as
// repeat_byte_step does for the steps that read one byte).
const char* machine_parse::repeat_set_step(frame& f, const machine_element& step, const char* cursor) {
    const character_set& set = program_.sets[static_cast<std::size_t>(step.value)];
    if (f.solid && token_depth_ != 0) {
        if (const char* end = repeat_set_in_token(f, step, set, cursor)) return end;
    }
    while (true) {
        if (!begin_element(f, cursor)) return cursor;
        const char* end = !strict_ && *cursor == 0 ? cursor : end_;
        const std::size_t length = match_set(set, cursor, end);
        if (length == 0) {
            note(cursor, step);
            return cursor;
        }
        if (!add_leaf(character_leaf, *cursor, cursor, static_cast<std::uint32_t>(length))) return cursor;
        cursor += length;
        f.last_matched_end = cursor;
        if (!f.solid) skip(cursor);
    }
}

// The same repetition within a token in a solid frame, where the matches
// write nothing and skip nothing: they are only counted, in a tight loop,
// and take their work (one unit a try, the failing one included) at once.
// Null, with nothing done, when that work does not fit the budget: the
// loop of repeat_set_step then takes the tries one by one.
const char* machine_parse::repeat_set_in_token(frame& f, const machine_element& step, const character_set& set,
                                               const char* cursor) {
    std::uint64_t matches = 0;
    const char* at = past_set(set, cursor, true, matches);
    if (!tally_.has_work_left(matches + 1)) return nullptr;
    tally_.take_work(matches + 1);
    if (matches != 0) f.last_matched_end = at;
    f.element_begin = at;
    f.element_start = at;
    note(at, step);
    return at;
}

// Past the set's matches from `at`: one, or with `repeat` all that follow
// one another, in a tight loop over ASCII bytes (the bulk of a string's
// characters). Counts the matches into `matches`.
const char* machine_parse::past_set(const character_set& set, const char* at, bool repeat, std::uint64_t& matches) {
    do {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x80) {
            if (at >= end_ || !set.ascii[byte] || (byte == 0 && !strict_)) break;
            ++at;
        } else {
            const std::size_t length = match_set(set, at, end_);
            if (length == 0) break;
            at += length;
        }
        ++matches;
    } while (repeat);
    return at;
}

// A group's elements run in a frame of their own that opens no record: what
// they make becomes part of the enclosing definition's node. A group that
// must fail at its first byte fails without the frame (fail_without_frame).
bool machine_parse::enter_group(const machine_element& step, const char* cursor) {
    if (*cursor == 0 && !strict_) return false;
    if (!tally_.take_work(1)) return false;
    const auto number = static_cast<std::uint32_t>(step.value);
    const machine_rule& group = program_.rules[number];
    if (static_cast<int>(frames_.size()) > max_depth_) return refuse_nesting(group, cursor);
    const char* first_step = cursor;
    if (!group.solid) skip(first_step);
    if (group.fails_at_first.has(static_cast<unsigned char>(*first_step)) &&
        fail_without_frame(number, cursor, first_step))
        return false;
    frames_.emplace_back(program_, number, cursor, active_at_[number], tally_.mark(), tree_->mark());
    active_at_[number] = cursor;
    return true;
}

void machine_parse::begin_labelled(const machine_rule&) {
    tally_.save(label_tallies_.push());
}

// A token that matched becomes one leaf of its name holding its span and
// its first byte; neither it nor anything below it wrote a record (see
// enter and add_leaf). A
// labelled definition that matched or failed: the notes of what it tried
// inside are undone (its failure then notes itself alone).
void machine_parse::end_token_or_label(frame& f, const char* begin, const char* end, bool matched) {
    if (f.rule->labelled) {
        tally_.restore(label_tallies_.top());
        label_tallies_.pop();
    }
    if (f.rule->token) --token_depth_;
    if (!matched || token_depth_ != 0) return;  // within a token nothing is written
    if (!f.rule->token) {
        tree_->close_definition(f.start.words, offset(begin), offset(end));
        return;
    }
    add_leaf(f.rule->name, begin != end ? *begin : ' ', begin, static_cast<std::uint32_t>(end - begin));
}

void machine_parse::begin_predicate(frame& f) {
    f.predicate_mark = tree_->mark();
    f.predicate_pending = true;
    tally_.save(predicate_tallies_.push());
}

bool machine_parse::end_predicate(frame& f, const machine_element& step, bool element_matched) {
    f.predicate_pending = false;
    tree_->rollback(f.predicate_mark);
    tally_.restore(predicate_tallies_.top());
    predicate_tallies_.pop();
    const bool holds = element_matched == ((step.predicate & and_mark) != 0);
    if (!holds) note(f.element_start, step);  // the text fails here, at the predicate
    return holds;
}

}  // namespace qen::detail
