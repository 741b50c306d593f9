// Built-in character names and classes of grammars, and UTF-8/UTF-16 conversion
// of characters up to U+FFFF. Names are found by linear scans of constant tables
// (no allocation); class tests are lookups in the constant byte-class table.
#include <array>
#include <cstring>
#include <string_view>

#include "qen/text.h"
#include "qen_character_table.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

namespace qen {

namespace {

// ---------------------------------------------------------------------------
// Named characters
// ---------------------------------------------------------------------------

struct named_character {
    const char* name;
    std::int32_t code;
};

// Grammars refer to these by their exact spelling, so the order (first match
// wins) and the names, "left_squasre_bracket" included, must never change.
constexpr std::array<named_character, 97> named_characters{{
    {"newline", 10},
    {"tab", 9},
    {"space", 32},
    {"a", 'a'},
    {"b", 'b'},
    {"c", 'c'},
    {"d", 'd'},
    {"e", 'e'},
    {"f", 'f'},
    {"g", 'g'},
    {"h", 'h'},
    {"i", 'i'},
    {"j", 'j'},
    {"k", 'k'},
    {"l", 'l'},
    {"m", 'm'},
    {"n", 'n'},
    {"o", 'o'},
    {"p", 'p'},
    {"q", 'q'},
    {"r", 'r'},
    {"s", 's'},
    {"t", 't'},
    {"u", 'u'},
    {"v", 'v'},
    {"w", 'w'},
    {"x", 'x'},
    {"y", 'y'},
    {"z", 'z'},
    {"A", 'A'},
    {"B", 'B'},
    {"C", 'C'},
    {"D", 'D'},
    {"E", 'E'},
    {"F", 'F'},
    {"G", 'G'},
    {"H", 'H'},
    {"I", 'I'},
    {"J", 'J'},
    {"K", 'K'},
    {"L", 'L'},
    {"M", 'M'},
    {"N", 'N'},
    {"O", 'O'},
    {"P", 'P'},
    {"Q", 'Q'},
    {"R", 'R'},
    {"S", 'S'},
    {"T", 'T'},
    {"U", 'U'},
    {"V", 'V'},
    {"W", 'W'},
    {"X", 'X'},
    {"Y", 'Y'},
    {"Z", 'Z'},
    {"0", '0'},
    {"1", '1'},
    {"2", '2'},
    {"3", '3'},
    {"4", '4'},
    {"5", '5'},
    {"6", '6'},
    {"7", '7'},
    {"8", '8'},
    {"9", '9'},
    {"exclamation", 0x21},
    {"quotation", 0x22},
    {"sharp", 0x23},
    {"dollar", 0x24},
    {"percent", 0x25},
    {"ampersand", 0x26},
    {"apostrophe", 0x27},
    {"left_parenthesis", 0x28},
    {"right_parenthesis", 0x29},
    {"asterisk", 0x2A},
    {"plus", 0x2B},
    {"comma", 0x2C},
    {"hyphen", 0x2D},
    {"period", 0x2E},
    {"slash", 0x2F},
    {"colon", 0x3A},
    {"semicolon", 0x3B},
    {"less_than", 0x3C},
    {"equal", 0x3D},
    {"greater_than", 0x3E},
    {"question", 0x3F},
    {"at", 0x40},
    {"left_squasre_bracket", 0x5B},
    {"backslash", 0x5C},
    {"right_square_bracket", 0x5D},
    {"circumflex_accent", 0x5E},
    {"grave_accent", 0x60},
    {"low_line", 0x5F},
    {"left_curly_bracket", 0x7B},
    {"vertical_bar", 0x7C},
    {"right_curly_bracket", 0x7D},
    {"tilde", 0x7E},
}};

// Every row has its own name and its own non-zero code, so a lookup in either
// direction has one answer and code 0 can stand for "no such name".
constexpr bool rows_are_distinct() {
    for (std::size_t row = 0; row < named_characters.size(); ++row) {
        if (named_characters[row].code == 0) return false;
        for (std::size_t other = row + 1; other < named_characters.size(); ++other) {
            if (named_characters[row].code == named_characters[other].code) return false;
            if (std::string_view(named_characters[row].name) == named_characters[other].name) return false;
        }
    }
    return true;
}
static_assert(rows_are_distinct());

constexpr char character_prefix[] = "ASCII_";
constexpr std::size_t character_prefix_length = sizeof character_prefix - 1;

// ---------------------------------------------------------------------------
// Character classes
// ---------------------------------------------------------------------------

constexpr char class_prefix[] = "CTYPE_";
constexpr std::size_t class_prefix_length = sizeof class_prefix - 1;

// The class words in class-number order: word i names class i + 1.
constexpr std::array<const char*, detail::last_class> class_words{
    "digit", "xdigit", "lower", "upper", "punct", "space", "alpha", "alnum", "utf8",
};

bool has_prefix(const char* name, const char* prefix, std::size_t prefix_length) {
    return std::strncmp(name, prefix, prefix_length) == 0;
}

// ---------------------------------------------------------------------------
// UTF-8 and UTF-16
// ---------------------------------------------------------------------------

// What a stray continuation byte or a sequence cut short by the end of the text becomes.
constexpr char16_t replacement_character = 0xFFFD;

// The longest sequence that fits in one UTF-16 unit without a surrogate pair.
constexpr int longest_bmp_sequence = 3;

constexpr bool is_continuation(unsigned char byte) {
    return 0x80 <= byte && byte <= 0xBF;
}

// Joins a sequence of one to three bytes into its unit. Only the low six bits
// of the bytes after the lead byte count; they are not checked to be continuation bytes.
char16_t decode_sequence(const unsigned char* bytes, int length) {
    switch (length) {
        case 1:
            return is_continuation(bytes[0]) ? replacement_character : bytes[0];
        case 2:
            return static_cast<char16_t>(((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F));
        default:
            return static_cast<char16_t>(((bytes[0] & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
    }
}

// True when the length - 1 bytes after the lead byte all stand before the
// terminating zero. Stops at the first zero, so it never reads past the text.
bool sequence_is_whole(const unsigned char* lead, int length) {
    for (int offset = 1; offset < length; ++offset)
        if (lead[offset] == 0) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Unicode names
// ---------------------------------------------------------------------------

constexpr char unicode_prefix[] = "UNICODE_";
constexpr std::size_t unicode_prefix_length = sizeof unicode_prefix - 1;

// The result when a name holds no readable number, or one too large for 32 bits.
constexpr std::int32_t no_unicode = -1;

int hex_digit_value(char character) {
    if ('0' <= character && character <= '9') return character - '0';
    if ('a' <= character && character <= 'f') return character - 'a' + 10;
    if ('A' <= character && character <= 'F') return character - 'A' + 10;
    return -1;
}

// Reads hexadecimal digits as an unsigned 32-bit number. False when there is
// no digit or the number needs more than 32 bits.
bool read_hex_number(const char* cursor, std::uint32_t& number) {
    std::uint64_t value = 0;
    int digit = hex_digit_value(*cursor);
    if (digit < 0) return false;
    for (; digit >= 0; digit = hex_digit_value(*++cursor)) {
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > UINT32_MAX) return false;
    }
    number = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Named characters and classes
// ---------------------------------------------------------------------------

const char* name_of_code(std::int32_t code) {
    for (const named_character& row : named_characters)
        if (row.code == code) return row.name;
    return "unknown code";
}

std::int32_t code_of_name(const char* name) {
    if (!has_prefix(name, character_prefix, character_prefix_length)) return 0;
    const char* rest = name + character_prefix_length;
    for (const named_character& row : named_characters)
        if (std::strcmp(row.name, rest) == 0) return row.code;
    return 0;
}

int class_of_name(const char* name) {
    if (!has_prefix(name, class_prefix, class_prefix_length)) return 0;
    const char* rest = name + class_prefix_length;
    for (std::size_t word = 0; word < class_words.size(); ++word)
        if (std::strcmp(class_words[word], rest) == 0) return static_cast<int>(word) + 1;
    return 0;
}

// The table lookup stands for the C classification functions of the "C"
// locale; a value outside 0 to 255 (EOF included) belongs to no class.
bool is_class(int byte, int class_number) {
    if (byte < 0 || byte > 255) return false;
    if (class_number < 1 || class_number > detail::last_class) return false;
    return detail::byte_in_class(static_cast<unsigned char>(byte), class_number);
}

// ---------------------------------------------------------------------------
// UTF-8 and UTF-16
// ---------------------------------------------------------------------------

int utf8_sequence_length(int byte) {
    const int value = byte & 0xFF;
    if (value <= 0x7F) return 1;
    if (value >= 0xFE) return 0;
    if (value >= 0xFC) return 6;
    if (value >= 0xF8) return 5;
    if (value >= 0xF0) return 4;
    if (value >= 0xE0) return 3;
    if (value >= 0xC0) return 2;
    return 1;
}

// A lead byte whose sequence the terminating zero cuts short still counts;
// the count ends there, since nothing but the zero follows it.
int utf8_count(const char* text) {
    const auto* cursor = reinterpret_cast<const unsigned char*>(text);
    int count = 0;
    while (*cursor != 0) {
        const int length = utf8_sequence_length(*cursor);
        if (length == 0) break;
        ++count;
        if (!sequence_is_whole(cursor, length)) break;
        cursor += length;
    }
    return count;
}

// Walks up to the first zero byte or the end of the string. A sequence of four
// or more bytes needs a surrogate pair, which this conversion never forms: it
// reports and stops. A sequence cut short by the end becomes U+FFFD and ends the walk.
std::u16string to_u16string(const std::string& utf8) {
    const std::size_t zero = utf8.find('\0');
    const std::size_t end = zero == std::string::npos ? utf8.size() : zero;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    std::u16string units;
    for (std::size_t position = 0; position < end;) {
        const int length = utf8_sequence_length(bytes[position]);
        if (length < 1 || length > longest_bmp_sequence) {
            detail::report_unit_beyond_bmp();
            break;
        }
        if (end - position < static_cast<std::size_t>(length)) {
            units.push_back(replacement_character);
            break;
        }
        units.push_back(decode_sequence(bytes + position, length));
        position += static_cast<std::size_t>(length);
    }
    return units;
}

std::string from_u16string(const std::u16string& utf16) {
    std::string bytes;
    bytes.reserve(utf16.size() * longest_bmp_sequence);
    for (char16_t unit : utf16) append_utf8(bytes, unit);
    return bytes;
}

// Every unit is encoded by itself, a surrogate as its own three-byte sequence.
int append_utf8(std::string& bytes, char16_t unit) {
    if (unit <= 0x7F) {
        bytes.push_back(static_cast<char>(unit));
        return 1;
    }
    if (unit <= 0x7FF) {
        bytes.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        return 2;
    }
    bytes.push_back(static_cast<char>(0xE0 | (unit >> 12)));
    bytes.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    return 3;
}

std::size_t u16_length(const char16_t* units) {
    std::size_t length = 0;
    while (units[length] != 0) ++length;
    return length;
}

// ---------------------------------------------------------------------------
// Unicode names
// ---------------------------------------------------------------------------

// Reads the name as a "UNICODE_%X" scan does: the exact prefix, white space,
// an optional sign, an optional "0x" or "0X", then hexadecimal digits; what
// follows the digits is ignored. "0x" without a digit after it is no number.
// A negative number wraps modulo 2^32 like the unsigned conversion, and the
// result is those 32 bits read as a signed integer. A number beyond 32 bits
// gives -1 instead of the undefined result of the C scan.
std::int32_t unicode_of_name(const char* name) {
    if (!has_prefix(name, unicode_prefix, unicode_prefix_length)) return no_unicode;
    const char* cursor = name + unicode_prefix_length;
    skip_spaces(cursor);
    const bool negative = *cursor == '-';
    if (*cursor == '-' || *cursor == '+') ++cursor;
    if (cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) cursor += 2;
    std::uint32_t number = 0;
    if (!read_hex_number(cursor, number)) return no_unicode;
    if (negative) number = 0u - number;
    return static_cast<std::int32_t>(number);
}

}  // namespace qen
