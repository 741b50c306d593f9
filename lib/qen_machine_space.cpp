// The white-space rule of a version 2 book on the machine. A rule that only
// repeats single bytes becomes the byte table the machine skips by anyway,
// so it costs what the parse option's set costs. Any other rule is matched
// by a second machine over the same text, which writes no records, skips no
// white space inside the rule and keeps its own expected list: a failure
// inside the rule is never what the parse expected, and a rule that fails
// skips nothing.
#include <cstring>

#include "qen_definition_read2.h"
#include "qen_machine.h"
#include "qen_machine_frame.h"

namespace qen::detail {

namespace {

// Whether matching `item` reads exactly one byte of those it adds to
// `bytes`, never the zero byte: a character literal, or a set of ASCII
// characters only (a negated set or one beyond ASCII reads more than a byte).
bool add_single_bytes(const element& item, bool (&bytes)[256]) {
    if (item.marks() != 0 && item.marks() != (omittable_mark | repeat_mark) && item.marks() != repeat_mark)
        return false;
    if (item.kind() == element_kind::character) {
        const auto byte = static_cast<unsigned char>(item.character());
        bytes[byte] = true;
        return byte != 0;
    }
    if (item.kind() != element_kind::set) return false;
    const character_set set = read_written_set(item);
    if (set.negated) return false;
    for (const character_range& range : set.ranges) {
        if (range.first == 0 || range.last >= 0x80) return false;
        for (std::uint32_t code = range.first; code <= range.last; ++code) bytes[code] = true;
    }
    return true;
}

// The bytes of a rule that is one repeated single-byte element, or one
// repeated group of such alternatives: `?*[ \t]`, `?*(' ' | '\t')`.
bool space_table_of(const definition& rule, bool (&bytes)[256]) {
    if (rule.elements().size() != 1) return false;
    const element& only = rule.elements().front();
    if (!only.is_repeat() || (only.marks() & (not_mark | and_mark)) != 0) return false;
    const definition* group = only.group();
    if (group == nullptr) return add_single_bytes(only, bytes);
    if (!group->is_alternatives() && group->elements().size() != 1) return false;
    for (const element& alternative : group->elements()) {
        if (alternative.marks() != 0 || !add_single_bytes(alternative, bytes)) return false;
    }
    return true;
}

}  // namespace

void find_space_rule(const book& grammar, machine_program& program) {
    if (grammar.format_version() != 2) return;
    std::int32_t number = 1;
    for (const definition& sub : grammar.subdefinitions()) {
        if (sub.name() == space_rule_name) {
            program.space_rule = number;
            program.space_by_table = space_table_of(sub, program.space_bytes);
            return;
        }
        ++number;
    }
}

void machine_parse::set_up_space(const std::string& text, const parse_options& options, bool skips_nothing) {
    if (skips_nothing) {
        std::memset(space_, 0, sizeof space_);
        token_depth_ = 1;  // as within a token: nothing the rule matches writes a record
    } else if (program_.space_rule < 0) {
        fill_space_table(options, space_);
    } else if (program_.space_by_table) {
        std::memcpy(space_, program_.space_bytes, sizeof space_);
    } else {
        std::memset(space_, 0, sizeof space_);
        space_parse_ = std::make_unique<machine_parse>(hold_, text, options, true);
    }
    blanks_are_space_ = space_[static_cast<unsigned char>(' ')];
}

// The rule from the cursor, once per place: every element tried at one
// place skips to the same end, so the last answer is kept. The rule's work
// counts in this parse's budget; the rule may spend what is left of it.
void machine_parse::skip_by_rule(const char*& cursor) {
    if (cursor == space_from_) {
        cursor = space_to_;
        return;
    }
    machine_tally& inner = space_parse_->tally_;
    const std::uint64_t before = inner.work();
    const std::uint64_t left = tally_.work() < tally_.work_budget() ? tally_.work_budget() - tally_.work() : 0;
    inner.limit_work(before + left);
    space_from_ = cursor;
    space_to_ = space_parse_->match_space(static_cast<std::uint32_t>(program_.space_rule), cursor);
    if (inner.has_given_up()) {
        tally_.take_failure(inner);
    } else {
        tally_.take_work(inner.work() - before);
    }
    cursor = space_to_;
}

const char* machine_parse::match_space(std::uint32_t rule, const char* at) {
    frames_.clear();
    predicate_tallies_.clear();
    label_tallies_.clear();
    token_depth_ = 1;
    if (tally_.has_given_up()) return at;
    frames_.emplace_back(program_, rule, at, nullptr, tally_.mark(), tree_->mark());
    const char* cursor = at;
    if (!run(cursor) || tally_.has_given_up()) return at;
    return cursor;
}

}  // namespace qen::detail
