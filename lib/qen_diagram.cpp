// Railroad diagrams. Every piece is drawn in its own coordinates: the path
// enters at (0, 0) and leaves at (width, 0), with `up` and `down` telling how
// far it reaches above and below that line. Pieces are combined by placing
// them with translate(), so no piece needs to know where it ends up.
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "qen/diagram.h"

namespace qen {

namespace {

constexpr int box_half_height = 11;
constexpr int character_width = 8;  // of the monospace font the style asks for
constexpr int box_padding = 10;
constexpr int gap = 12;   // line between neighbours, and around a mark's path
constexpr int rail = 20;  // room for the curves of a choice's rails

struct piece {
    int width = 0;
    int up = box_half_height;
    int down = box_half_height;
    std::string svg;
};

std::string number(int value) {
    return std::to_string(value);
}

std::string translate(int x, int y, const std::string& inner) {
    return "<g transform=\"translate(" + number(x) + " " + number(y) + ")\">" + inner + "</g>";
}

std::string line(int x1, int y1, int x2, int y2) {
    return "<path d=\"M" + number(x1) + " " + number(y1) + "L" + number(x2) + " " + number(y2) + "\"/>";
}

// XML text: markup bytes as entities; control bytes and bytes above ASCII as
// \xHH, since XML admits no control characters and a lone byte of a UTF-8
// sequence would make the document malformed.
void append_xml(std::string& out, const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
}

std::string xml(const std::string& text) {
    std::string out;
    append_xml(out, text);
    return out;
}

// How a literal reads in the definition text: quotes, and the escapes a
// reader needs to see what the bytes are.
std::string literal_label(const std::string& bytes, char quote) {
    std::string label(1, quote);
    for (const char c : bytes) {
        switch (c) {
            case '\n':
                label += "\\n";
                break;
            case '\t':
                label += "\\t";
                break;
            case '\r':
                label += "\\r";
                break;
            case '\\':
                label += "\\\\";
                break;
            default:
                if (c == quote) label += '\\';
                label += c;
        }
    }
    return label + quote;
}

std::string element_label(const element& item) {
    switch (item.kind()) {
        case element_kind::character:
            return literal_label(std::string(1, static_cast<char>(item.character())), '\'');
        case element_kind::string:
            return literal_label(std::string(item.text(), item.length()), '"');
        case element_kind::identifier:
            return std::string(item.text(), item.length());
        case element_kind::set:
            return "[" + std::string(item.text(), item.length()) + "]";
        case element_kind::any:
            return ".";
        case element_kind::group:
            return "( ... )";
        case element_kind::null:
            break;
    }
    return "(null)";
}

// The width the label takes on the page: one character per byte, except a
// byte drawn as \xHH, which takes four.
int label_width(const std::string& label) {
    int characters = 0;
    for (const char c : label) {
        const auto byte = static_cast<unsigned char>(c);
        characters += byte < 0x20 || byte >= 0x7F ? 4 : 1;
    }
    return characters * character_width;
}

piece box(const element& item, const std::set<std::string>& defined) {
    const std::string label = element_label(item);
    const bool name = item.kind() == element_kind::identifier;
    piece out;
    out.width = label_width(label) + 2 * box_padding;
    const std::string corner = name ? "0" : number(box_half_height);
    std::string shape = "<rect class=\"" + std::string(name ? "name" : "literal") + "\" x=\"0\" y=\"" +
                        number(-box_half_height) + "\" width=\"" + number(out.width) + "\" height=\"" +
                        number(2 * box_half_height) + "\" rx=\"" + corner + "\"/><text x=\"" + number(out.width / 2) +
                        "\" y=\"4\">" + xml(label) + "</text>";
    if (name && defined.count(label) != 0) shape = "<a href=\"#definition-" + xml(label) + "\">" + shape + "</a>";
    out.svg = shape;
    return out;
}

// '*': once or more, a path from the exit back to the entry under the piece.
piece repeated(const piece& inner) {
    piece out;
    out.width = inner.width + 2 * gap;
    out.up = inner.up;
    out.down = inner.down + gap;
    const int right = gap + inner.width;
    out.svg = line(0, 0, gap, 0) + translate(gap, 0, inner.svg) + line(right, 0, out.width, 0) +
              "<path class=\"back\" d=\"M" + number(right) + " 0Q" + number(out.width) + " 0 " + number(out.width) +
              " " + number(out.down / 2) + "T" + number(right) + " " + number(out.down) + "H" + number(gap) + "Q0 " +
              number(out.down) + " 0 " + number(out.down / 2) + "T" + number(gap) + " 0\"/>";
    return out;
}

// '?': may be absent, a path over the piece.
piece omittable(const piece& inner) {
    piece out;
    out.width = inner.width + 2 * gap;
    out.up = inner.up + gap;
    out.down = inner.down;
    out.svg = line(0, 0, gap, 0) + translate(gap, 0, inner.svg) + line(gap + inner.width, 0, out.width, 0) +
              "<path class=\"skip\" d=\"M0 0Q" + number(gap) + " 0 " + number(gap) + " " + number(-out.up) + "H" +
              number(gap + inner.width) + "Q" + number(gap + inner.width) + " 0 " + number(out.width) + " 0\"/>";
    return out;
}

piece marked(const element& item, const std::set<std::string>& defined) {
    piece out = box(item, defined);
    if (item.is_repeat()) out = repeated(out);
    if (item.is_omittable()) out = omittable(out);
    return out;
}

piece sequence(const std::vector<piece>& items) {
    piece out;
    out.width = gap;
    out.svg = line(0, 0, gap, 0);
    for (const piece& item : items) {
        out.svg += translate(out.width, 0, item.svg) + line(out.width + item.width, 0, out.width + item.width + gap, 0);
        out.width += item.width + gap;
        out.up = std::max(out.up, item.up);
        out.down = std::max(out.down, item.down);
    }
    return out;
}

// An ordered choice: the first alternative on the line, the others below it
// in their order, each joined to the rails that leave and rejoin the line.
piece choice(const std::vector<piece>& items) {
    piece out;
    int widest = 0;
    for (const piece& item : items) widest = std::max(widest, item.width);
    out.width = widest + 2 * rail;
    out.up = items.empty() ? box_half_height : items.front().up;
    int y = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const piece& item = items[i];
        if (i != 0) y += items[i - 1].down + gap / 2 + item.up;
        const int right = rail + item.width;
        out.svg += translate(rail, y, item.svg) + line(right, y, rail + widest, y);
        if (y == 0) {
            out.svg += line(0, 0, rail, 0) + line(rail + widest, 0, out.width, 0);
        } else {
            out.svg += "<path d=\"M0 0Q" + number(rail / 2) + " 0 " + number(rail / 2) + " " + number(rail / 2) + "V" +
                       number(y - rail / 2) + "Q" + number(rail / 2) + " " + number(y) + " " + number(rail) + " " +
                       number(y) + "\"/>";
            const int end = rail + widest;
            out.svg += "<path d=\"M" + number(end) + " " + number(y) + "Q" + number(end + rail / 2) + " " + number(y) +
                       " " + number(end + rail / 2) + " " + number(y - rail / 2) + "V" + number(rail / 2) + "Q" +
                       number(end + rail / 2) + " 0 " + number(out.width) + " 0\"/>";
        }
        out.down = y + item.down;
    }
    return out;
}

piece definition_body(const definition& rule, const std::set<std::string>& defined) {
    std::vector<piece> items;
    for (const element& item : rule.elements()) items.push_back(marked(item, defined));
    return rule.is_alternatives() && items.size() > 1 ? choice(items) : sequence(items);
}

constexpr int title_height = 20;
constexpr int margin = 10;
constexpr int end_mark = 8;  // the bars at the start and the end of a definition

struct drawn_definition {
    int width = 0;
    int height = 0;
    std::string svg;
};

drawn_definition draw_definition(const definition& rule, bool first_of_name, const std::set<std::string>& defined) {
    const piece body = definition_body(rule, defined);
    drawn_definition out;
    out.width = body.width + 2 * end_mark + 2 * margin;
    out.height = title_height + body.up + body.down + 2 * margin;
    const int line_y = title_height + margin + body.up;
    const std::string title = (rule.is_solid() ? "solid " : "") + rule.name();
    std::string inner = "<text class=\"title\" x=\"" + number(margin) + "\" y=\"14\">" + xml(title) + "</text>";
    if (rule.is_solid())
        inner += "<rect class=\"solid\" x=\"1\" y=\"" + number(title_height) + "\" width=\"" + number(out.width - 2) +
                 "\" height=\"" + number(out.height - title_height - 1) + "\"/>";
    const int start = margin;
    const int finish = margin + end_mark + body.width;
    inner += line(start, line_y - 8, start, line_y + 8) + line(start, line_y, start + end_mark, line_y) +
             translate(start + end_mark, line_y, body.svg) + line(finish, line_y, finish + end_mark, line_y) +
             line(finish + end_mark, line_y - 8, finish + end_mark, line_y + 8);
    out.svg = "<g class=\"definition\"";
    if (first_of_name) out.svg += " id=\"definition-" + xml(rule.name()) + "\"";
    out.svg += ">" + inner + "</g>";
    return out;
}

}  // namespace

std::string railroad_svg(const book& grammar) {
    std::vector<const definition*> rules{&grammar};
    for (const definition& sub : grammar.subdefinitions()) rules.push_back(&sub);
    // A name in an element means a sub definition, never the main one.
    std::set<std::string> defined;
    for (const definition& sub : grammar.subdefinitions()) defined.insert(sub.name());

    std::set<std::string> seen;
    std::string body;
    int width = 0;
    int height = 0;
    for (const definition* rule : rules) {
        const drawn_definition drawn = draw_definition(*rule, seen.insert(rule->name()).second, defined);
        body += translate(0, height, drawn.svg) + "\n";
        width = std::max(width, drawn.width);
        height += drawn.height;
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" + number(height) +
           "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
           "\">\n<style>path{fill:none;stroke:#333;stroke-width:1.5}rect{fill:#fff;stroke:#333;stroke-width:1.5}"
           "rect.literal{fill:#eef6ee}rect.name{fill:#eef0fa}rect.solid{fill:none;stroke:#999;stroke-dasharray:4 3}"
           "text{font:13px monospace;text-anchor:middle}text.title{font-weight:bold;text-anchor:start}"
           "a rect{cursor:pointer}</style>\n" +
           body + "</svg>\n";
}

}  // namespace qen
