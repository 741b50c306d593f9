// The source line under a diagnostic: which line is shown, how bytes that
// would upset a terminal are shown, where the caret lands, and how a long
// line is cut around it.
#include "source_excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace qen_command {
namespace {

TEST(source_excerpt, shows_the_line_of_the_offset_with_a_caret_under_its_column) {
    const struct {
        std::string text;
        std::size_t offset;
        std::string expected;
    } cases[] = {
        {"abc", 0, "abc\n^\n"},
        {"abc", 2, "abc\n  ^\n"},
        {"one\ntwo\nthree", 5, "two\n ^\n"},
        {"one\ntwo\n", 4, "two\n^\n"},
        // At a line end and at the end of the text the caret stands after the last byte.
        {"one\ntwo\n", 3, "one\n   ^\n"},
        {"one\ntwo", 7, "two\n   ^\n"},
        {"one\n", 4, "\n^\n"},
        {"one", 99, "one\n   ^\n"},
        {"", 0, "\n^\n"},
        // The carriage return of a CR LF line end is not shown.
        {"ab\r\ncd", 1, "ab\n ^\n"},
    };
    for (const auto& row : cases) EXPECT_EQ(source_excerpt(row.text, row.offset), row.expected) << row.text;
}

TEST(source_excerpt, shows_tabs_control_bytes_and_broken_utf8_safely) {
    const struct {
        std::string text;
        std::size_t offset;
        std::string expected;
    } cases[] = {
        // A tab becomes spaces up to the next multiple of 8 columns.
        {"\tx", 1, "        x\n        ^\n"},
        {"ab\tx", 3, "ab      x\n        ^\n"},
        {std::string("a\0b", 3), 2, "a<00>b\n     ^\n"},
        {"a\x1b[31mb", 1, "a<1B>[31mb\n ^\n"},
        {"a\x7f"
         "b",
         2, "a<7F>b\n     ^\n"},
        // Valid UTF-8 is kept and counts one column a character, two for wide ones.
        {"h\xc3\xa9llo", 3, "h\xc3\xa9llo\n  ^\n"},
        {"\xe6\x97\xa5x", 3, "\xe6\x97\xa5x\n  ^\n"},
        // Bytes of no valid sequence (a stray continuation byte, an overlong
        // form, a surrogate, a cut sequence) show byte by byte.
        {"a\x80z", 2, "a<80>z\n     ^\n"},
        {"\xc0\xafz", 2, "<C0><AF>z\n        ^\n"},
        {"\xed\xa0\x80z", 3, "<ED><A0><80>z\n            ^\n"},
        {"z\xe6\x97", 0, "z<E6><97>\n^\n"},
        // Characters that change how a terminal shows the line are named.
        {"a\xe2\x80\xaez", 4, "a<U+202E>z\n         ^\n"},
        {"a\xc2\x85z", 3, "a<U+0085>z\n         ^\n"},
    };
    for (const auto& row : cases) EXPECT_EQ(source_excerpt(row.text, row.offset), row.expected) << row.text;
}

TEST(source_excerpt, cuts_a_long_line_around_the_caret) {
    const std::string line = std::string(100, 'a') + "X" + std::string(100, 'b');
    const std::string excerpt = source_excerpt(line, 100);
    const std::string shown = excerpt.substr(0, excerpt.find('\n'));
    const std::string caret = excerpt.substr(excerpt.find('\n') + 1);
    EXPECT_EQ(shown, "..." + std::string(40, 'a') + "X" + std::string(39, 'b') + "...");
    EXPECT_EQ(caret, std::string(43, ' ') + "^\n");
}

TEST(source_excerpt, cuts_only_the_side_that_is_too_long) {
    const std::string head = source_excerpt(std::string(200, 'a'), 3);
    EXPECT_EQ(head, std::string(excerpt_width, 'a') + "...\n   ^\n");
    const std::string tail = source_excerpt(std::string(200, 'a'), 200);
    EXPECT_EQ(tail, "..." + std::string(excerpt_width, 'a') + "\n" + std::string(3 + excerpt_width, ' ') + "^\n");
    EXPECT_EQ(source_excerpt(std::string(excerpt_width, 'a'), 0), std::string(excerpt_width, 'a') + "\n^\n");
}

// A line of megabytes shows the same excerpt as a line just long enough to be
// cut on both sides, whatever stands on the lines around it.
TEST(source_excerpt, a_line_of_megabytes_is_cut_like_a_short_long_line) {
    const std::string short_line = std::string(100, 'a') + "X" + std::string(100, 'b');
    const std::string expected = source_excerpt(short_line, 100);
    const std::string long_line = std::string(4'000'000, 'a') + "X" + std::string(4'000'000, 'b');
    const std::string text = "first\n" + long_line + "\nlast\n";
    EXPECT_EQ(source_excerpt(text, 6 + 4'000'000), expected);
    EXPECT_EQ(source_excerpt(long_line, 4'000'000), expected);
}

// Where only part of a line is read, its edges fall between characters (a
// window of bytes around the offset would cut characters of three bytes),
// and characters of four bytes still fill the whole width on the side that
// needs it.
TEST(source_excerpt, a_cut_edge_never_splits_a_character) {
    const auto repeated = [](const std::string& character, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out += character;
        return out;
    };
    const std::string euro = "\xe2\x82\xac";        // three bytes, one column
    const std::string math_a = "\xf0\x9d\x90\x80";  // four bytes, one column
    const struct {
        std::string text;
        std::size_t offset;
        std::string line;
        std::size_t caret;
    } cases[] = {
        {repeated(euro, 2000), 3000, "..." + repeated(euro, excerpt_width) + "...", 3 + excerpt_width / 2},
        {repeated(math_a, 1000), 4000, "..." + repeated(math_a, excerpt_width), 3 + excerpt_width},
        {repeated(math_a, 1000), 0, repeated(math_a, excerpt_width) + "...", 0},
    };
    for (const auto& row : cases) {
        const std::string excerpt = source_excerpt(row.text, row.offset);
        EXPECT_EQ(excerpt.substr(0, excerpt.find('\n')), row.line) << row.offset;
        EXPECT_EQ(excerpt.substr(excerpt.find('\n') + 1), std::string(row.caret, ' ') + "^\n") << row.offset;
    }
}

// A file name reaches standard error with nothing a terminal would act on.
TEST(source_excerpt, shown_name_escapes_what_a_terminal_would_act_on) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"plain/file.txt", "plain/file.txt"},
        {"caf\xc3\xa9 \xe6\x97\xa5.txt", "caf\xc3\xa9 \xe6\x97\xa5.txt"},  // valid UTF-8 stays
        {"red\x1b[31m.txt", "red<1B>[31m.txt"},
        {"tab\tand\nline\r", "tab<09>and<0A>line<0D>"},
        {"csi\x9b"
         "2J",
         "csi<9B>2J"},  // a lone C1 byte
        {"c1\xc2\x9b"
         "2J",
         "c1<U+009B>2J"},  // the same control as UTF-8
        {"bidi\xe2\x80\xaetxt.exe", "bidi<U+202E>txt.exe"},
        {std::string("nul\0x", 5), "nul<00>x"},
    };
    for (const auto& row : cases) EXPECT_EQ(shown_name(row.name), row.shown) << row.shown;
}

}  // namespace
}  // namespace qen_command
