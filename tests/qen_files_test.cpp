// Tests of the whole-file and stream helpers and of the white-space skipper.
// Files live in a fresh folder per test; streams come from tmpfile().
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "qen/text.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A byte string with every value 0 to 255, zero and line ends included.
const std::string all_bytes = [] {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    return bytes;
}();

// A stream holding the bytes, positioned at its start.
std::FILE* stream_with(const std::string& bytes) {
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    return stream;
}

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("qen_files_test_" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    // A stream that is open for writing only, so every read from it is an error.
    std::FILE* unreadable_stream(const char* name) const { return std::fopen(path(name).c_str(), "wb"); }

private:
    fs::path folder_;
};

TEST_F(Files, LoadFileOfMissingOrEmptyFileIsEmpty) {
    EXPECT_EQ(qen::load_file(path("missing.txt").c_str()), "");
    qen::save_file(path("empty.txt").c_str(), "");
    ASSERT_TRUE(fs::exists(path("empty.txt")));
    EXPECT_EQ(qen::load_file(path("empty.txt").c_str()), "");
}

// Binary mode on both sides: no line-end translation, no stop at 0x1A or zero.
TEST_F(Files, SaveThenLoadKeepsEveryByte) {
    const std::string contents[] = {
        "a",
        "line\r\nend\n",
        std::string("zero\0inside\x1A\xFF", 13),
        all_bytes + all_bytes,
    };
    for (const std::string& bytes : contents) {
        SCOPED_TRACE(bytes.size());
        qen::save_file(path("data.bin").c_str(), bytes);
        EXPECT_EQ(fs::file_size(path("data.bin")), bytes.size());
        EXPECT_EQ(qen::load_file(path("data.bin").c_str()), bytes);
    }
}

TEST_F(Files, SaveFileEmptiesALongerFile) {
    qen::save_file(path("data.txt").c_str(), "a longer first text");
    qen::save_file(path("data.txt").c_str(), "short");
    EXPECT_EQ(qen::load_file(path("data.txt").c_str()), "short");
}

TEST_F(Files, SaveFileIntoMissingFolderIsSilent) {
    const std::string target = path("no_such_folder/data.txt");
    const std::string printed = qen::testing::capture_stdout([&] { qen::save_file(target.c_str(), "x"); });
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(Files, ReadAllReadsFromTheCurrentPositionAndLeavesTheStreamOpen) {
    std::FILE* stream = stream_with(std::string("hello \xFF\0world\0", 14));
    std::fseek(stream, 6, SEEK_SET);
    EXPECT_EQ(qen::read_all(stream), std::string("\xFF\0world\0", 8));
    EXPECT_TRUE(std::feof(stream));
    EXPECT_EQ(qen::read_all(stream), "");
    std::rewind(stream);
    EXPECT_EQ(std::fgetc(stream), 'h');
    std::fclose(stream);
}

TEST_F(Files, ReadAllStopsAtAReadError) {
    std::FILE* stream = unreadable_stream("write_only.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(qen::read_all(stream), "");
    EXPECT_TRUE(std::ferror(stream));
    std::fclose(stream);
}

TEST(SameContents, ComparesTheRestOfBothStreams) {
    struct row {
        std::string first;
        std::string second;
        bool same;
    };
    const row rows[] = {
        {"", "", true},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"abcd", "abc", false},
        {"abd", "abc", false},
        {"", "a", false},
        {"a", "", false},
        // 0xFF must not be taken for the end of a stream.
        {"a\xFF", "a", false},
        {"a", "a\xFF", false},
        {"a\xFF", "a\xFF", true},
        {std::string("\0\0", 2), std::string("\0", 1), false},
        {all_bytes, all_bytes, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("\"" + r.first + "\" against \"" + r.second + "\"");
        std::FILE* first = stream_with(r.first);
        std::FILE* second = stream_with(r.second);
        EXPECT_EQ(qen::same_contents(first, second), r.same);
        std::fclose(first);
        std::fclose(second);
    }
}

TEST(SameContents, StartsAtTheCurrentPositionsAndStopsAfterTheFirstDifference) {
    std::FILE* first = stream_with("skip:abXd");
    std::FILE* second = stream_with("abYd");
    std::fseek(first, 5, SEEK_SET);
    EXPECT_FALSE(qen::same_contents(first, second));
    EXPECT_EQ(std::fgetc(first), 'd');
    EXPECT_EQ(std::fgetc(second), 'd');
    std::fseek(first, 5, SEEK_SET);
    std::fseek(second, 0, SEEK_SET);
    std::FILE* tail = stream_with("abXd");
    EXPECT_TRUE(qen::same_contents(first, tail));
    std::fclose(first);
    std::fclose(second);
    std::fclose(tail);
}

// A stream in error never reaches end of file; the comparison must end anyway.
TEST_F(Files, SameContentsAnswersFalseOnReadErrors) {
    std::FILE* broken = unreadable_stream("broken.txt");
    std::FILE* also_broken = unreadable_stream("also_broken.txt");
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(also_broken, nullptr);
    std::FILE* empty = stream_with("");
    EXPECT_FALSE(qen::same_contents(broken, also_broken));
    EXPECT_FALSE(qen::same_contents(broken, empty));
    std::rewind(empty);
    EXPECT_FALSE(qen::same_contents(empty, also_broken));
    std::fclose(broken);
    std::fclose(also_broken);
    std::fclose(empty);
}

TEST(SkipSpaces, StopsOnTheFirstOtherByte) {
    struct row {
        const char* text;
        std::ptrdiff_t moved;
    };
    const row rows[] = {
        {"", 0},       {"x ", 0},         {" \t\r\n\v\fx", 6}, {"   ", 3},   {"  \xA0 ", 2},
        {"\x85 x", 0}, {"\x1C\x1F x", 0}, {"\b x", 0},         {" \x7F", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const char* cursor = r.text;
        qen::skip_spaces(cursor);
        EXPECT_EQ(cursor - r.text, r.moved);
    }
}

TEST(SkipSpaces, NeverMovesPastTheTerminatingZero) {
    const char text[] = {' ', '\n', '\0', ' ', 'x', '\0'};
    const char* cursor = text;
    qen::skip_spaces(cursor);
    EXPECT_EQ(cursor, text + 2);
    qen::skip_spaces(cursor);
    EXPECT_EQ(cursor, text + 2);
}

}  // namespace
