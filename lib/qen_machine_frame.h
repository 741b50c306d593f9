// The frame of the matching machine, shared by the files its steps live in.
#pragma once

#include "qen_machine.h"

namespace qen::detail {

// A definition being matched: the piece (frames_[0]) or a sub definition.
// Made for every sub definition entered, so it sets only the fields read
// before they are written (the element and repetition fields are set by
// the attempts).
struct machine_parse::frame {
    frame(const machine_program& program, std::uint32_t number, const char* step_at, const char* outer,
          expectation_mark on_entry, packed_mark records_before)
        : rule(&program.rules[number]),
          at(program.elements.data() + rule->first),
          end(at + rule->count),
          solid(rule->solid),
          alternatives(rule->alternatives),
          rule_number(number),
          first_step(step_at),
          outer_active(outer),
          entry(on_entry),
          start(records_before) {}

    const machine_rule* rule;
    const machine_element* at;   // the element being tried
    const machine_element* end;  // past the rule's last element
    bool solid;
    bool alternatives;
    bool repeating = false;  // the element matched once and is being repeated
    const char* first_matched = nullptr;
    const char* last_matched_end = nullptr;
    const char* element_begin;       // the cursor before the element's white space (and its repetition)
    const char* element_start;       // where the element itself was tried
    const char* repeat_last_end;     // last_matched_end before this repetition
    packed_mark repeat_mark;         // the records before it
    packed_mark predicate_mark;      // the records before a predicate's element
    bool predicate_pending = false;  // its element is being tried
    std::uint32_t rule_number;
    const char* first_step;    // after the white space the sub definition's elements skip
    const char* outer_active;  // the rule's active_at_ before this frame
    expectation_mark entry;    // the expected list at entry
    packed_mark start;         // the records before its own
};

inline bool machine_parse::begin_element(frame& f, const char*& cursor) {
    const char* start = cursor;
    if (!f.solid) skip(cursor);
    f.element_begin = start;
    f.element_start = cursor;
    return tally_.take_work(1 + static_cast<std::size_t>(cursor - start) / bytes_per_work_step);
}

}  // namespace qen::detail
