// The walk over a definition text that finds its places. Each step mirrors a
// step of the library's reading (header, marks, element, separator) without
// building anything, so every definition and element the book gets has a
// place here, faulty texts included: a fault changes what an element is, not
// how many there are.
#include "qen_grammar_layout.h"

#include <cstring>

namespace qen::detail {

namespace {

constexpr std::size_t longest_name = 256;  // a header takes at most this many name bytes
constexpr char solid_keyword[] = "solid ";

bool is_space(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

bool is_name_byte(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '_';
}

void skip_spaces(const char*& cursor) {
    while (is_space(*cursor)) ++cursor;
}

// One step, never over the zero byte that ends the text.
void advance(const char*& cursor) {
    if (*cursor != 0) ++cursor;
}

// string-literal -> '"' { byte | '\' byte } '"'
void skip_string(const char*& cursor) {
    for (++cursor; *cursor != 0 && *cursor != '"'; advance(cursor)) {
        if (*cursor == '\\') ++cursor;
    }
    advance(cursor);
}

// character-literal -> '\'' ( byte | '\' byte ) '\''; whatever stands where
// the closing quote is due is taken as it.
void skip_character(const char*& cursor) {
    ++cursor;
    const bool escaped = *cursor == '\\';
    advance(cursor);
    if (escaped) advance(cursor);
    advance(cursor);
}

// element -> string-literal | character-literal | identifier; anything else is
// an element of its own that takes no byte.
void skip_element(const char*& cursor) {
    if (*cursor == '"') return skip_string(cursor);
    if (*cursor == '\'') return skip_character(cursor);
    while (is_name_byte(*cursor)) ++cursor;
}

// entry { separator entry } ';' -- every entry makes one element.
void locate_entries(const char* base, const char*& cursor, definition_place& place) {
    for (;;) {
        skip_spaces(cursor);
        const char* entry = cursor;
        while (*cursor == '?' || *cursor == '*') ++cursor;
        skip_spaces(cursor);
        place.elements.push_back({static_cast<std::size_t>(entry - base), static_cast<std::size_t>(cursor - base)});
        skip_element(cursor);
        skip_spaces(cursor);
        const char separator = *cursor;
        advance(cursor);
        if (separator == 0 || separator == ';') return;
    }
}

// [solid ]name = entries. Without a name the definition has no elements; a
// name without '=' after it has its entries read from where the name began.
definition_place locate_definition(const char* base, const char*& cursor) {
    skip_spaces(cursor);
    definition_place place{static_cast<std::size_t>(cursor - base), 0, {}};
    if (std::strncmp(cursor, solid_keyword, sizeof solid_keyword - 1) == 0) cursor += sizeof solid_keyword - 1;
    const char* name = cursor;
    skip_spaces(name);
    place.name = static_cast<std::size_t>(name - base);
    const char* name_end = name;
    while (is_name_byte(*name_end) && static_cast<std::size_t>(name_end - name) < longest_name) ++name_end;
    if (name_end == name) return place;
    const char* equals = name_end;
    skip_spaces(equals);
    if (*equals == '=') {
        cursor = equals + 1;
        skip_spaces(cursor);
    }
    locate_entries(base, cursor, place);
    return place;
}

}  // namespace

std::vector<definition_place> locate_definitions(const std::string& text) {
    std::vector<definition_place> places;
    const char* base = text.c_str();
    const char* cursor = base;
    while (*cursor != 0) {
        const char* start = cursor;
        places.push_back(locate_definition(base, cursor));
        skip_spaces(cursor);
        if (cursor == start) break;  // the book's reading stops here too
    }
    return places;
}

}  // namespace qen::detail
