// What one parse shares among all its matcher calls: the targets of the
// identifier elements, resolved the first time each element is tried and
// then looked up by the element's address, and the count of sub-definition
// attempts against the parse's work budget.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "qen/book.h"

namespace qen {

// A set of byte values.
struct byte_set {
    std::array<std::uint64_t, 4> bits{};
    void add(unsigned char byte) { bits[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    bool has(unsigned char byte) const { return ((bits[byte >> 6] >> (byte & 63)) & 1) != 0; }
};

// What an identifier names, in the order in which the matcher asks: a
// character class, else a named character, else a sub definition, else nothing.
struct identifier_target {
    enum class kind : std::uint8_t { character_class, named_character, subdefinition, nothing };
    kind what = kind::nothing;
    bool has_starts = false;          // starts holds what a sub definition's literals allow
    std::int32_t value = 0;           // the class number or the character code
    const definition* sub = nullptr;  // the first sub definition of that name
    byte_set starts;                  // see literal_starts
};

// Resolves by name against the book as it is now: class_of_name, code_of_name, find.
identifier_target resolve_identifier(const book& grammar, const char* name);

// When the first step of matching the definition reads nothing but literals,
// the bytes at which that step can succeed, looked at after the white space
// the definition's elements skip: for a sequence whose first element is a
// required character, string, class or named character, the bytes that
// element can begin with; for a choice of such elements only, those of all of
// them. False when another element takes part in that step.
bool literal_starts(const definition& rule, byte_set& starts);

class parse_context {
public:
    explicit parse_context(std::size_t text_length)
        : budget_(std::max(min_attempt_budget, attempts_per_text_byte * text_length)) {}

    // The element's target, resolved by name on its first call. A parse does
    // not change its book, so for the whole parse the answer is the one that
    // resolve_identifier would give at every attempt.
    const identifier_target& target_of(const book& grammar, const element& item);

    // Counts one sub-definition attempt; false when it goes beyond the budget.
    bool take_attempt() { return ++attempts_ <= budget_; }
    bool first_refusal() const { return attempts_ == budget_ + 1; }
    std::uint64_t budget() const { return budget_; }
    std::uint64_t attempts() const { return attempts_; }

private:
    struct cached_target {
        const element* item;  // null in a free slot
        identifier_target target;
    };

    std::size_t slot_of(const element* item) const;
    void grow();

    std::uint64_t budget_;
    std::uint64_t attempts_ = 0;
    std::vector<cached_target> slots_;  // open addressing, a power of two in size, at most half full
    std::size_t filled_ = 0;
    int slot_bits_ = 0;
};

}  // namespace qen
