// Parse options and results: what a caller may change about one parse, and
// what a failed parse tells as data (where, what was expected, what stood
// there, and a one-line message).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qen/export.h"
#include "qen/node.h"
#include "qen/report.h"
#include "qen/tree.h"

namespace qen {

// A set of byte values.
class QEN_API byte_set {
public:
    byte_set() = default;
    static byte_set of(std::string_view bytes);  // the bytes of the text
    static byte_set c_white_space();             // space, \t, \n, \v, \f, \r (the C locale's isspace)
    static byte_set json_white_space();          // space, \t, \n, \r

    void add(unsigned char byte) { bits_[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    void remove(unsigned char byte) { bits_[byte >> 6] &= ~(std::uint64_t{1} << (byte & 63)); }
    bool has(unsigned char byte) const { return ((bits_[byte >> 6] >> (byte & 63)) & 1) != 0; }
    bool operator==(const byte_set& other) const { return bits_ == other.bits_; }
    bool operator!=(const byte_set& other) const { return bits_ != other.bits_; }

private:
    std::array<std::uint64_t, 4> bits_{};
};

// The work a parse may do: every element tried, every sub definition
// entered, every 64 bytes of white space skipped or of a string compared,
// and every report, count one step each. A parse may take
// max(min_work_budget, work_per_text_byte x text length) steps. The shipped
// grammars take a few steps per byte (measured: the JSON grammar 1.4 per
// byte of generated documents and at most 61 on the tiniest conformance
// cases; the definition text format at most 6.9 per byte of any shipped
// definition text), so the allowance leaves a wide margin for grammars that
// legitimately try more, and the floor (about a tenth of a second of work)
// lets short texts through grammars of any ordinary size.
inline constexpr std::uint64_t work_per_text_byte = 1000;
inline constexpr std::uint64_t min_work_budget = std::uint64_t{1} << 20;

// The nodes one parse may hold at once, made and not yet destroyed:
// max(min_node_budget, nodes_per_text_byte x text length). The shipped
// grammars hold a few nodes per byte at most (measured: the JSON grammar
// 0.35 per byte of generated documents and 3.0 on a one-line array of
// one-digit numbers; the definition text format 1.6), so the bound only
// stops grammars that build nodes without reading text, such as long runs
// of empty string literals.
inline constexpr std::uint64_t nodes_per_text_byte = 64;
inline constexpr std::uint64_t min_node_budget = std::uint64_t{1} << 20;

// Deepest nesting of sub definitions a match may reach by default. The
// parse keeps one frame of about 160 bytes per level on the heap, never on
// the call stack, so the bound is one of memory: 80 MB at the limit. JSON
// nests three sub definitions per level of brackets (value, array,
// elements), so a document nested 100,000 levels deep needs 300,002, and
// half a million leaves room for grammars that nest a little deeper.
inline constexpr int max_nesting_depth = 500'000;

// The longest text a parse takes: node spans hold 31-bit offsets.
inline constexpr std::size_t max_parse_text = 0x7FFFFFFF;

// What a caller may change about one parse. The defaults are the behaviour
// of book::parse(text): reports to standard output, a text may end in the
// middle of a sequence, a zero byte ends the text, any number of pieces.
struct parse_options {
    // Where reports go; null means the book's sink (standard output unless
    // the book was given another).
    report_sink* sink = nullptr;
    // A sequence that reaches the end of the text while a required element
    // is unmatched fails instead of succeeding ("[1, 2" is no JSON array),
    // and a zero byte before the end of the text fails where it stands
    // instead of ending the text.
    bool strict = false;
    // A book of version 2 of the definition format parses strict and single
    // whatever those say, unless this is set.
    bool lenient = false;
    // The text must be exactly one match of the main definition: an empty or
    // blank text fails, and so does a second piece after the first.
    bool single = false;
    // The bytes skipped between the elements of definitions that are not solid.
    byte_set white_space = byte_set::c_white_space();
    std::uint64_t work_per_byte = work_per_text_byte;    // see work_per_text_byte
    std::uint64_t nodes_per_byte = nodes_per_text_byte;  // see nodes_per_text_byte
    int max_depth = max_nesting_depth;                   // nesting of sub definitions
    // The shape of the tree: one node per matched element (full), or tokens
    // as single leaves (tokens, compact); see tree_shape. The shapes other
    // than full are written from the full tree once the parse succeeded.
    tree_shape shape = tree_shape::full;
};

// Why a parse failed.
enum class parse_failure {
    none,            // it did not fail
    mismatch,        // the text does not match the grammar
    loop,            // a piece matched no text, so the pieces would repeat forever
    work_budget,     // the parse needed more work than its budget
    node_budget,     // the parse needed more nodes than its budget
    out_of_memory,   // memory ran out; everything the parse held is freed
    text_too_large,  // the text is longer than max_parse_text
};

// What a failed parse tells. For a mismatch the position is the furthest
// one at which any element was tried (the error is where the parser got
// furthest), `expected` what could have matched there: literals as 'c' or
// 'text', class and character names, and the names of definitions that were
// tried there and failed without reading further; `found` the byte there, or
// -1 at the end of the text.
//
// A mismatch also names the construct it left open: the innermost
// definition (sub definition or token, the main definition too) that was
// being matched when the parse last failed at that position and had begun
// before it, with the place its first element began ("[1, 2" ends inside
// the array that began at the '['). A definition that began at the failure
// itself is not open. The name is empty and the place unknown when no
// definition was open there (as where a piece fails at its first byte, or a
// second piece stands where `single` allows one), and for every other
// failure.
struct parse_error {
    parse_failure failure = parse_failure::none;
    text_position where;
    std::vector<std::string> expected;
    int found = -1;
    std::string message;          // "2:8: expected one of '\"', 'true', number; found '='"
    std::string open_definition;  // "array"
    text_position open_began;     // where it began: offset, line and column
};

// A parse's tree, or why there is none. The tree comes two ways over the
// same records: `value`, the immutable tree, read in place from any number of
// threads and valid after the book is gone; and `tree`, the mutable root
// node, whose children become nodes where a call first reaches them.
struct parse_result {
    std::unique_ptr<node> tree;  // null after a failure
    qen::tree value;             // empty after a failure
    parse_error error;
    std::uint64_t work = 0;  // steps of work the parse took (see work_per_text_byte)
    bool ok() const { return tree != nullptr; }
    explicit operator bool() const { return ok(); }
};

}  // namespace qen
