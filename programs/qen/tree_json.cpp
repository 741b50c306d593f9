// JSON export of a syntax tree: a walk down first children and along
// siblings, climbing parent links to close what it opened, so it needs no
// stack however deep the tree is.
#include "tree_json.h"

#include <cstdio>

#include "utf8_reading.h"

namespace qen_command {

namespace {

void append_unicode_escape(std::string& out, unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", code);
    out += escape;
}

// The escape of a byte below 0x20, '"' or '\'; null when it stands as itself.
const char* short_escape(unsigned char byte) {
    switch (byte) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

// Opens a node: its name and span, then its byte (a leaf, closed at once)
// or the start of its children.
void open_node(std::string& out, const qen::node& item) {
    out += "{\"name\":";
    append_json_string(out, item.name());
    out += ",\"begin\":" + std::to_string(item.span_begin()) + ",\"end\":" + std::to_string(item.span_end());
    if (is_leaf(item)) {
        out += ",\"character\":" + std::to_string(static_cast<unsigned char>(item.character())) + "}";
    } else {
        out += ",\"children\":[";
    }
}

void close_node(std::string& out, const qen::node& item) {
    if (!is_leaf(item)) out += "]}";
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
    out += '"';
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (const char* escape = short_escape(byte)) {
            out += escape;
            ++at;
        } else if (byte < 0x20) {
            append_unicode_escape(out, byte);
            ++at;
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length = read_utf8(bytes, at).length; length != 0) {
            out.append(bytes.substr(at, length));
            at += length;
        } else {
            append_unicode_escape(out, byte);
            ++at;
        }
    }
    out += '"';
}

bool is_leaf(const qen::node& item) {
    return item.first_child() == nullptr && item.character() != 0;
}

void append_tree_json(std::string& out, const qen::node& root) {
    const qen::node* current = &root;
    for (;;) {
        open_node(out, *current);
        if (const qen::node* first = current->first_child()) {
            current = first;
            continue;
        }
        // Close the node and every ancestor it was the last child of.
        for (;;) {
            close_node(out, *current);
            if (current == &root) return;
            if (const qen::node* next = current->next_sibling()) {
                out += ',';
                current = next;
                break;
            }
            current = current->parent();
        }
    }
}

}  // namespace qen_command
