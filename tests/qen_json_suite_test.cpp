// The JSON grammar as a validator: with strict and single parsing and JSON's
// own white space it accepts every case of a public conformance suite that
// must parse (y_*.json) and rejects every case that must not (n_*.json).
// The folder comes from QEN_JSON_TEST_SUITE; without it the test is skipped.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qen/book.h"
#include "test_support.h"

namespace qen {
namespace {

std::vector<std::filesystem::path> cases_starting_with(const std::filesystem::path& folder, const char* prefix) {
    std::vector<std::filesystem::path> cases;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".json") cases.push_back(entry.path());
    }
    return cases;
}

TEST(json_suite, strict_single_parsing_accepts_exactly_the_valid_documents) {
    const char* folder = std::getenv("QEN_JSON_TEST_SUITE");
    if (folder == nullptr || *folder == 0) GTEST_SKIP() << "QEN_JSON_TEST_SUITE names no folder";
    book json;
    json.make(testing::source_file("data/json.def.txt"));
    report_list quiet;
    parse_options options;
    options.sink = &quiet;
    options.strict = true;
    options.single = true;
    options.white_space = byte_set::json_white_space();

    const auto accepted = cases_starting_with(folder, "y_");
    const auto rejected = cases_starting_with(folder, "n_");
    ASSERT_FALSE(accepted.empty());
    ASSERT_FALSE(rejected.empty());
    for (const auto& path : accepted) {
        const parse_result result = json.parse(load_file(path.string().c_str()), options);
        EXPECT_TRUE(result.ok()) << path.filename() << ": " << result.error.message;
    }
    for (const auto& path : rejected)
        EXPECT_FALSE(json.parse(load_file(path.string().c_str()), options).ok()) << path.filename();
}

// The version 2 JSON grammar says all of that itself: with no option set
// it accepts the 95 documents that must parse and rejects the 188 that must
// not.
TEST(json_suite, version2_grammar_with_no_option_accepts_exactly_the_valid_documents) {
    const char* folder = std::getenv("QEN_JSON_TEST_SUITE");
    if (folder == nullptr || *folder == 0) GTEST_SKIP() << "QEN_JSON_TEST_SUITE names no folder";
    book json;
    report_list quiet;
    ASSERT_TRUE(json.make(testing::source_file("data/json2.def.txt"), quiet));
    parse_options options;
    options.sink = &quiet;

    const auto accepted = cases_starting_with(folder, "y_");
    const auto rejected = cases_starting_with(folder, "n_");
    EXPECT_EQ(accepted.size(), 95u);
    EXPECT_EQ(rejected.size(), 188u);
    for (const auto& path : accepted) {
        const parse_result result = json.parse(load_file(path.string().c_str()), options);
        EXPECT_TRUE(result.ok()) << path.filename() << ": " << result.error.message;
    }
    for (const auto& path : rejected)
        EXPECT_FALSE(json.parse(load_file(path.string().c_str()), options).ok()) << path.filename();
}

}  // namespace
}  // namespace qen
