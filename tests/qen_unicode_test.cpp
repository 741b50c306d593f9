// Tests of the built-in character names and classes and of the UTF-8/UTF-16
// conversions. The class table is checked against the C library over every byte.
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "qen/text.h"
#include "test_support.h"

namespace {

const std::string report_87 = "[report in qen_unicode] 87 to_u16string\n";

// The names of the punctuation characters, written out apart from the library's table.
const std::map<int, std::string> punctuation_names = {
    {0x21, "exclamation"},
    {0x22, "quotation"},
    {0x23, "sharp"},
    {0x24, "dollar"},
    {0x25, "percent"},
    {0x26, "ampersand"},
    {0x27, "apostrophe"},
    {0x28, "left_parenthesis"},
    {0x29, "right_parenthesis"},
    {0x2A, "asterisk"},
    {0x2B, "plus"},
    {0x2C, "comma"},
    {0x2D, "hyphen"},
    {0x2E, "period"},
    {0x2F, "slash"},
    {0x3A, "colon"},
    {0x3B, "semicolon"},
    {0x3C, "less_than"},
    {0x3D, "equal"},
    {0x3E, "greater_than"},
    {0x3F, "question"},
    {0x40, "at"},
    {0x5B, "left_squasre_bracket"},
    {0x5C, "backslash"},
    {0x5D, "right_square_bracket"},
    {0x5E, "circumflex_accent"},
    {0x5F, "low_line"},
    {0x60, "grave_accent"},
    {0x7B, "left_curly_bracket"},
    {0x7C, "vertical_bar"},
    {0x7D, "right_curly_bracket"},
    {0x7E, "tilde"},
};

// The expected name of a code, or "" for a code without one.
std::string expected_name(int code) {
    if (code == '\n') return "newline";
    if (code == '\t') return "tab";
    if (code == ' ') return "space";
    if (('a' <= code && code <= 'z') || ('A' <= code && code <= 'Z') || ('0' <= code && code <= '9'))
        return std::string(1, static_cast<char>(code));
    const auto found = punctuation_names.find(code);
    return found == punctuation_names.end() ? "" : found->second;
}

// Every code is looked up in both directions: exactly the 97 expected codes
// have a name, and each name leads back to its code.
TEST(NamedCharacters, NameExactlyTheExpectedCodes) {
    int named = 0;
    for (int code = -300; code < 600; ++code) {
        SCOPED_TRACE(code);
        const std::string name = expected_name(code);
        if (name.empty()) {
            EXPECT_STREQ(qen::name_of_code(code), "unknown code");
            continue;
        }
        ++named;
        EXPECT_EQ(qen::name_of_code(code), name);
        EXPECT_EQ(qen::code_of_name(("ASCII_" + name).c_str()), code);
    }
    EXPECT_EQ(named, 97);
    EXPECT_STREQ(qen::name_of_code(0x10000 + 'A'), "unknown code");
    EXPECT_STREQ(qen::name_of_code(INT32_MIN), "unknown code");
}

TEST(NamedCharacters, CodeOfName) {
    struct row {
        const char* name;
        std::int32_t code;
    };
    const row rows[] = {
        {"ASCII_a", 97},
        {"ASCII_A", 65},
        {"ASCII_newline", 10},
        {"ASCII_low_line", 95},
        {"ASCII_grave_accent", 96},
        {"ASCII_left_squasre_bracket", 91},
        {"ASCII_right_square_bracket", 93},
        {"ASCII_left_square_bracket", 0},
        {"ASCII_", 0},
        {"ASCII", 0},
        {"", 0},
        {"ascii_a", 0},
        {"Ascii_a", 0},
        {"ASCII_space ", 0},
        {"ASCII_spaces", 0},
        {"ASCII_Space", 0},
        {"ASCII_ space", 0},
        {"CTYPE_digit", 0},
        {"xASCII_a", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(qen::code_of_name(r.name), r.code);
    }
}

TEST(CharacterClasses, ClassOfName) {
    struct row {
        const char* name;
        int class_number;
    };
    const row rows[] = {
        {"CTYPE_digit", 1},
        {"CTYPE_xdigit", 2},
        {"CTYPE_lower", 3},
        {"CTYPE_upper", 4},
        {"CTYPE_punct", 5},
        {"CTYPE_space", 6},
        {"CTYPE_alpha", 7},
        {"CTYPE_alnum", 8},
        {"CTYPE_utf8", 9},
        {"CTYPE_Digit", 0},
        {"CTYPE_", 0},
        {"CTYPE", 0},
        {"", 0},
        {"CTYPE_digits", 0},
        {"CTYPE_digi", 0},
        {"ctype_digit", 0},
        {"CTYPE_ digit", 0},
        {"ASCII_digit", 0},
        {"CTYPE_utf", 0},
        {"CTYPE_cntrl", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(qen::class_of_name(r.name), r.class_number);
    }
}

TEST(CharacterClasses, IsClassEdgeCases) {
    struct row {
        int byte;
        int class_number;
        bool member;
    };
    const row rows[] = {
        {'x', 9, false},       {0x7F, 9, false}, {0x80, 9, true},  {0xBF, 9, true},  {0xC3, 9, true},
        {0xE3, 9, true},       {0xF7, 9, true},  {0xF8, 9, false}, {0xFE, 9, false}, {0xFF, 9, false},
        {0xE9, 7, false},      {0xE9, 3, false}, {'5', 0, false},  {'5', 10, false}, {'5', -1, false},
        {'5', 1, true},        {'5', 2, true},   {'5', 8, true},   {'5', 7, false},  {'\t', 6, true},
        {'\n', 5, false},      {'_', 5, true},   {'_', 8, false},  {'f', 2, true},   {'g', 2, false},
        {'F', 2, true},        {'G', 4, true},   {'G', 3, false},  {-1, 6, false},   {256 + '5', 1, false},
        {256 + ' ', 6, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "byte " << r.byte << " class " << r.class_number);
        EXPECT_EQ(qen::is_class(r.byte, r.class_number), r.member);
    }
    for (int class_number = 0; class_number <= 10; ++class_number) EXPECT_FALSE(qen::is_class(0, class_number));
}

// The class table and the white-space skipper stand for the C classification
// functions of the "C" locale; this proves it for every byte value.
TEST(CharacterClasses, TableMatchesTheCLocaleForEveryByte) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    using classifier = int (*)(int);
    const classifier c_functions[] = {nullptr,      std::isdigit, std::isxdigit, std::islower, std::isupper,
                                      std::ispunct, std::isspace, std::isalpha,  std::isalnum};
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        for (int class_number = 1; class_number <= 8; ++class_number)
            EXPECT_EQ(qen::is_class(byte, class_number), c_functions[class_number](byte) != 0) << class_number;
        EXPECT_EQ(qen::is_class(byte, 9), 0x80 <= byte && byte <= 0xF7);

        const char text[] = {static_cast<char>(byte), 'x', '\0'};
        const char* cursor = text;
        qen::skip_spaces(cursor);
        EXPECT_EQ(cursor - text, std::isspace(byte) ? 1 : 0);
    }
}

TEST(Utf8, SequenceLength) {
    struct row {
        int byte;
        int length;
    };
    const row rows[] = {
        {0x00, 1},
        {0x41, 1},
        {0x7F, 1},
        {0x80, 1},
        {0xBF, 1},
        {0xC0, 2},
        {0xDF, 2},
        {0xE0, 3},
        {0xEF, 3},
        {0xF0, 4},
        {0xF7, 4},
        {0xF8, 5},
        {0xFB, 5},
        {0xFC, 6},
        {0xFD, 6},
        {0xFE, 0},
        {0xFF, 0},
        // Only the low eight bits count: a signed char 0xE3 and 0x141 ('A' + 256).
        {static_cast<signed char>(0xE3), 3},
        {0x100 + 'A', 1},
        {-1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.byte);
        EXPECT_EQ(qen::utf8_sequence_length(r.byte), r.length);
    }
}

// The text is copied to a heap block of its exact size, so a read past the
// terminating zero shows under the address sanitizer.
int count_in_exact_block(const std::string& text) {
    std::vector<char> block(text.begin(), text.end());
    block.push_back('\0');
    return qen::utf8_count(block.data());
}

TEST(Utf8, Count) {
    struct row {
        const char* text;
        int count;
    };
    const row rows[] = {
        {"", 0},
        {"abc", 3},
        {"a\xFF"
         "b",
         1},
        {"\xFE", 0},
        {"\xE3\x81\x82", 1},
        {"a\xC3\xA9\xE3\x81\x82z", 4},
        {"\x80\xBF", 2},
        {"\xF0\x9F\x98\x80!", 2},
        {"\xF8\x80\x80\x80\x80\xFC\x80\x80\x80\x80\x80", 2},
        // Bytes after a lead byte are skipped unexamined, even 0xFF.
        {"\xC3\xFF"
         "a",
         2},
        // A sequence cut short by the end counts its lead byte.
        {"a\xE3\x81", 2},
        {"\xF0", 1},
        {"ab\xFC\x80", 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(count_in_exact_block(r.text), r.count);
    }
}

TEST(Utf8, ToU16String) {
    struct row {
        std::string bytes;
        std::u16string units;
        bool reports;
    };
    const row rows[] = {
        {"", u"", false},
        {"A\xC3\xA9\xE3\x81\x82", {0x0041, 0x00E9, 0x3042}, false},
        {"\x7F\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", {0x007F, 0x07FF, 0x0800, 0xFFFF}, false},
        // Overlong forms and bad continuation bytes are decoded from their low bits unchecked.
        {"\xC0\x80", {0x0000}, false},
        {"\xC3\x29", {0x00E9}, false},
        // A continuation byte standing alone becomes U+FFFD.
        {"\x80", {0xFFFD}, false},
        {"a\xBFz", {0x0061, 0xFFFD, 0x007A}, false},
        // The walk ends at the first zero byte.
        {std::string("ab\0\xC3\xA9", 5), u"ab", false},
        // A sequence cut short by the end becomes U+FFFD and ends the walk.
        {"x\xC3", {0x0078, 0xFFFD}, false},
        {"\xE3\x81", {0xFFFD}, false},
        {std::string("\xE3\x81\0\x82", 4), {0xFFFD}, false},
        // Four bytes and more need a surrogate pair: report and stop.
        {"a\xF0\x9F\x98\x80"
         "b",
         {0x0061},
         true},
        {"\xF8\x80\x80\x80\x80", u"", true},
        {"ok\xFC", u"ok", true},
        {"\xFE\x41", u"", true},
        {"\xFF", u"", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.bytes);
        std::u16string units;
        const std::string printed = qen::testing::capture_stdout([&] { units = qen::to_u16string(r.bytes); });
        EXPECT_EQ(units, r.units);
        EXPECT_EQ(printed, r.reports ? report_87 : "");
    }
}

TEST(Utf8, FromU16String) {
    struct row {
        std::u16string units;
        std::string bytes;
    };
    const row rows[] = {
        {u"", ""},
        {{0x0041, 0x00E9, 0x3042}, "A\xC3\xA9\xE3\x81\x82"},
        {{0x007F, 0x0080}, "\x7F\xC2\x80"},
        {{0x07FF}, "\xDF\xBF"},
        {{0x0800}, "\xE0\xA0\x80"},
        {{0xFFFF}, "\xEF\xBF\xBF"},
        {{0xD83D}, "\xED\xA0\xBD"},
        // A surrogate pair is two sequences, one per unit.
        {{0xD83D, 0xDE00}, "\xED\xA0\xBD\xED\xB8\x80"},
        {{0x0000, 0x0061, 0x0000}, std::string("\0a\0", 3)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.bytes);
        EXPECT_EQ(qen::from_u16string(r.units), r.bytes);
    }
}

TEST(Utf8, AppendUtf8GivesTheCountOfBytesAppended) {
    struct row {
        char16_t unit;
        const char* bytes;
        int count;
    };
    const row rows[] = {
        {0x0001, "\x01", 1},         {0x007F, "\x7F", 1},         {0x0080, "\xC2\x80", 2},     {0x07FF, "\xDF\xBF", 2},
        {0x0800, "\xE0\xA0\x80", 3}, {0xDFFF, "\xED\xBF\xBF", 3}, {0xFFFD, "\xEF\xBF\xBD", 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.unit));
        std::string bytes = "pre";
        EXPECT_EQ(qen::append_utf8(bytes, r.unit), r.count);
        EXPECT_EQ(bytes, std::string("pre") + r.bytes);
    }
    std::string zero;
    EXPECT_EQ(qen::append_utf8(zero, 0), 1);
    EXPECT_EQ(zero, std::string(1, '\0'));
}

// Every unit but zero survives the trip to UTF-8 and back, surrogates included,
// since each is written and read as its own three-byte sequence.
TEST(Utf8, EveryNonZeroUnitRoundTrips) {
    std::u16string units;
    for (int unit = 1; unit <= 0xFFFF; ++unit) units.push_back(static_cast<char16_t>(unit));
    std::u16string back;
    const std::string printed =
        qen::testing::capture_stdout([&] { back = qen::to_u16string(qen::from_u16string(units)); });
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(back == units);
}

TEST(Utf16, Length) {
    const char16_t starts_with_zero[] = {0, 'a', 0};
    const char16_t with_high_units[] = {0x3042, 0xFFFF, 0xD83D, 'x', 0};
    EXPECT_EQ(qen::u16_length(u""), 0u);
    EXPECT_EQ(qen::u16_length(starts_with_zero), 0u);
    EXPECT_EQ(qen::u16_length(u"abc"), 3u);
    EXPECT_EQ(qen::u16_length(with_high_units), 4u);
}

TEST(UnicodeNames, ReadTheHexNumberAfterThePrefix) {
    struct row {
        const char* name;
        std::int32_t value;
    };
    const row rows[] = {
        {"UNICODE_3042", 0x3042},
        {"UNICODE_41x", 65},
        {"UNICODE_ff", 255},
        {"UNICODE_fF", 255},
        {"UNICODE_0X41", 65},
        {"UNICODE_0x1F600", 0x1F600},
        {"UNICODE_0", 0},
        {"UNICODE_ \t\n41", 65},
        {"UNICODE_+41", 65},
        {"UNICODE_-2a", -42},
        {"UNICODE_ -0x2A", -42},
        {"UNICODE_000000000000041", 65},
        {"UNICODE_7FFFFFFF", INT32_MAX},
        {"UNICODE_80000000", INT32_MIN},
        {"UNICODE_-80000000", INT32_MIN},
        {"UNICODE_-FFFFFFFF", 1},
        {"UNICODE_FFFFFFFF", -1},
        // No number: -1.
        {"UNICODE_", -1},
        {"UNICODE_zz", -1},
        {"unicode_41", -1},
        {"UNICODE41", -1},
        {"XUNICODE_41", -1},
        {"UNICODE_x41", -1},
        {"UNICODE_-", -1},
        {"UNICODE_+ 41", -1},
        {"UNICODE_0x", -1},
        {"UNICODE_0xg", -1},
        {"", -1},
        // Beyond 32 bits: -1.
        {"UNICODE_100000000", -1},
        {"UNICODE_-100000000", -1},
        {"UNICODE_FFFFFFFFFFFFFFFFFFFF", -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(qen::unicode_of_name(r.name), r.value);
    }
}

// Where the C scan is well defined, the reader gives what it gives.
TEST(UnicodeNames, AgreeWithTheCScan) {
    const char* names[] = {"UNICODE_3042", "UNICODE_41x",  "UNICODE_ \t+0Xabc", "UNICODE_-7fffffff",
                           "UNICODE_zz",   "UNICODE_",     "UNICODE_beef;",     "UNICODE_-0",
                           "UNICODE_+-1",  "UNICODE_1\t2", "UNICODE_CAFE0000",  "UNICODE_00FFFFFFFF"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        unsigned int scanned = 0;
        const std::int32_t expected =
            std::sscanf(name, "UNICODE_%X", &scanned) == 1 ? static_cast<std::int32_t>(scanned) : -1;
        EXPECT_EQ(qen::unicode_of_name(name), expected);
    }
}

}  // namespace
