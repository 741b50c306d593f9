// The JSON check program's round trip of one document through its temporary
// file: the text comes back whole, and a file that cannot be written or read
// back fails the document with the reason on standard error. The program's
// source is compiled in here without its main function.
#define QEN_JSON_CHECK_WITHOUT_MAIN
#include <cstdio>
#include <filesystem>
#include <string>

#include "../programs/json_check/main.cpp"
#include "test_support.h"

namespace {

// A document with every kind of value, and its text as the writer makes it.
struct sample_document {
    qen::json_value value;
    std::string text;
};

sample_document make_sample() {
    qen::json_random random;
    sample_document sample{qen::random_object(random, 3), ""};
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    qen::write_json(sample.value, true, 0, stream);
    std::rewind(stream);
    sample.text = qen::read_all(stream);
    std::fclose(stream);
    return sample;
}

struct round_trip_result {
    bool whole;
    std::string text;
    std::string complaint;
};

round_trip_result round_trip_through(std::FILE* stream, const sample_document& sample, int round) {
    round_trip_result result{false, "", ""};
    ::testing::internal::CaptureStderr();
    result.whole = round_trip(sample.value, stream, round, result.text);
    result.complaint = ::testing::internal::GetCapturedStderr();
    return result;
}

TEST(json_check, a_document_comes_back_whole_and_parses) {
    const sample_document sample = make_sample();
    ASSERT_GT(sample.text.size(), 100u);
    std::FILE* temporary = std::tmpfile();
    ASSERT_NE(temporary, nullptr);
    const round_trip_result result = round_trip_through(temporary, sample, 0);
    std::fclose(temporary);
    EXPECT_TRUE(result.whole);
    EXPECT_EQ(result.text, sample.text);
    EXPECT_EQ(result.complaint, "");

    qen::book grammar;
    grammar.make(qen::testing::source_file("data/json.def.txt"));
    EXPECT_TRUE(grammar.parse(result.text) != nullptr);
}

// /dev/full takes the buffered text and fails at the flush; a file opened for
// writing only takes it and fails when read back.
TEST(json_check, a_temporary_file_that_fails_fails_the_document_and_says_why) {
    const sample_document sample = make_sample();
    const std::string write_only_path = (std::filesystem::temp_directory_path() / "qen_json_check_document").string();
    struct row {
        std::string path;
        const char* mode;
        std::string complaint;
    };
    const row rows[] = {
        {"/dev/full", "w+b", "json_check: document 7: cannot write its temporary file: No space left on device\n"},
        {write_only_path, "wb", "json_check: document 7: cannot read its temporary file back: Bad file descriptor\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        std::FILE* stream = std::fopen(r.path.c_str(), r.mode);
        ASSERT_NE(stream, nullptr);
        const round_trip_result result = round_trip_through(stream, sample, 7);
        std::fclose(stream);
        EXPECT_FALSE(result.whole);
        EXPECT_EQ(result.complaint, r.complaint);
    }
    std::filesystem::remove(write_only_path);
}

}  // namespace
