// A version 2 definition text written from a fuzzer's bytes: each byte picks
// the next piece (keywords, labels, marks, elements of every kind, nested
// groups, separators, blanks and comments), so that almost every input is a
// text the reader reads without faults, and the round trip is exercised on
// grammars that mutation of raw text would rarely reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qen::fuzz {

class version2_grammar_writer {
public:
    version2_grammar_writer(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::string write() {
        std::string text = "%qen 2;";
        const int definitions = 1 + static_cast<int>(pick(4));
        const int space_rule_at = static_cast<int>(pick(2 * static_cast<unsigned>(definitions) + 2));
        for (int index = 0; index < definitions; ++index) {
            if (index == space_rule_at) write_space_rule(text);
            write_definition(text, index);
        }
        return text;
    }

private:
    // The next byte, or 0 once the input is used up, which ends every list.
    unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned pick(unsigned count) { return next() % count; }

    void gap(std::string& text) {
        static const char* const gaps[] = {"", " ", "\n", "\t", " # a comment\n", "\r\n  ", "#\n"};
        text += gaps[pick(7)];
    }

    // The white-space rule, in some texts, before any definition or between two.
    void write_space_rule(std::string& text) {
        gap(text);
        text += "\n%space";
        gap(text);
        text += '=';
        write_entries(text, 1);
        gap(text);
        text += ';';
    }

    void write_definition(std::string& text, int index) {
        gap(text);
        text += '\n';
        const unsigned keywords = pick(4);
        if (keywords & 1) text += "solid ";
        if (keywords & 2) text += "token ";
        text += name_of(static_cast<unsigned>(index));
        gap(text);
        if (pick(3) == 0) text += pick(2) == 0 ? "\"a label\" " : "\"\\u{E9}\\t\\\"q\\\"\" ";
        text += '=';
        write_entries(text, 0);
        gap(text);
        text += ';';
    }

    void write_entries(std::string& text, int depth) {
        static const char separators[] = {',', '|', ':'};
        const char separator = separators[pick(3)];
        const int entries = 1 + static_cast<int>(pick(4));
        for (int entry = 0; entry < entries; ++entry) {
            if (entry > 0) {
                gap(text);
                text += separator;
            }
            gap(text);
            write_entry(text, depth);
        }
    }

    void write_entry(std::string& text, int depth) {
        static const char* const marks[] = {"", "", "?", "*", "?*", "!", "&", "*?", "!?", "&*"};
        text += marks[pick(10)];
        static const char* const literals[] = {
            "'a'",          "'\\n'",         "'\\0'",   "'\\''",       "'\"'",         "'\\xFF'",
            "'\\u{20AC}'",  "\"ab\"",        "\"Ab\"i", "\"12\"i",     "\"\\x41\\r\"", "\"caf\\u{E9}\"",
            "\"\\\\\\\"\"", "[a-z_]",        "[^\\n]",  "[-a\\]]",     "[\\^\\-x]",    "[]",
            "[^]",          "[\\x80-\\xFF]", ".",       "CTYPE_digit", "ASCII_space"};
        constexpr unsigned literal_count = sizeof literals / sizeof literals[0];
        const unsigned choice = pick(literal_count + 3);
        if (choice < literal_count) {
            text += literals[choice];
        } else if (choice == literal_count && depth < 3) {
            text += '(';
            write_entries(text, depth + 1);
            gap(text);
            text += ')';
        } else {
            text += name_of(pick(5));
        }
    }

    static std::string name_of(unsigned index) {
        static const char* const names[] = {"main", "item", "token", "solid", "x_1"};
        return names[index % 5];
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace qen::fuzz
