// The matching machine: runs a compiled program over a text with an explicit
// stack of frames on the heap, so that no depth of nesting touches the call
// stack, and writes the tree as packed records. It takes every step the
// recursive operations of reference/qen_book_compare.cpp take, in the same order, so
// trees, reports, failures and the work count come out the same.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qen/book.h"
#include "qen_machine_program.h"
#include "qen_machine_tree.h"
#include "qen_parse_limits.h"
#include "qen_report.h"

namespace qen::detail {

// Told when a parse that was given a stop (machine_tally::stop_after) takes
// its first step of work past it, before the step is refused.
class stop_watch {
public:
    virtual void stopped() = 0;

protected:
    ~stop_watch() = default;
};

// The budgets and the furthest failure of one machine parse. The expected
// list holds numbered items (see machine_program) in a fixed array of the
// list's bound.
class machine_tally {
public:
    machine_tally(const machine_program& program, const std::string& text, const parse_options& options);

    // The budget, lowered or raised: a machine that matches the white-space
    // rule for another may spend what the other has left.
    void limit_work(std::uint64_t budget) { work_budget_ = budget; }
    // The failure of that machine, as this parse's own (it was reported there).
    // With a stop given, that machine ran into it: the parse stops here.
    void take_failure(const machine_tally& inner) {
        if (has_given_up()) return;
        if (stop_watch_ != nullptr) stop_watch_->stopped();
        failure_ = inner.failure_;
        failure_place_ = inner.failure_place_;
    }
    bool take_work(std::uint64_t units) {
        work_ += units;
        return work_ <= work_budget_ || refuse_work();
    }
    // Whether that much more work fits the budget (taking it would succeed).
    bool has_work_left(std::uint64_t units) const { return work_ <= work_budget_ && units <= work_budget_ - work_; }
    bool refuse_node();
    bool has_given_up() const { return failure_ != parse_failure::none; }
    parse_failure failure() const { return failure_; }
    const char* failure_place() const { return failure_place_; }
    std::uint64_t work() const { return work_; }
    std::uint64_t work_budget() const { return work_budget_; }
    std::int64_t node_budget() const { return node_budget_; }

    void note_failure(const char* at, std::uint32_t what) {
        if (at < furthest_) return;
        last_note_work_ = work_;
        if (at > furthest_) {
            furthest_ = at;
            clear_expected();
        }
        add_expected(what);
    }
    // note_failure of each step's failure_item at one place, in order.
    void note_failures(const char* at, const machine_element* first, const machine_element* last) {
        if (first == last || at < furthest_) return;
        last_note_work_ = work_;
        if (at > furthest_) {
            furthest_ = at;
            expected_count_ = 0;
        }
        std::size_t count = expected_count_;
        for (; first != last && count < max_expectations; ++first) {
            const std::uint32_t what = first->failure_item;
            const std::uint8_t place = places_[what];
            if (place < count && expected_[place] == what) continue;
            places_[what] = static_cast<std::uint8_t>(count);
            expected_[count++] = what;
        }
        expected_count_ = count;
    }
    expectation_mark mark() const { return {furthest_, expected_count_}; }
    // The furthest failure and its expected list whole, for a predicate to
    // put back: what its element tried is no expectation of the text.
    struct snapshot {
        const char* furthest;
        std::uint64_t last_note_work;
        std::size_t count;
        std::uint32_t expected[max_expectations];
    };
    void save(snapshot& to) const {
        to.furthest = furthest_;
        to.last_note_work = last_note_work_;
        to.count = expected_count_;
        std::memcpy(to.expected, expected_, expected_count_ * sizeof expected_[0]);
    }
    void restore(const snapshot& from) {
        furthest_ = from.furthest;
        last_note_work_ = from.last_note_work;
        expected_count_ = from.count;
        for (std::size_t i = 0; i < expected_count_; ++i) {
            expected_[i] = from.expected[i];
            places_[expected_[i]] = static_cast<std::uint8_t>(i);
        }
    }
    void note_definition_failure(const expectation_mark& entry, const char* at, std::uint32_t rule_item);
    const char* furthest() const { return furthest_; }
    std::vector<expectation> expected() const;  // the list as the reference keeps it
    // The work taken when the last failure at the furthest place was noted
    // (zero before any): the step a second run stops at to see what was open.
    std::uint64_t last_note_work() const { return last_note_work_; }
    // The parse ends at its first step of work past `work`: `watch` is told
    // there and the step is refused, without a report.
    void stop_after(std::uint64_t work, stop_watch& watch) {
        work_budget_ = work;
        stop_watch_ = &watch;
    }

private:
    bool refuse_work();
    void give_up(parse_failure why);
    // An item is listed exactly when the place it was last put at is in the
    // list and holds it, so clearing and cutting only set the count.
    void add_expected(std::uint32_t what) {
        if (expected_count_ >= max_expectations) return;
        const std::uint8_t place = places_[what];
        if (place < expected_count_ && expected_[place] == what) return;
        places_[what] = static_cast<std::uint8_t>(expected_count_);
        expected_[expected_count_++] = what;
    }
    void clear_expected() { expected_count_ = 0; }
    void cut_expected(std::size_t count) { expected_count_ = count; }

    const machine_program& program_;
    const char* text_;
    std::uint64_t work_budget_;
    std::uint64_t work_ = 0;
    std::int64_t node_budget_;
    parse_failure failure_ = parse_failure::none;
    const char* failure_place_ = nullptr;
    const char* furthest_ = nullptr;
    std::uint64_t last_note_work_ = 0;
    stop_watch* stop_watch_ = nullptr;
    std::uint32_t expected_[max_expectations];
    std::size_t expected_count_ = 0;
    std::vector<std::uint8_t> places_;  // per item, where it was last put in expected_
};

// Snapshots of the tally, one per predicate or labelled definition being
// tried, innermost last. Popped slots are kept for the next push, which then
// copies only the expected list into one (no slot is made or cleared anew).
class tally_stack {
public:
    machine_tally::snapshot& push() {
        if (depth_ == slots_.size()) slots_.emplace_back();
        return slots_[depth_++];
    }
    const machine_tally::snapshot& top() const { return slots_[depth_ - 1]; }
    void pop() { --depth_; }
    void clear() { depth_ = 0; }

private:
    std::vector<machine_tally::snapshot> slots_;
    std::size_t depth_ = 0;
};

// One parse on the machine, as the parse driver (qen_book.cpp) runs it: the
// main definition matched piece after piece, each piece's record a child of
// the root record.
class machine_parse : private stop_watch {
public:
    // `skips_nothing`: the machine that matches a white-space rule for
    // another, which skips no white space and writes no records.
    machine_parse(std::shared_ptr<const machine_program> program, const std::string& text, const parse_options& options,
                  bool skips_nothing = false);
    // Virtual: the machine is one of its stop watch's kind, and a white-space
    // rule's machine is held and deleted as a machine_parse.
    virtual ~machine_parse();

    // One match of the main definition from `at`, white space around it
    // skipped unless solid. On success `end` is after it and its white space;
    // on failure `end` is where matching stopped (the attempt stays, for the
    // report).
    bool match_piece(const char* at, const char*& end, const char*& first_matched, const char*& last_matched_end);
    void keep_piece() { ++pieces_; }
    std::size_t pieces() const { return pieces_; }
    void print_attempt(printer& out);
    // The root, with the pieces as its children (packed) and the span given.
    std::unique_ptr<node> take_root(const char* first_piece, const char* last_piece_end);
    // The same records as an immutable tree; after take_root only.
    tree take_value();
    std::vector<bool> solid_names() const;

    machine_tally& tally() { return tally_; }
    void skip_space(const char*& cursor) { skip(cursor); }
    const machine_program& program() const { return program_; }

    // A definition being matched, and where its first element began.
    struct open_definition {
        const machine_rule* rule = nullptr;  // null for none
        const char* began = nullptr;
    };
    // Makes this parse a second run of a failed one (same program, text and
    // options): it stops at the step of work after which the first run noted
    // its last failure at `failure`, its furthest place, and keeps the
    // innermost definition being matched there that began before it (see
    // qen_machine_open.cpp).
    void find_open_definition(std::uint64_t note_work, const char* failure);
    const open_definition& found_open_definition() const { return open_; }

private:
    struct frame;
    enum class step_result { matched, failed, entered };

    bool run(const char*& cursor);
    step_result attempt(frame& f, const machine_element& step, const char*& cursor);
    step_result note(const char* at, const machine_element& step);  // a failed literal, for the furthest failure
    step_result enter(const machine_element& step, const char*& cursor);
    // A labelled token matched without frames (qen_machine_scan.cpp).
    step_result scan_token(std::uint32_t number, const char*& cursor);
    const char* scan_rule(const machine_rule& rule, const char* at);
    const char* scan_element(const machine_element& step, const char* at);
    const char* scan_once(const machine_element& step, const char* at);
    const char* scan_set(const machine_element& step, const char* at);
    const char* past_set(const character_set& set, const char* at, bool repeat, std::uint64_t& matches);
    // The steps of version 2 texts (qen_machine_version2.cpp).
    step_result attempt_character(const machine_element& step, const char*& cursor);
    bool enter_group(const machine_element& step, const char* cursor);
    void begin_labelled(const machine_rule& sub);
    // A token's records become one leaf; a label's notes are undone.
    void end_token_or_label(frame& f, const char* begin, const char* end, bool matched);
    void begin_predicate(frame& f);
    // After the predicate's element matched or failed: everything it did is
    // undone; whether the predicate holds.
    bool end_predicate(frame& f, const machine_element& step, bool element_matched);
    [[gnu::cold]] void stopped() override;  // the stop of find_open_definition
    [[gnu::cold]] bool refuse_left_recursion(const machine_rule& sub, const char* cursor);  // reports; false
    [[gnu::cold]] bool refuse_nesting(const machine_rule& sub, const char* cursor);         // reports; false
    void pass_quick_failures(frame& f, const char* cursor);
    bool fail_without_frame(std::uint32_t number, const char* cursor, const char* first_step);
    void begin_repetition(frame& f, const machine_element& step);
    void leave();
    bool cannot_start(const char* cursor, const char* first_step, const byte_set& starts) const;
    bool may_make_node() {
        return static_cast<std::int64_t>(tree_->records()) < tally_.node_budget() || tally_.refuse_node();
    }
    bool add_leaf(std::uint32_t name, char byte, const char* at, std::uint32_t length) {
        if (token_depth_ != 0) return true;  // a token becomes one leaf when it ends
        if (!may_make_node()) return false;
        tree_->add_leaf(name, byte, offset(at), length);
        return true;
    }
    // What every try of an element does first: white space (unless the
    // definition is solid), the element's place in the frame, and the work
    // of the try and of the bytes skipped. False when the budget ran out.
    bool begin_element(frame& f, const char*& cursor);  // defined beside the frame
    const char* repeat_byte_step(frame& f, const machine_element& step, const char* cursor);
    const char* repeat_set_step(frame& f, const machine_element& step, const char* cursor);
    const char* repeat_set_in_token(frame& f, const machine_element& step, const character_set& set,
                                    const char* cursor);
    void report_not_found(const char* name, const char* cursor);
    void fail_with_report(void (*report)(const char* at), const char* cursor);
    // The white space: the table of the option's set or of a rule of single
    // bytes, or the book's rule run by space_parse_ (qen_machine_space.cpp).
    void set_up_space(const std::string& text, const parse_options& options, bool skips_nothing);
    void skip_by_rule(const char*& cursor);
    const char* match_space(std::uint32_t rule, const char* at);  // where the rule ends; `at` when it fails
    // Whether white space may stand at this byte, for the fast paths that
    // pass over sub definitions without skipping: with a rule, anywhere.
    bool may_skip_at(unsigned char byte) const { return space_[byte] || space_parse_ != nullptr; }
    // Moves over white space. Runs of blanks, the bulk of indented text,
    // go eight bytes at a time (while the text has eight bytes left).
    // Most tries stand on no white space, so the first byte is looked at
    // first.
    void skip(const char*& cursor) {
        if (space_parse_ != nullptr) return skip_by_rule(cursor);
        while (space_[static_cast<unsigned char>(*cursor)]) {
            ++cursor;
            if (blanks_are_space_) cursor = past_blanks(cursor);
        }
    }
    const char* past_blanks(const char* cursor) const {
        constexpr std::uint64_t blanks = 0x2020202020202020u;
        while (end_ - cursor >= 8) {
            std::uint64_t word;
            std::memcpy(&word, cursor, 8);
            const std::uint64_t differing = word ^ blanks;  // zero bytes where the text has blanks
            if (differing == 0) {
                cursor += 8;
                continue;
            }
            const int leading =
                std::endian::native == std::endian::little ? std::countr_zero(differing) : std::countl_zero(differing);
            return cursor + leading / 8;
        }
        return cursor;
    }
    std::uint32_t offset(const char* at) const { return static_cast<std::uint32_t>(at - text_); }
    std::uint32_t rule_item(std::uint32_t rule) const {
        return static_cast<std::uint32_t>(program_.elements.size()) + rule;
    }

    std::shared_ptr<const machine_program> hold_;
    const machine_program& program_;
    const char* text_;
    const char* end_;
    bool strict_;
    int max_depth_;
    tree_shape shape_;
    bool space_[256];
    bool blanks_are_space_;  // space_[' ']
    machine_tally tally_;
    packed_tree_reference tree_;
    std::uint64_t attempt_ = 0;  // the record of the current piece
    std::size_t pieces_ = 0;
    std::vector<frame> frames_;
    std::vector<const char*> active_at_;          // per rule: where its innermost active frame began
    tally_stack predicate_tallies_;               // one per predicate being tried
    tally_stack label_tallies_;                   // one per labelled definition entered
    int token_depth_ = 0;                         // tokens being matched: within one, no record is written
    std::unique_ptr<machine_parse> space_parse_;  // runs the white-space rule, when no table stands for it
    const char* space_from_ = nullptr;            // the last place the rule ran from, and where it ended
    const char* space_to_ = nullptr;
    std::uint64_t scan_units_ = 0;        // the work of the tries of a scanned token
    const char* open_failure_ = nullptr;  // the place find_open_definition looks from
    open_definition open_;
};

}  // namespace qen::detail
