// qen format's definition text: it makes the same book (compared by dump)
// for every shipped grammar and for random books, it is its own canonical
// form, and it writes literals, marks, separators and headers as the reader
// needs them.
#include "grammar_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "qen/book.h"

namespace qen_command {
namespace {

std::string dump_of(const qen::book& grammar) {
    std::string dump;
    qen::printer out(0, nullptr, &dump);
    grammar.dump(out);
    return dump;
}

// The book a text makes, and whether reading it made any report.
struct made_book {
    qen::book book;
    bool clean = false;
};

made_book make(const std::string& text) {
    made_book made;
    qen::report_list reports;
    made.clean = made.book.make(text, reports);
    return made;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every definition text of the project: data, examples and golden cases.
std::vector<std::filesystem::path> shipped_grammars() {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    for (const char* folder : {"data", "examples", "tests/golden"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(QEN_SOURCE_DIR) / folder)) {
            const std::string name = entry.path().filename().string();
            const bool definition_text = name.size() > 8 && name.compare(name.size() - 8, 8, ".def.txt") == 0;
            if (entry.is_regular_file() && definition_text) found.push_back(entry.path());
        }
    }
    return found;
}

TEST(grammar_format, makes_the_same_book_for_every_shipped_grammar) {
    const std::vector<std::filesystem::path> grammars = shipped_grammars();
    ASSERT_GE(grammars.size(), 20u);
    for (const auto& path : grammars) {
        const made_book original = make(read_file(path));
        const std::string text = definition_text(original.book);
        const made_book again = make(text);
        // A faulty text may have a clean form (the book keeps no trace of
        // some faults); a clean one stays clean.
        if (original.clean) {
            EXPECT_TRUE(again.clean) << path << "\n" << text;
        }
        EXPECT_EQ(dump_of(again.book), dump_of(original.book)) << path << "\n" << text;
        EXPECT_EQ(definition_text(again.book), text) << path << ": not its own canonical form";
    }
}

// A book built element by element: names that include "solid", literals of
// any byte (the string's bytes never zero, as the reader cuts a string
// there), identifiers, both marks, all three separators and solid flags.
qen::book random_book(std::mt19937& random) {
    auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    const std::vector<std::string> names = {"a", "b", "solid", "solidity", "x_1", "9lives", "CTYPE_digit"};
    const std::vector<int> separators = {',', ':', '|'};
    auto random_definition = [&] {
        qen::definition rule(names[pick(names.size())].c_str());
        if (pick(3) == 0) rule.set_solid();
        const std::size_t count = 1 + pick(5);
        for (std::size_t i = 0; i < count; ++i) {
            const auto marks = static_cast<std::uint8_t>(pick(4));
            switch (pick(3)) {
                case 0:
                    rule.append(qen::element(marks, static_cast<int>(static_cast<signed char>(pick(256)))));
                    break;
                case 1: {
                    std::string bytes;
                    for (std::size_t length = pick(5); length > 0; --length) bytes += static_cast<char>(1 + pick(255));
                    rule.append(qen::element(qen::element_kind::string, marks, bytes.c_str()));
                    break;
                }
                default:
                    rule.append(qen::element(qen::element_kind::identifier, marks, names[pick(names.size())].c_str()));
            }
        }
        if (count > 1) rule.set_separator(separators[pick(separators.size())]);
        return rule;
    };
    qen::book grammar;
    grammar.set_main_definition(random_definition());
    for (std::size_t subs = pick(6); subs > 0; --subs) grammar.add_sub_definition(random_definition());
    return grammar;
}

TEST(grammar_format, makes_the_same_book_for_random_books) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 2000; ++round) {
        const qen::book original = random_book(random);
        const std::string text = definition_text(original);
        const made_book again = make(text);
        ASSERT_TRUE(again.clean) << text;
        ASSERT_EQ(dump_of(again.book), dump_of(original)) << text;
    }
}

TEST(grammar_format, writes_each_part_in_its_canonical_form) {
    const struct {
        const char* text;
        const char* formatted;
    } rows[] = {
        // blanks, separators and marks; one definition a line
        {"  x=a ,b,c ;y = 'a'|\"bc\" ; z = p:q;", "x = a, b, c;\ny = 'a' | \"bc\";\nz = p: q;\n"},
        {"x = *?a, ?**b, ?*?c;", "x = ?*a, ?*b, ?*c;\n"},
        // escapes only where needed: quotes, backslash, line feed, tab, zero
        {"x = '\\'', '\\\"', '\"', '\\\\', '\\n', '\\t', '\\0', '\\r', '\r';",
         "x = '\\'', '\\\"', '\\\"', '\\\\', '\\n', '\\t', '\\0', 'r', '\r';\n"},
        {"x = \"a\\\"b'c\\\\d\ne\tf\\r\";", "x = \"a\\\"b'c\\\\d\\ne\\tfr\";\n"},
        {"x = \"ab\\0cd\", \"\";", "x = \"ab\", \"\";\n"},
        // the solid mark, and a definition named solid that is not solid
        {"solid   x = a; solid= b; solid solid = c; solidity = d;",
         "solid x = a;\nsolid= b;\nsolid solid = c;\nsolidity = d;\n"},
    };
    for (const auto& row : rows) {
        const made_book original = make(row.text);
        EXPECT_EQ(definition_text(original.book), row.formatted) << row.text;
    }
}

TEST(grammar_format, writes_nothing_for_a_text_without_definitions) {
    EXPECT_EQ(definition_text(make(" \n").book), "");
}

// What a faulty entry leaves, a null element, is written as an empty entry:
// the text then reads back to the same book, with its fault again.
TEST(grammar_format, writes_a_null_element_as_an_empty_entry) {
    const made_book original = make("x = a, , b;");
    ASSERT_FALSE(original.clean);
    const std::string text = definition_text(original.book);
    EXPECT_EQ(text, "x = a, , b;\n");
    EXPECT_EQ(dump_of(make(text).book), dump_of(original.book));
}

}  // namespace
}  // namespace qen_command
