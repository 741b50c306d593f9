// The element and definition model: storage of element texts (short ones in
// place, longer ones in an owned heap copy), their print and dump forms, the
// separator rule, and the reading of one definition header before its entries.
#include <atomic>
#include <cstring>
#include <utility>

#include "qen/definition.h"
#include "qen_name_bytes.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

// The messages below are Japanese text that must reach the output as UTF-8.
static_assert(sizeof("\u3000") == 4, "the execution character set must be UTF-8");

namespace qen {

namespace {

// Longest name a header takes: the text format allows names of 1 to 256
// bytes, and of a longer run of name bytes the first 256 become the name.
constexpr std::size_t max_header_name = 256;

// The keyword of a solid definition is taken only with exactly one blank after
// it, so that a definition may itself be named "solid" ("solid= ...").
constexpr char solid_keyword[] = "solid ";
constexpr std::size_t solid_keyword_length = sizeof solid_keyword - 1;

bool is_separator(int character) {
    return character == ',' || character == ':' || character == ';' || character == '|';
}

// The first byte at or after the cursor that is not white space.
const char* after_spaces(const char* cursor) {
    skip_spaces(cursor);
    return cursor;
}

}  // namespace

// ---------------------------------------------------------------------------
// element

element::element(std::uint8_t marks) : marks_(marks) {}

element::element(std::uint8_t marks, int character) {
    set_character(marks, character);
}

element::element(element_kind kind, std::uint8_t marks, const char* text) {
    store_text(kind, marks, text);
}

element::element(element&& other) noexcept {
    take(other);
}

element& element::operator=(element&& other) noexcept {
    if (this != &other) {
        clear();
        take(other);
    }
    return *this;
}

// Takes over the other element's fields; the other one is left null and
// without its heap copy, so destroying it frees nothing.
void element::take(element& other) noexcept {
    kind_ = other.kind_;
    marks_ = other.marks_;
    length_ = other.length_;
    storage_ = other.storage_;
    other.kind_ = static_cast<std::uint8_t>(element_kind::null);
    other.length_ = 0;
    other.storage_ = {};
}

void element::clear() {
    const bool holds_text = kind_ == static_cast<std::uint8_t>(element_kind::string) ||
                            kind_ == static_cast<std::uint8_t>(element_kind::identifier) ||
                            kind_ == static_cast<std::uint8_t>(element_kind::set);
    if (holds_text && length_ > inline_capacity) {
        delete[] storage_.heap;
    } else if (kind_ == static_cast<std::uint8_t>(element_kind::group)) {
        delete storage_.group;
    } else if (kind_ > static_cast<std::uint8_t>(element_kind::group)) {
        // kind_ is only ever set to a valid kind, so this guard against a
        // corrupted element costs one comparison and is never reached.
        detail::report_element_damaged(kind_);
    }
    kind_ = static_cast<std::uint8_t>(element_kind::null);
    length_ = 0;
    storage_ = {};
}

element::element(std::uint8_t marks, definition&& group) : marks_(marks) {
    kind_ = static_cast<std::uint8_t>(element_kind::group);
    storage_.group = new definition(std::move(group));
}

void element::set_any(std::uint8_t marks) {
    clear();
    kind_ = static_cast<std::uint8_t>(element_kind::any);
    marks_ = marks;
}

void element::set_character(std::uint8_t marks, int character) {
    clear();
    kind_ = static_cast<std::uint8_t>(element_kind::character);
    marks_ = marks;
    storage_.bytes[0] = static_cast<char>(character);
}

void element::set_string(std::uint8_t marks, const char* text) {
    store_text(element_kind::string, marks, text);
}

void element::set_identifier(std::uint8_t marks, const char* text) {
    store_text(element_kind::identifier, marks, text);
}

// Stores a string or identifier text: up to inline_capacity bytes in place,
// longer ones in a heap copy. A text longer than max_element_text is cut to
// it with a report, so that length always tells the truth. The copy is made
// before the old contents are released, so the text may be the element's own.
void element::store_text(element_kind kind, std::uint8_t marks, const char* text) {
    std::size_t length = std::strlen(text);
    if (length > max_element_text) {
        detail::report_text_too_long(kind == element_kind::string, max_element_text);
        length = max_element_text;
    }
    storage copy{};
    char* target = copy.bytes;
    if (length > inline_capacity) {
        target = new char[length + 1];
        copy.heap = target;
    }
    std::memcpy(target, text, length);
    target[length] = 0;

    clear();
    kind_ = static_cast<std::uint8_t>(kind);
    marks_ = marks;
    length_ = static_cast<std::uint16_t>(length);
    storage_ = copy;
}

// Writes ?*'c', ?*"text", ?*name or ?*(null). Nothing is escaped, and the
// quoted forms go through the printer's formatted write with its length cut.
void element::print(printer& out) const {
    if ((marks_ & not_mark) != 0) out.write_char('!', true);
    if ((marks_ & and_mark) != 0) out.write_char('&', true);
    if (is_omittable()) out.write_char('?', true);
    if (is_repeat()) out.write_char('*', true);
    switch (kind()) {
        case element_kind::null:
            out.write_text("(null)");
            break;
        case element_kind::character:
            out.write_format("'%c'", character());
            break;
        case element_kind::string:
            out.write_format(is_caseless() ? "\"%s\"i" : "\"%s\"", text());
            break;
        case element_kind::identifier:
            out.write_text(text());
            break;
        case element_kind::set:
            out.write_format("[%s]", text());
            break;
        case element_kind::any:
            out.write_char('.', true);
            break;
        case element_kind::group:
            out.write_char('(', true);
            group()->print_elements(out);
            out.write_char(')', true);
            break;
        default:
            out.write_text("(unknown)");
            break;
    }
}

// ---------------------------------------------------------------------------
// definition

namespace {

// Version numbers come from one counter of the process, so a definition
// destroyed and another made at the same address never share a number.
std::atomic<std::uint64_t> last_version{0};

}  // namespace

void definition::touch() {
    version_ = last_version.fetch_add(1, std::memory_order_relaxed) + 1;
}

definition::definition(const char* name) : name_(name) {
    touch();
}

// A moved-from definition is left empty: no name, no elements, not solid,
// no separator. The element list moves as a whole, so no element moves.
definition::definition(definition&& other) noexcept
    : name_(std::move(other.name_)),
      label_(std::move(other.label_)),
      elements_(std::move(other.elements_)),
      solid_(other.solid_),
      separator_(other.separator_),
      token_(other.token_),
      header_place_(other.header_place_),
      name_place_(other.name_place_),
      element_places_(std::move(other.element_places_)) {
    touch();
    other.name_.clear();
    other.clear();
}

definition& definition::operator=(definition&& other) noexcept {
    if (this != &other) {
        name_ = std::move(other.name_);
        label_ = std::move(other.label_);
        elements_ = std::move(other.elements_);
        solid_ = other.solid_;
        separator_ = other.separator_;
        token_ = other.token_;
        header_place_ = other.header_place_;
        name_place_ = other.name_place_;
        element_places_ = std::move(other.element_places_);
        touch();
        other.name_.clear();
        other.clear();
    }
    return *this;
}

void definition::clear() {
    elements_.clear();
    label_.clear();
    solid_ = 0;
    separator_ = 0;
    token_ = false;
    header_place_ = {};
    name_place_ = {};
    element_places_.clear();
    touch();
}

void definition::append(element&& item) {
    elements_.push_back(std::move(item));
    touch();
}

void definition::set_header_places(const text_position& header, const text_position& name) {
    header_place_ = header;
    name_place_ = name;
}

void definition::set_name(const char* name) {
    name_ = name;
    touch();
}

// The first usable separator wins; an unusable byte and a later different
// separator are reported and change nothing.
void definition::set_separator(int character) {
    if (!is_separator(character)) {
        detail::report_separator_unusable(character);
    } else if (separator_ == 0) {
        separator_ = character;
        touch();
    } else if (character != separator_) {
        detail::report_separator_mixed(separator_, character);
    }
}

// "SOLID[name] = e,e;" with ':' between elements while no separator is set;
// the book dump ends the line.
void definition::dump(printer& out) const {
    out.write_format("%s[%s] = ", is_solid() ? "SOLID" : "", name_.c_str());
    print_elements(out);
    out.write_char(';', true);
}

void definition::print_elements(printer& out) const {
    const int shown_separator = separator_ != 0 ? separator_ : ':';
    bool first = true;
    for (const element& item : elements_) {
        if (!first) out.write_char(shown_separator, true);
        item.print(out);
        first = false;
    }
}

// Reads "[solid ]name =" and then the entries. The header is read like the
// scanf pattern " %256[0-9a-zA-Z_] = %n", done by hand so that it never reads
// past the zero byte:
// - no name byte at all: report, keep the name, leave the cursor after the
//   white space (and after "solid " when it was taken);
// - a name without '=' after it (a name longer than 256 bytes included): the
//   pattern still counts the name as read, so its first 256 bytes become the
//   name, but the cursor is not moved past the header and the entries are
//   scanned from the name itself, whose faults the scanner then reports;
// - a name and '=': the cursor moves past the white space after '='.
void definition::reset(const char*& cursor) {
    clear();
    skip_spaces(cursor);
    header_place_ = detail::report_position(cursor);
    if (std::strncmp(cursor, solid_keyword, solid_keyword_length) == 0) {
        cursor += solid_keyword_length;
        set_solid();
    }
    const char* name_start = after_spaces(cursor);
    name_place_ = detail::report_position(name_start);
    const char* name_end = name_start;
    while (detail::is_name_byte(*name_end) && static_cast<std::size_t>(name_end - name_start) < max_header_name)
        ++name_end;
    if (name_end == name_start) {
        detail::report_definition_without_name(name_start);
        return;
    }
    name_.assign(name_start, name_end);
    touch();
    const char* equals = after_spaces(name_end);
    if (*equals == '=') cursor = after_spaces(equals + 1);
    scan(cursor);
}

}  // namespace qen
