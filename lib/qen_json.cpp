// JSON values and their writer. A value owns the one heap payload its tag
// names and hands it over on a move; the writer puts every container level
// 4 spaces deeper and lets the parent write a nested container's opening bracket.
#include <cstdio>
#include <string>

#include "qen/json.h"

namespace qen {

// One indentation step of the written layout.
constexpr int indent_step = 4;

json_value::json_value(bool value) : type_(json_type::boolean) {
    payload_.boolean = value ? 1 : 0;
}

json_value::json_value(std::int32_t value) : type_(json_type::integer) {
    payload_.integer = value;
}

json_value::json_value(double value) : type_(json_type::real) {
    payload_.real = value;
}

json_value::json_value(std::string* value) : type_(json_type::string) {
    payload_.string = value;
}

json_value::json_value(json_object* value) : type_(json_type::object) {
    payload_.object = value;
}

json_value::json_value(json_array* value) : type_(json_type::array) {
    payload_.array = value;
}

json_value::json_value(json_value&& other) noexcept {
    *this = std::move(other);
}

json_value& json_value::operator=(json_value&& other) noexcept {
    if (this == &other) return *this;
    release();
    type_ = other.type_;
    payload_ = other.payload_;
    other.type_ = json_type::null;
    other.payload_ = payload{};
    return *this;
}

// Frees the payload by its tag; destroying a container destroys its members
// or elements, and so the whole subtree below it.
void json_value::release() {
    switch (type_) {
        case json_type::string:
            delete payload_.string;
            break;
        case json_type::object:
            delete payload_.object;
            break;
        case json_type::array:
            delete payload_.array;
            break;
        default:
            break;
    }
    type_ = json_type::null;
    payload_ = payload{};
}

namespace {

void write_spaces(int count, std::FILE* stream) {
    for (int i = 0; i < count; ++i) std::fputc(' ', stream);
}

// The short escape of a byte, or 0 when it has none.
char short_escape(unsigned char byte) {
    switch (byte) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        default:
            return 0;
    }
}

// A string or key between double quotes, every byte of it (zero bytes
// included), escaped where JSON requires: the quote, the backslash and the
// control bytes below 0x20. Bytes from 0x80 up are written as they are.
void write_quoted(const std::string& text, std::FILE* stream) {
    std::fputc('"', stream);
    for (char character : text) {
        unsigned char byte = static_cast<unsigned char>(character);
        if (char escape = short_escape(byte); escape != 0) {
            std::fprintf(stream, "\\%c", escape);
        } else if (byte < 0x20) {
            std::fprintf(stream, "\\u%04X", byte);
        } else {
            std::fputc(byte, stream);
        }
    }
    std::fputc('"', stream);
}

// A nested container's opening bracket, written by its parent on the line of
// the key or of the element's indentation.
void write_nested_bracket(const json_value& value, std::FILE* stream) {
    if (value.type() == json_type::object) std::fputs("{\n", stream);
    if (value.type() == json_type::array) std::fputs("[\n", stream);
}

// The members of an object, each on its own line(s) one step deeper.
void write_members(const json_object& object, int indent, std::FILE* stream) {
    for (std::size_t i = 0; i < object.size(); ++i) {
        write_spaces(indent + indent_step, stream);
        write_quoted(object[i].first, stream);
        std::fputc(':', stream);
        write_nested_bracket(object[i].second, stream);
        write_json(object[i].second, false, indent + indent_step, stream);
        if (i + 1 < object.size()) std::fputs(",\n", stream);
    }
}

// The elements of an array, each on its own line(s) one step deeper.
void write_elements(const json_array& array, int indent, std::FILE* stream) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        write_spaces(indent + indent_step, stream);
        write_nested_bracket(array[i], stream);
        write_json(array[i], false, indent + indent_step, stream);
        if (i + 1 < array.size()) std::fputs(",\n", stream);
    }
}

// "{\n" at the indentation when the object opens its own bracket, the members,
// then a line end and the closing bracket at the indentation.
void write_object(const json_object& object, bool open_bracket, int indent, std::FILE* stream) {
    if (open_bracket) {
        write_spaces(indent, stream);
        std::fputs("{\n", stream);
    }
    write_members(object, indent, stream);
    std::fputc('\n', stream);
    write_spaces(indent, stream);
    std::fputc('}', stream);
}

void write_array(const json_array& array, bool open_bracket, int indent, std::FILE* stream) {
    if (open_bracket) {
        write_spaces(indent, stream);
        std::fputs("[\n", stream);
    }
    write_elements(array, indent, stream);
    std::fputc('\n', stream);
    write_spaces(indent, stream);
    std::fputc(']', stream);
}

}  // namespace

void write_json(const json_value& value, bool open_bracket, int indent, std::FILE* stream) {
    switch (value.type()) {
        case json_type::null:
            std::fputs("null", stream);
            break;
        case json_type::boolean:
            std::fprintf(stream, "%s", value.boolean() ? "true" : "false");
            break;
        case json_type::integer:
            std::fprintf(stream, "%d", static_cast<int>(value.integer()));
            break;
        case json_type::real:
            std::fprintf(stream, "%g", value.real());
            break;
        case json_type::string:
            write_quoted(value.string(), stream);
            break;
        case json_type::object:
            write_object(value.object(), open_bracket, indent, stream);
            break;
        case json_type::array:
            write_array(value.array(), open_bracket, indent, stream);
            break;
    }
}

}  // namespace qen
