// The scanner of definition entries: what each entry text becomes, every
// diagnostic it prints, and where it leaves the cursor (never past the zero).
#include "qen_definition_scan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "qen/definition.h"
#include "qen_name_bytes.h"
#include "test_support.h"

namespace qen {
namespace {

using testing::capture_stdout;
using testing::dump_of;
using namespace std::string_literals;

const std::string report_47 = "[report in qen_definition_scan] 47 scan_character\n";
const std::string report_83 = "[report in qen_definition_scan] 83 scan_string\n";
const std::string report_168 = "[report in qen_definition_scan] 168 scan\n";
const std::string report_182 = "[report in qen_definition_scan] 182 scan\n";
const std::string report_158 = "[report in qen_definition] 158 set_separator\n";
const std::string report_171 = "[report in qen_definition] 171 set_separator\n";

struct scan_row {
    std::string text;     // what follows the header
    std::string dumped;   // the definition "d" afterwards
    std::string printed;  // everything written to standard output
    std::size_t cursor;   // where scan leaves the cursor, as an offset into the text
};

void check_scan(const scan_row& r) {
    SCOPED_TRACE(r.text);
    definition rule("d");
    const char* cursor = r.text.c_str();
    EXPECT_EQ(capture_stdout([&] { rule.scan(cursor); }), r.printed);
    EXPECT_EQ(dump_of(rule), r.dumped);
    EXPECT_EQ(static_cast<std::size_t>(cursor - r.text.c_str()), r.cursor);
}

TEST(DefinitionScan, Entries) {
    const scan_row rows[] = {
        {"'a';", "[d] = 'a';", "", 4},
        {"'a'; next = b;", "[d] = 'a';", "", 4},  // stops just after the ';'
        {"a ,\n\t b\r\n  ;", "[d] = a,b;", "", 12},
        {"key : ':' : value;", "[d] = key:':':value;", "", 18},
        {"a|b | c;", "[d] = a|b|c;", "", 8},
        {"\"if\", ?ws, *CTYPE_digit;", "[d] = \"if\",?ws,*CTYPE_digit;", "", 24},
        {"9lives;", "[d] = 9lives;", "", 7},
        {"? item;", "[d] = ?item;", "", 7},  // white space between marks and element
        {"?*a, *?b, *?*c, ??d, **e;", "[d] = ?*a,?*b,?*c,?d,*e;", "", 25},
    };
    for (const scan_row& r : rows) check_scan(r);
}

TEST(DefinitionScan, Literals) {
    const scan_row rows[] = {
        {"'\\n', '\\t', '\\r', '\\\\', '\\'', '\\\"', '\\x';", "[d] = '\n','\t','r','\\',''','\"','x';", "", 41},
        {"'\\0';", "[d] = ';", "", 5},  // the character 0 prints as a lone apostrophe
        {"''';", "[d] = ''';", "", 4},
        {"'\"';", "[d] = '\"';", "", 4},
        {"'\xE3';", "[d] = '\xE3';", "", 4},
        {"\"a\\nb\\tc\\rd\\\\e\\\"f\\'g\";", "[d] = \"a\nb\tcrd\\e\"f'g\";", "", 22},
        {"\"\";", "[d] = \"\";", "", 3},
        {"\"two\nlines\";", "[d] = \"two\nlines\";", "", 12},
        {"\"ab\\0cd\";", "[d] = \"ab\";", "", 9},  // the text ends at the escaped zero
        {"\"a;b\" , 'c';", "[d] = \"a;b\",'c';", "", 12},
    };
    for (const scan_row& r : rows) check_scan(r);
}

TEST(DefinitionScan, EntriesThatStartNoElement) {
    const scan_row rows[] = {
        {";", "[d] = (null);", report_168 + "**;**\n", 1},
        {"a,,b;", "[d] = a,(null),b;", report_168 + "**,**\n", 5},
        {"a, ;", "[d] = a,(null);", report_168 + "**;**\n", 4},
        // A blank ends the marks: '*' starts no element and is then read as an unusable separator.
        {"? *y;", "[d] = (null):y;", report_168 + "*****\n" + report_158 + "*  使えないセパレーターです\n", 5},
        // A byte above 0x7F starts no element either; it is then read as a separator byte.
        {"?\xE3;", "[d] = (null):(null);",
         report_168 + "**\xE3**\n" + report_158 + "\xE3  使えないセパレーターです\n" + report_168 + "**;**\n", 3},
        {"", "[d] = (null);", report_168 + "**\0**\n"s + report_182, 0},
        {"?*  \n", "[d] = (null);", report_168 + "**\0**\n"s + report_182, 5},
    };
    for (const scan_row& r : rows) check_scan(r);
}

TEST(DefinitionScan, SeparatorFaults) {
    const scan_row rows[] = {
        {"a b;", "[d] = a:(null);", report_158 + "b  使えないセパレーターです\n" + report_168 + "**;**\n", 4},
        {"a,b|c;", "[d] = a,b,c;", report_171 + ", = |  違うセパレーターが混在しています\n", 6},
        {"a=b;", "[d] = a:b;", report_158 + "=  使えないセパレーターです\n", 4},
    };
    for (const scan_row& r : rows) check_scan(r);
}

TEST(DefinitionScan, FaultyCharacterLiterals) {
    const scan_row rows[] = {
        // The ';' is taken as the closing quote; the text then ends where a separator is due.
        {"'';", "[d] = ''';", "**59\n**;\n" + report_47 + report_182, 3},
        {"''; b;", "[d] = ''':(null);",
         "**59\n**; b;\n" + report_47 + report_158 + "b  使えないセパレーターです\n" + report_168 + "**;**\n", 6},
        // 'b' closes the literal; the second apostrophe is read as a separator byte.
        {"'ab';", "[d] = 'a':(null);",
         "**98\n**b';\n" + report_47 + report_158 + "'  使えないセパレーターです\n" + report_168 + "**;**\n", 5},
        {"'a\xE3;", "[d] = 'a';", "**-29\n**\xE3;\n" + report_47, 4},
        // The text ends after the opening quote, or after the backslash of an escape.
        {"'", "[d] = ';", "** 0\n**\n" + report_47 + report_182, 1},
        {"'\\", "[d] = ';", "** 0\n**\n" + report_47 + report_182, 2},
        {"'a", "[d] = 'a';", "** 0\n**\n" + report_47 + report_182, 2},
    };
    for (const scan_row& r : rows) check_scan(r);
}

TEST(DefinitionScan, TextEndsInsideAnEntry) {
    const scan_row rows[] = {
        {"a", "[d] = a;", report_182, 1},
        {"a, b  \n", "[d] = a,b;", report_182, 7},
        {"\"ab", "[d] = \"ab\";", report_83 + report_182, 3},
        {"\"ab\\", "[d] = \"ab\";", report_83 + report_182, 4},  // the escape meets the zero byte
        {"'a',", "[d] = 'a',(null);", report_168 + "**\0**\n"s + report_182, 4},
    };
    for (const scan_row& r : rows) check_scan(r);
}

TEST(DefinitionScan, ZeroByteInsideTheTextEndsIt) {
    const std::string text = "a, b\0, c;"s;
    definition rule("d");
    const char* cursor = text.c_str();
    EXPECT_EQ(capture_stdout([&] { rule.scan(cursor); }), report_182);
    EXPECT_EQ(dump_of(rule), "[d] = a,b;");
    EXPECT_EQ(cursor, text.c_str() + 4);
}

TEST(DefinitionScan, OverlongLiteralsAreCutToTheLengthLimit) {
    const std::string long_text(max_element_text + 10, 'x');
    struct row {
        std::string text;
        element_kind kind;
        std::string printed;
    };
    const row rows[] = {
        {long_text + ";", element_kind::identifier, "[report in qen_definition] 112 set_identifier\n"},
        {"\"" + long_text + "\";", element_kind::string, "[report in qen_definition] 112 set_string\n"},
    };
    for (const row& r : rows) {
        definition rule("d");
        const char* cursor = r.text.c_str();
        EXPECT_EQ(capture_stdout([&] { rule.scan(cursor); }), r.printed);
        EXPECT_EQ(cursor, r.text.c_str() + r.text.size());
        ASSERT_EQ(rule.elements().size(), 1u);
        const element& item = rule.elements().front();
        EXPECT_EQ(item.kind(), r.kind);
        EXPECT_EQ(item.length(), max_element_text);
        EXPECT_EQ(std::string(item.text()), long_text.substr(0, max_element_text));
    }
}

// ---------------------------------------------------------------------------
// The steps scan is made of.

TEST(DefinitionScanSteps, Marks) {
    struct row {
        const char* text;
        std::uint8_t marks;
        std::size_t cursor;
    };
    const row rows[] = {
        {"", 0, 0},    {"x", 0, 0},    {"?x", omittable_mark, 1},  {"*x", repeat_mark, 1}, {"?*x", 3, 2},
        {"*?x", 3, 2}, {"*?*x", 3, 3}, {"??x", omittable_mark, 2}, {"? *x", 1, 1},         {"?*", 3, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const char* cursor = r.text;
        EXPECT_EQ(scan_marks(cursor), r.marks);
        EXPECT_EQ(cursor, r.text + r.cursor);
    }
}

TEST(DefinitionScanSteps, Unescape) {
    const int rows[][2] = {{'"', '"'},  {'\'', '\''}, {'0', 0},   {'\\', '\\'}, {'n', '\n'},
                           {'t', '\t'}, {'r', 'r'},   {'a', 'a'}, {'1', '1'},   {-29, -29}};
    for (const auto& r : rows) EXPECT_EQ(unescape(r[0]), r[1]) << r[0];
}

TEST(DefinitionScanSteps, EachStepLeavesTheCursorAfterWhatItRead) {
    const char* text = "ab_9 rest";
    const char* cursor = text;
    element identifier = scan_identifier(repeat_mark, cursor);
    EXPECT_EQ(identifier.kind(), element_kind::identifier);
    EXPECT_EQ(identifier.marks(), repeat_mark);
    EXPECT_STREQ(identifier.text(), "ab_9");
    EXPECT_EQ(cursor, text + 4);

    text = "tail\" rest";  // after the opening quote
    cursor = text;
    element string = scan_string(omittable_mark, cursor);
    EXPECT_EQ(string.kind(), element_kind::string);
    EXPECT_EQ(string.marks(), omittable_mark);
    EXPECT_STREQ(string.text(), "tail");
    EXPECT_EQ(cursor, text + 5);

    text = "\\t' rest";  // after the opening apostrophe
    cursor = text;
    element character = scan_character(3, cursor);
    EXPECT_EQ(character.kind(), element_kind::character);
    EXPECT_EQ(character.marks(), 3);
    EXPECT_EQ(character.character(), '\t');
    EXPECT_EQ(cursor, text + 3);
}

// Header names and identifier elements are runs of the same bytes: what the
// "C" locale's isalnum accepts, and '_'. Checked for every byte value in the
// helper and through both readers that use it.
TEST(DefinitionScanSteps, NamesAndIdentifiersTakeTheSameBytes) {
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const bool name_byte = std::isalnum(byte) != 0 || byte == '_';
        EXPECT_EQ(detail::is_name_byte(static_cast<char>(byte)), name_byte);

        const std::string name = {'a', static_cast<char>(byte), 'b'};
        const char* cursor = name.c_str();
        scan_identifier(0, cursor);
        EXPECT_EQ(cursor - name.c_str(), name_byte ? 3 : 1);

        const std::string header = name + " = x;";
        definition rule;
        cursor = header.c_str();
        capture_stdout([&] { rule.reset(cursor); });
        EXPECT_EQ(rule.name(), name_byte ? name : "a");
    }
}

}  // namespace
}  // namespace qen
