// JSON export of a parsed tree: a cursor walk down first children and along
// siblings, climbing back to close what it opened, so it needs no stack of
// its own however deep the tree is.
#include "tree_json.h"

#include <charconv>
#include <cstdio>
#include <cstring>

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

// Whether the bytes stand in a JSON string as themselves (node names almost
// always do, and a tree has millions of them).
bool plain_json(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') return false;
    }
    return true;
}

// Node text is written piece by piece into a small buffer and appended to
// the output once per node: a tree has millions of nodes, and one append
// each costs far less than eight (in WebAssembly most of all).
class node_buffer {
public:
    void put(std::string_view piece) {
        std::memcpy(at_, piece.data(), piece.size());
        at_ += piece.size();
    }
    void put_number(std::size_t number) { at_ = std::to_chars(at_, end(), number).ptr; }
    void append_to(std::string& out) const { out.append(bytes_, static_cast<std::size_t>(at_ - bytes_)); }
    // Room for the fixed keys, three numbers and a plain name up to this long.
    static constexpr std::size_t longest_plain_name = 96;

private:
    char* end() { return bytes_ + sizeof bytes_; }
    char bytes_[longest_plain_name + 128];
    char* at_ = bytes_;
};

// Opens a node: its name and span, then its byte (a leaf, closed at once)
// or the start of its children.
void open_node(std::string& out, const qen::node_ref& item) {
    const std::string_view name = item.name();
    node_buffer buffer;
    if (name.size() <= node_buffer::longest_plain_name && plain_json(name)) {
        buffer.put("{\"name\":\"");
        buffer.put(name);
        buffer.put("\",\"begin\":");
    } else {
        out += "{\"name\":";
        append_json_string(out, name);
        buffer.put(",\"begin\":");
    }
    buffer.put_number(item.begin());
    buffer.put(",\"end\":");
    buffer.put_number(item.end());
    if (item.is_leaf()) {
        buffer.put(",\"character\":");
        buffer.put_number(static_cast<unsigned char>(item.byte()));
        buffer.put("}");
    } else {
        buffer.put(",\"children\":[");
    }
    buffer.append_to(out);
}

void close_node(std::string& out, const qen::node_ref& item) {
    if (!item.is_leaf()) out += "]}";
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
    out += '"';
    if (plain_json(bytes)) {
        out.append(bytes);
        out += '"';
        return;
    }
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

bool write_tree_json(const qen::node_ref& root, std::string& pending, std::size_t piece,
                     const std::function<bool(std::string_view)>& write) {
    auto hand_over = [&] {
        if (pending.size() < piece) return true;
        const bool written = write(pending);
        pending.clear();
        return written;
    };
    qen::tree_cursor cursor(root);
    for (;;) {
        open_node(pending, cursor.node());
        if (!hand_over()) return false;
        if (cursor.to_first_child()) continue;
        // Close the node and every ancestor it was the last child of.
        for (;;) {
            close_node(pending, cursor.node());
            if (cursor.node() == root) return hand_over();
            if (cursor.to_next_sibling()) {
                pending += ',';
                break;
            }
            cursor.to_parent();
        }
    }
}

void append_tree_json(std::string& out, const qen::node_ref& root) {
    write_tree_json(root, out, static_cast<std::size_t>(-1), [](std::string_view) { return true; });
}

}  // namespace qen_command
