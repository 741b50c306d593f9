// The playground's parse answer: the tree exactly as `qen parse --tree=json`
// exports it, the grammar's and the text's problems with their places, and
// what a failure adds to its problem.
#include "playground_session.h"

#include <gtest/gtest.h>

#include <string>

#include "qen/book.h"
#include "tree_json.h"

namespace qen_command {
namespace {

const std::string pairs = "pair = key, '=', digits;\nsolid key = *CTYPE_alpha;\nsolid digits = *CTYPE_digit;\n";

// The answer the page should get for a text that parses: the tree the
// command's export writes for the same parse, and no problems.
std::string expected_answer(const std::string& grammar, const std::string& text, const qen::parse_options& options) {
    qen::book book;
    qen::report_list reports;
    book.make(grammar, reports);
    qen::parse_options quiet = options;
    quiet.sink = &reports;
    const qen::parse_result parsed = book.parse(text, quiet);
    std::string out = "{\"file\":\"<stdin>\",\"tree\":";
    append_tree_json(out, parsed.value.root());
    return out + ",\"problems\":[]}";
}

TEST(playground_parse_json, gives_the_tree_of_the_command_export_for_each_setting) {
    const struct {
        std::string text;
        bool strict;
        bool single;
        std::string space;
    } cases[] = {
        {"ab = 12\n\tcd = 3", false, false, " \t\n"},
        {"ab = 12", true, true, " "},
        {"ab=12\n\ncd=3", false, false, "\n"},
        {"", false, false, " "},
    };
    for (const auto& row : cases) {
        playground_options options;
        options.strict = row.strict;
        options.single = row.single;
        options.white_space = qen::byte_set::of(row.space);
        qen::parse_options library;
        library.strict = row.strict;
        library.single = row.single;
        library.white_space = options.white_space;
        EXPECT_EQ(playground_parse_json(pairs, row.text, options), expected_answer(pairs, row.text, library))
            << row.text;
    }
}

// The note after the error says where the pair that failed began.
TEST(playground_parse_json, tells_a_failure_with_its_place_expected_set_and_found_byte) {
    const std::string answer = playground_parse_json(pairs, "ab = 12\ncd = x", {});
    EXPECT_EQ(answer,
              "{\"file\":\"<stdin>\",\"tree\":null,\"problems\":[{\"source\":\"text\",\"level\":\"error\","
              "\"line\":2,\"column\":6,\"offset\":13,\"message\":\"expected digits; found 'x'\","
              "\"expected\":[\"digits\"],\"found\":120},{\"source\":\"text\",\"level\":\"note\",\"line\":2,"
              "\"column\":1,\"offset\":8,\"message\":\"'pair' began here\"}]}");
    // The end of the text is found as -1, at the place just past it.
    playground_options strict;
    strict.strict = true;
    const std::string ended = playground_parse_json(pairs, "ab =", strict);
    EXPECT_NE(ended.find("\"line\":1,\"column\":5,\"offset\":4"), std::string::npos) << ended;
    EXPECT_NE(ended.find("\"found\":-1}"), std::string::npos) << ended;
}

TEST(playground_parse_json, places_a_note_without_a_place_at_the_problem_before_it) {
    // Two steps or more per digit against a budget of the floor alone.
    playground_options options;
    options.budget = 0;
    const std::string text(qen::min_work_budget, '7');
    const std::string answer = playground_parse_json("number = *CTYPE_digit;\n", text, options);
    const std::size_t error = answer.find("{\"source\":\"text\",\"level\":\"error\"");
    const std::size_t note = answer.find("{\"source\":\"text\",\"level\":\"note\"");
    ASSERT_NE(error, std::string::npos) << answer;
    ASSERT_NE(note, std::string::npos) << answer;
    const auto place_of = [&](std::size_t at) {
        const std::size_t begin = answer.find("\"line\"", at);
        return answer.substr(begin, answer.find(",\"message\"", begin) - begin);
    };
    EXPECT_EQ(place_of(note), place_of(error));
    EXPECT_NE(answer.find("budget of 1048576 steps"), std::string::npos) << answer;
}

TEST(playground_parse_json, lists_the_grammar_problems_and_parses_only_a_grammar_without_faults_of_its_text) {
    // A name that names nothing is the check's error; the text is parsed all
    // the same, as qen parse does.
    const std::string missing = playground_parse_json("pair = key, missing;\nsolid key = *CTYPE_alpha;\n", "ab", {});
    EXPECT_EQ(missing.find("{\"file\":\"<stdin>\",\"tree\":{\"name\":\"\""), 0u) << missing;
    EXPECT_NE(missing.find("\"problems\":[{\"source\":\"grammar\",\"level\":\"error\",\"line\":1,\"column\":13,"
                           "\"offset\":12,\"message\":\"'missing' names"),
              std::string::npos)
        << missing;

    // A fault of the text itself: nothing is parsed, so there is no problem of the text.
    const std::string broken = playground_parse_json("pair = 'a' 'b';\n", "ab", {});
    EXPECT_EQ(broken.find("{\"file\":\"<stdin>\",\"tree\":null,\"problems\":[{\"source\":\"grammar\",\"level\":"
                          "\"error\",\"line\":1,"),
              0u)
        << broken;
    EXPECT_EQ(broken.find("\"source\":\"text\""), std::string::npos) << broken;
}

TEST(playground_grammar, answers_every_text_as_a_grammar_read_afresh_does) {
    const playground_grammar kept(pairs);
    EXPECT_TRUE(kept.usable());
    EXPECT_TRUE(kept.problems().empty());
    for (const std::string text : {"ab = 1", "ab = x", "", "cd = 22\nef = 3"})
        EXPECT_EQ(playground_parse_json(kept, text, {}), playground_parse_json(pairs, text, {})) << text;
    const playground_grammar broken("pair = 'a' 'b';\n");
    EXPECT_FALSE(broken.usable());
    EXPECT_FALSE(broken.problems().empty());
}

TEST(playground_dump, is_the_book_dump) {
    qen::book book;
    qen::report_list reports;
    book.make(pairs, reports);
    std::string dump;
    qen::printer out(0, nullptr, &dump);
    book.dump(out);
    EXPECT_EQ(playground_dump(pairs), dump);
    EXPECT_NE(dump.find("SOLID[digits]"), std::string::npos);
}

}  // namespace
}  // namespace qen_command
