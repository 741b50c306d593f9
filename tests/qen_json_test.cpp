// Tests of the JSON value model and its writer: the exact layout of every
// kind, escaping, and the ownership rules of moves and release.
#include <cfloat>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "qen/json.h"
#include "test_support.h"

namespace qen {
namespace {

using qen::testing::capture_stdout;

// Returns what write_json prints to stdout. indent is a count of spaces. With open_bracket false
// the writer drops the indented opening bracket and its line break, as the empty-array row below
// shows: "    [\n\n    ]" becomes "\n    ]".
std::string written(const json_value& value, bool open_bracket = true, int indent = 0) {
    return capture_stdout([&] { write_json(value, open_bracket, indent, stdout); });
}

// The value is built from a heap string pointer, which becomes its payload.
json_value string_value(const std::string& text) {
    return json_value(new std::string(text));
}

// Members are given as makers rather than values because an initializer_list only hands out const
// elements. Each maker builds a fresh value that emplace_back can move in. Keys stay in the order
// given and may repeat.
json_value object_of(std::initializer_list<std::pair<const char*, std::function<json_value()>>> members) {
    auto* object = new json_object;
    for (const auto& [key, make] : members) object->emplace_back(key, make());
    return json_value(object);
}

json_value array_of(std::initializer_list<std::function<json_value()>> makers) {
    auto* array = new json_array;
    for (const auto& make : makers) array->push_back(make());
    return json_value(array);
}

json_value empty_object() {
    return json_value(new json_object);
}
json_value empty_array() {
    return json_value(new json_array);
}

// Members sit one level (four spaces) deeper than their brackets, with no space after the colon
// and a comma after every member but the last. 1.5e300 prints as 1.5e+300, and the empty object
// keeps a blank line between its braces.
TEST(JsonWriter, WritesTheLayoutOfNestedContainers) {
    json_value document = object_of({
        {"K", [] { return json_value(std::int32_t{12}); }},
        {"L",
         [] {
             return array_of({[] { return json_value(true); }, [] { return string_value("AB"); },
                              [] { return json_value(1.5e300); }});
         }},
        {"M", empty_object},
    });
    EXPECT_EQ(written(document),
              "{\n"
              "    \"K\":12,\n"
              "    \"L\":[\n"
              "        true,\n"
              "        \"AB\",\n"
              "        1.5e+300\n"
              "    ],\n"
              "    \"M\":{\n"
              "\n"
              "    }\n"
              "}");
}

// Reals are written with six significant digits. 100000 stays as it is, while 1234567 rounds to
// 1.23457e+06. No scalar takes the bracket flag or the indent into account.
TEST(JsonWriter, ScalarsIgnoreBracketAndIndent) {
    struct row {
        std::function<json_value()> make;
        const char* text;
    };
    const row rows[] = {
        {[] { return json_value(); }, "null"},
        {[] { return json_value(true); }, "true"},
        {[] { return json_value(false); }, "false"},
        {[] { return json_value(std::int32_t{0}); }, "0"},
        {[] { return json_value(std::int32_t{INT_MIN}); }, "-2147483648"},
        {[] { return json_value(std::int32_t{INT_MAX}); }, "2147483647"},
        {[] { return json_value(0.5); }, "0.5"},
        {[] { return json_value(100000.0); }, "100000"},
        {[] { return json_value(1234567.0); }, "1.23457e+06"},
        {[] { return json_value(DBL_MIN); }, "2.22507e-308"},
        {[] { return json_value(DBL_MAX); }, "1.79769e+308"},
        {[] { return string_value(""); }, "\"\""},
        {[] { return string_value("AB"); }, "\"AB\""},
    };
    for (const row& r : rows) {
        json_value value = r.make();
        EXPECT_EQ(written(value, true, 0), r.text);
        EXPECT_EQ(written(value, false, 0), r.text);
        EXPECT_EQ(written(value, true, 12), r.text);
        EXPECT_EQ(written(value, false, 12), r.text);
    }
}

TEST(JsonWriter, EmptyContainersKeepTheirEmptyLine) {
    struct row {
        std::function<json_value()> make;
        bool open_bracket;
        int indent;
        const char* text;
    };
    // The last two rows show that an empty container nested inside another keeps its blank line
    // and closes at its own level.
    const row rows[] = {
        {empty_object, true, 0, "{\n\n}"},
        {empty_array, true, 0, "[\n\n]"},
        {empty_object, true, 4, "    {\n\n    }"},
        {empty_array, false, 4, "\n    ]"},
        {[] {
             return object_of({{"", empty_array}});
         },
         true, 0, "{\n    \"\":[\n\n    ]\n}"},
        {[] {
             return array_of({empty_object, empty_array});
         },
         true, 0, "[\n    {\n\n    },\n    [\n\n    ]\n]"},
    };
    for (const row& r : rows) EXPECT_EQ(written(r.make(), r.open_bracket, r.indent), r.text);
}

// With indent 2 and no opening bracket, the inner array opens at 6 spaces, its object at 10 and
// the object's member at 14. The outer bracket closes at 2 spaces.
TEST(JsonWriter, NestedContainersStepFourSpacesALevel) {
    json_value document = array_of({[] {
        return array_of({[] { return object_of({{"A", [] { return json_value(); }}}); }});
    }});
    EXPECT_EQ(written(document),
              "[\n"
              "    [\n"
              "        {\n"
              "            \"A\":null\n"
              "        }\n"
              "    ]\n"
              "]");
    EXPECT_EQ(written(document, false, 2),
              "      [\n"
              "          {\n"
              "              \"A\":null\n"
              "          }\n"
              "      ]\n"
              "  ]");
}

TEST(JsonWriter, RepeatedKeysAreAllWrittenInOrder) {
    json_value document = object_of({{"A", [] { return json_value(std::int32_t{1}); }},
                                     {"A", [] { return json_value(std::int32_t{2}); }},
                                     {"B", [] { return json_value(); }}});
    EXPECT_EQ(written(document), "{\n    \"A\":1,\n    \"A\":2,\n    \"B\":null\n}");
}

TEST(JsonWriter, EscapesStringsAndKeysAsJsonRequires) {
    struct row {
        std::string text;
        std::string quoted;
    };
    const row rows[] = {
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"/", "\"/\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"\x01\x1f", "\"\\u0001\\u001F\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\x7f", "\"\x7f\""},
        {"\xc3\xa9\xff", "\"\xc3\xa9\xff\""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(written(string_value(r.text)), r.quoted);
        json_value object = object_of({{"", [] { return json_value(); }}});
        // The key is assigned directly because object_of takes const char* keys, which cannot
        // carry the embedded zero of one row. Each key is checked to be escaped the same way as a
        // string.
        object.object()[0].first = r.text;
        EXPECT_EQ(written(object), "{\n    " + r.quoted + ":null\n}");
    }
}

// Moving a value out leaves the source null, and writing that source gives "null".
TEST(JsonValue, MovedFromValueIsNullAndWritesNull) {
    json_value local = string_value("AB");
    json_value object = empty_object();
    object.object().emplace_back("K", std::move(local));
    EXPECT_EQ(local.type(), json_type::null);
    EXPECT_EQ(written(local), "null");
    EXPECT_EQ(written(object), "{\n    \"K\":\"AB\"\n}");
}

TEST(JsonValue, MoveHandsOverThePayloadWithoutCopying) {
    json_value source = array_of({[] { return string_value("X"); }});
    const json_array* payload = &source.array();
    json_value moved(std::move(source));
    // The moved value holds the same payload address, so nothing was copied.
    EXPECT_EQ(&moved.array(), payload);
    EXPECT_EQ(source.type(), json_type::null);

    json_value target = string_value("old");
    target = std::move(moved);
    EXPECT_EQ(target.type(), json_type::array);
    EXPECT_EQ(&target.array(), payload);
    EXPECT_EQ(moved.type(), json_type::null);

    // Moving a value into itself through a reference keeps its payload in place.
    json_value& alias = target;
    target = std::move(alias);
    EXPECT_EQ(&target.array(), payload);
}

TEST(JsonValue, ReleaseFreesThePayloadAndLeavesNull) {
    json_value value = object_of({{"A", [] { return array_of({[] { return string_value("S"); }}); }}});
    value.release();
    EXPECT_EQ(value.type(), json_type::null);
    EXPECT_EQ(written(value), "null");
    // A second release on a value that is already null leaves it null.
    value.release();
    EXPECT_EQ(value.type(), json_type::null);
}

TEST(JsonValue, GrowingContainersMoveTheirValues) {
    json_value array = empty_array();
    // As the vector regrows, its values are moved to new storage. Every string must still read
    // back intact afterwards; lengths 0 to 8 cycle, so empty strings are included.
    for (int i = 0; i < 100; ++i)
        array.array().push_back(string_value(std::string(static_cast<std::size_t>(i % 9), 'Q')));
    ASSERT_EQ(array.array().size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(array.array()[i].string(), std::string(static_cast<std::size_t>(i % 9), 'Q'));
}

}  // namespace
}  // namespace qen
