// Grammar definitions: the element and definition model, its print and dump
// format, and the scanner of the definition text format.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "qen/export.h"
#include "qen/report.h"
#include "qen/text.h"

namespace qen {

class definition;

// The first four kinds are those of every definition text; the others are
// read only from a text that declares version 2 of the format.
enum class element_kind : std::uint8_t {
    null = 0,
    character = 1,
    string = 2,
    identifier = 3,
    set = 4,    // one character in (or, with a leading '^', not in) a set; text: the set's body
    any = 5,    // any one character
    group = 6,  // a sequence or choice written inline; owns the definition it holds
};

// Mark bits of an element.
inline constexpr std::uint8_t omittable_mark = 1;  // '?'
inline constexpr std::uint8_t repeat_mark = 2;     // '*'
inline constexpr std::uint8_t not_mark = 4;        // '!': succeeds where the element fails, consumes nothing
inline constexpr std::uint8_t and_mark = 8;        // '&': succeeds where the element matches, consumes nothing
inline constexpr std::uint8_t caseless_mark = 16;  // "..."i: a string whose ASCII letters match either case

// Longest string or identifier text an element holds; longer texts are cut
// to it with a report, so the 16-bit length always tells the truth.
inline constexpr std::size_t max_element_text = 65535;

// One item of a rule. Move-only; texts of 3 bytes or fewer live in place,
// longer ones in a heap copy the element owns.
class QEN_API element {
public:
    explicit element(std::uint8_t marks = 0);                          // null
    element(std::uint8_t marks, int character);                        // character
    element(element_kind kind, std::uint8_t marks, const char* text);  // string, identifier or set
    element(std::uint8_t marks, definition&& group);                   // group
    element(element&& other) noexcept;
    element& operator=(element&& other) noexcept;
    element(const element&) = delete;
    element& operator=(const element&) = delete;
    ~element() { clear(); }

    void clear();  // null, length 0, marks kept
    void set_character(std::uint8_t marks, int character);
    void set_string(std::uint8_t marks, const char* text);
    void set_identifier(std::uint8_t marks, const char* text);

    element_kind kind() const { return static_cast<element_kind>(kind_); }
    std::uint8_t marks() const { return marks_; }
    std::uint16_t length() const { return length_; }
    const char* text() const { return length_ <= inline_capacity ? storage_.bytes : storage_.heap; }
    int character() const { return storage_.bytes[0]; }  // signed: 0x80-0xFF read as -128..-1
    const definition* group() const { return kind() == element_kind::group ? storage_.group : nullptr; }
    bool is_omittable() const { return (marks_ & omittable_mark) != 0; }
    bool is_repeat() const { return (marks_ & repeat_mark) != 0; }
    bool is_caseless() const { return (marks_ & caseless_mark) != 0; }

    void print(printer& out) const;  // ?*'c', ?*"text", ?*name or (null)
    void set_any(std::uint8_t marks);

private:
    static constexpr std::size_t inline_capacity = 3;
    void store_text(element_kind kind, std::uint8_t marks, const char* text);
    void take(element& other) noexcept;

    std::uint8_t kind_ = 0;
    std::uint8_t marks_ = 0;
    std::uint16_t length_ = 0;
    union storage {
        char bytes[sizeof(char*)];  // a character, or a short text and its zero byte
        char* heap;                 // a longer text and its zero byte
        definition* group;          // the group's own definition
    } storage_{};
};

// A named rule: elements in order, a separator ('|' makes it an ordered
// choice, anything else a sequence) and the solid flag. Move-only; the
// elements never move once appended, since syntax nodes borrow their texts.
// Every change takes a new version number, unique in the process, so a
// parse can tell whether what it compiled from a definition still stands.
// Where an element stood in the definition text it was read from: its
// entry's first byte (its marks, or the element when it has none) and the
// element's own first byte (a quote or the name).
struct element_place {
    text_position entry;
    text_position element;
};

class QEN_API definition {
public:
    explicit definition(const char* name = "");
    definition(definition&& other) noexcept;
    definition& operator=(definition&& other) noexcept;
    definition(const definition&) = delete;
    definition& operator=(const definition&) = delete;
    ~definition() = default;

    void clear();                     // no elements, not solid, no separator; name kept
    void reset(const char*& cursor);  // reads one whole definition from definition text
    void scan(const char*& cursor);   // reads entries up to and past the terminator
    void append(element&& item);

    const std::list<element>& elements() const { return elements_; }
    const std::string& name() const { return name_; }
    void set_name(const char* name);
    bool is_solid() const { return solid_ != 0; }
    void set_solid() {
        solid_ = 1;
        touch();
    }
    // A token (version 2) is solid, and its match becomes one leaf of its
    // name holding its span. Its label, when it has one, names it in the
    // expected list of a failure instead of what it is made of.
    bool is_token() const { return token_; }
    void set_token() {
        token_ = true;
        set_solid();
    }
    const std::string& label() const { return label_; }
    void set_label(const char* label) {
        label_ = label;
        touch();
    }
    bool is_alternatives() const { return separator_ == '|'; }
    int separator() const { return separator_; }
    void set_separator(int character);  // first usable separator wins; faults reported

    void dump(printer& out) const;            // "SOLID[name] = e,e;" without a line end
    void print_elements(printer& out) const;  // "e,e": the elements joined by the separator

    // Where the definition stood in the definition text that make read it
    // from: its first byte ("solid" or the name), its name, and one place
    // per element. Unknown (and no element places) for a definition read or
    // built any other way; an element appended by hand has no place, so
    // element_places() then holds fewer places than elements().
    const text_position& header_place() const { return header_place_; }
    const text_position& name_place() const { return name_place_; }
    const std::vector<element_place>& element_places() const { return element_places_; }
    // For a reader of the text: where the definition and the element just
    // appended stood.
    void set_header_places(const text_position& header, const text_position& name);
    void add_element_place(const element_place& place) { element_places_.push_back(place); }

    // Changes with every mutating call (a moved-from definition changes too);
    // never the same number for two states of any definitions of the process.
    std::uint64_t version() const { return version_; }

private:
    void touch();  // takes a new version number

    std::string name_;
    std::string label_;
    std::list<element> elements_;
    std::int32_t solid_ = 0;
    std::int32_t separator_ = 0;
    bool token_ = false;
    std::uint64_t version_ = 0;
    text_position header_place_;
    text_position name_place_;
    std::vector<element_place> element_places_;
};

}  // namespace qen
