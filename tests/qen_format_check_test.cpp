// The format check program's own paths: the comparison through the two
// temporary files and the cases where one of them could not be created,
// written or read back. The program's source is compiled in here without its
// main function.
#define QEN_FORMAT_CHECK_WITHOUT_MAIN
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "../programs/format_check/main.cpp"
#include "test_support.h"

namespace {

const std::string no_comparison_line = "temporary file could not be created: the tree prints cannot be compared\n";
const std::string not_written_line = "temporary file could not be written: the tree prints cannot be compared\n";
const std::string not_read_line = "temporary file could not be read: the tree prints cannot be compared\n";

std::string check_output(const std::string& text, std::FILE* first_print, std::FILE* second_print) {
    return qen::testing::capture_stdout([&] { check_format(text, first_print, second_print); });
}

// The output of a check whose prints are compared, and the first print as
// the temporary file received it.
struct compared_check {
    std::string output;
    std::string first_print;
};

compared_check check_with_files(const std::string& text) {
    std::FILE* first_print = std::tmpfile();
    std::FILE* second_print = std::tmpfile();
    EXPECT_NE(first_print, nullptr);
    EXPECT_NE(second_print, nullptr);
    compared_check result{check_output(text, first_print, second_print), ""};
    std::rewind(first_print);
    result.first_print = qen::read_all(first_print);
    std::fclose(first_print);
    std::fclose(second_print);
    return result;
}

TEST(format_check, the_self_description_comes_back_ok_and_the_temporary_file_holds_the_first_print) {
    const std::string text = qen::testing::source_file("data/qenfmt.def.txt");
    compared_check checked = check_with_files(text);
    ASSERT_TRUE(checked.output.ends_with("}\nOK\n")) << checked.output.substr(checked.output.size() - 200);

    qen::book grammar;
    grammar.make(text);
    std::string expected_print;
    qen::printer to_string(0, nullptr, &expected_print);
    grammar.parse(text)->print_tree(to_string);
    EXPECT_EQ(checked.first_print, expected_print);
}

TEST(format_check, a_rebuilt_book_that_parses_otherwise_gives_ng) {
    // The rebuilt book holds the character 0 in place of the escape without
    // node name, so its '=' is matched by the named character instead.
    std::string text = qen::testing::source_file("data/qenfmt.def.txt");
    const std::string header_equals = "identifier, '=',";
    ASSERT_NE(text.find(header_equals), std::string::npos);
    text.replace(text.find(header_equals), header_equals.size(), "identifier, ?'\\=', ?ASCII_equal,");
    EXPECT_TRUE(check_with_files(text).output.ends_with("}\nNG\n"));
}

TEST(format_check, without_a_temporary_file_everything_but_the_comparison_is_printed) {
    const std::string text = qen::testing::source_file("data/qenfmt.def.txt");
    std::string compared = check_with_files(text).output;
    ASSERT_TRUE(compared.ends_with("OK\n"));
    const std::string expected = compared.substr(0, compared.size() - 3) + no_comparison_line;

    std::FILE* present = std::tmpfile();
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(check_output(text, nullptr, nullptr), expected) << "both missing";
    EXPECT_EQ(check_output(text, present, nullptr), expected) << "second missing";
    std::rewind(present);
    EXPECT_EQ(check_output(text, nullptr, present), expected) << "first missing";
    std::fclose(present);
}

TEST(format_check, a_failed_first_parse_ends_the_output_and_makes_no_comparison) {
    const std::string output = check_output("x = 'y';", nullptr, nullptr);
    EXPECT_TRUE(output.ends_with("残りのテキスト終わり\n")) << output;
    EXPECT_EQ(output.find("構文木からブックを作成します"), std::string::npos);
    EXPECT_EQ(output.find(no_comparison_line), std::string::npos);
}

// A print file that fails: /dev/full takes the print and fails at the flush;
// a file opened for writing only takes it and fails when read back. Either
// way the prints are made as usual and standard error says why.
TEST(format_check, a_print_file_that_fails_gives_the_reason_instead_of_a_verdict) {
    const std::string text = qen::testing::source_file("data/qenfmt.def.txt");
    std::string compared = check_with_files(text).output;
    ASSERT_TRUE(compared.ends_with("OK\n"));
    const std::string prints = compared.substr(0, compared.size() - 3);
    const std::string write_only_path = (std::filesystem::temp_directory_path() / "qen_format_check_print").string();
    struct row {
        const char* case_name;
        std::function<std::FILE*()> open_failing;
        std::string last_line;
        std::string complaint;
    };
    const row rows[] = {
        {"full device", [] { return std::fopen("/dev/full", "w+b"); }, not_written_line,
         "format_check: write error on a temporary file: No space left on device\n"},
        {"write-only file", [&] { return std::fopen(write_only_path.c_str(), "wb"); }, not_read_line,
         "format_check: read error on a temporary file: Bad file descriptor\n"},
    };
    for (const row& r : rows) {
        for (bool failing_first : {true, false}) {
            SCOPED_TRACE(std::string(r.case_name) + (failing_first ? " first" : " second"));
            std::FILE* failing = r.open_failing();
            std::FILE* working = std::tmpfile();
            ASSERT_NE(failing, nullptr);
            ASSERT_NE(working, nullptr);
            std::string output;
            ::testing::internal::CaptureStderr();
            if (failing_first) {
                output = check_output(text, failing, working);
            } else {
                output = check_output(text, working, failing);
            }
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), r.complaint);
            EXPECT_EQ(output, prints + r.last_line);
            std::fclose(failing);
            std::fclose(working);
        }
    }
    std::filesystem::remove(write_only_path);
}

}  // namespace
