// The compiled program's dump on small grammars: the compiler's own record
// of how it resolves names (a class word before a sub definition of that
// name), which bytes each step fails at without reading further, and how it
// lowers the version 2 constructs. A change in what the compiler emits shows
// here as a change of text.
#include <gtest/gtest.h>

#include <string>

#include "qen/book.h"

namespace qen {
namespace {

struct program_case {
    const char* grammar;
    const char* dump;
};

const program_case program_cases[] = {
    {// a choice of literals and a class: each with the bytes it fails at, the choice with all of them
     "m = 'a' | \"bc\" | CTYPE_digit;\n",
     "program: 1 rules, 3 elements, 0 sets\n"
     "rule 0 \"m\" choice starts [0-9ab] fails-first 3 at [^\\x000-9ab]\n"
     "  0: byte 'a' nonempty fails-at [^\\x00a]\n"
     "  1: string \"bc\" nonempty fails-at [^\\x00b] failure-units 1\n"
     "  2: class 1 CTYPE_digit nonempty fails-at [^\\x000-9]\n"},
    {// sub definitions called by number; a name that names nothing stays a step that reports it
     "m = x, ?*y; x = 'x'; y = missing;\n",
     "program: 3 rules, 4 elements, 0 sets\n"
     "rule 0 \"m\" sequence fails-first 1 at [^\\x00x]\n"
     "  0: call 1 \"x\" fails-at [^\\x00x] failure-units 1\n"
     "  1: ?*call 2 \"y\"\n"
     "rule 1 \"x\" sequence starts [x] fails-first 1 at [^\\x00x]\n"
     "  2: byte 'x' nonempty fails-at [^\\x00x]\n"
     "rule 2 \"y\" sequence fails-first 1 at []\n"
     "  3: not found missing nonempty\n"},
    {// a class word wins over a sub definition of the same name
     "m = ASCII_left_square_bracket, CTYPE_alpha; CTYPE_alpha = 'z';\n",
     "program: 2 rules, 3 elements, 0 sets\n"
     "rule 0 \"m\" sequence fails-first 1 at []\n"
     "  0: not found ASCII_left_square_bracket nonempty\n"
     "  1: class 7 CTYPE_alpha nonempty fails-at [^\\x00A-Za-z]\n"
     "rule 1 \"CTYPE_alpha\" sequence starts [z] fails-first 1 at [^\\x00z]\n"
     "  2: byte 'z' nonempty fails-at [^\\x00z]\n"},
    {// predicates, a caseless string, a set, the any character and a group of its own
     "%qen 2;\nm = !\"if\"i, &[a-z], ., ('a' | 'b');\n",
     "program: 2 rules, 6 elements, 1 sets\n"
     "rule 0 \"m\" sequence fails-first 1 at []\n"
     "  0: !string \"if\"i nonempty\n"
     "  1: &set [a-z] nonempty\n"
     "  2: any nonempty\n"
     "  3: group 1\n"
     "rule 1 group choice fails-first 2 at [^\\x00ab]\n"
     "  4: byte 'a' nonempty fails-at [^\\x00a]\n"
     "  5: byte 'b' nonempty fails-at [^\\x00b]\n"},
    {// a token with its label, and a repeated group that calls it
     "%qen 2;\nsolid m = ?*('-', d);\ntoken d \"a digit\" = [0-9];\n",
     "program: 3 rules, 4 elements, 1 sets\n"
     "rule 0 \"m\" sequence solid\n"
     "  0: ?*group 2\n"
     "rule 1 \"d\" sequence solid token label \"a digit\" starts [0-9] fails-first 1 at [^\\x000-9]\n"
     "  1: set [0-9] nonempty fails-at [^\\x000-9]\n"
     "rule 2 group sequence solid fails-first 1 at [^\\x00\\-]\n"
     "  2: byte '-' nonempty fails-at [^\\x00\\-]\n"
     "  3: call 1 \"d\" fails-at [^\\x000-9] failure-units 1\n"},
};

TEST(program_dump, shows_what_the_compiler_made_of_each_definition) {
    for (const program_case& item : program_cases) {
        book grammar;
        report_list reading;
        grammar.make(item.grammar, reading);
        EXPECT_EQ(grammar.program_dump(), item.dump) << item.grammar;
    }
}

// The dump follows the book: a second make compiles the new definitions.
TEST(program_dump, follows_a_remade_book) {
    book grammar;
    report_list reading;
    grammar.make("m = 'a';", reading);
    EXPECT_NE(grammar.program_dump().find("byte 'a'"), std::string::npos);
    grammar.make("m = 'b', 'c';", reading);
    const std::string dump = grammar.program_dump();
    EXPECT_EQ(dump.find("byte 'a'"), std::string::npos);
    EXPECT_NE(dump.find("byte 'c'"), std::string::npos);
}

}  // namespace
}  // namespace qen
