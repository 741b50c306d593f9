// Tests of the whole-file and stream helpers and of the white-space skipper.
// Files live in a fresh folder per test; streams come from tmpfile(); the
// devices /dev/zero and /dev/full stand for an endless source and a full disk.
#include <unistd.h>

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

// Each way of failing leaves the bytes empty (even when they held something
// before) and names the path with the reason.
TEST_F(Files, ReadFileSaysWhyItFailed) {
    qen::save_file(path("plain.txt").c_str(), "text");
    fs::create_directory(path("folder"));
    struct row {
        std::string path;
        std::string error;
    };
    const row rows[] = {
        {path("missing.txt"), "cannot open " + path("missing.txt") + ": No such file or directory"},
        {path("plain.txt/inner"), "cannot open " + path("plain.txt/inner") + ": Not a directory"},
        {path("folder"), "read error on " + path("folder") + ": Is a directory"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        std::string bytes = "left over";
        std::string error = "left over";
        EXPECT_FALSE(qen::read_file(r.path.c_str(), bytes, error));
        EXPECT_EQ(bytes, "");
        EXPECT_EQ(error, r.error);
        EXPECT_EQ(qen::load_file(r.path.c_str()), "");
    }
}

// Only a process without the right to bypass file permissions (not root) can
// be refused a file it owns.
// Root may read any file, so a test run as root reads as the user nobody,
// in a child process of its own.
TEST_F(Files, ReadFileOfAFileWithoutReadPermission) {
    qen::save_file(path("secret.txt").c_str(), "text");
    fs::permissions(path("secret.txt"), fs::perms::none);
    const std::string secret = path("secret.txt");
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
            std::string bytes;
            std::string error;
            const bool read = qen::read_file(secret.c_str(), bytes, error);
            std::fprintf(stderr, "%s\n", error.c_str());
            _exit(read ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "cannot open .*secret\\.txt: Permission denied");
}

// A regular file is measured before reading; a device has no size and is cut
// off one byte past the limit, so an endless source ends too.
TEST_F(Files, ReadFileRefusesMoreThanTheLimit) {
    qen::save_file(path("four.txt").c_str(), "1234");
    std::string bytes;
    std::string error;
    EXPECT_TRUE(qen::read_file(path("four.txt").c_str(), bytes, error, 4));
    EXPECT_EQ(bytes, "1234");
    EXPECT_EQ(error, "");

    EXPECT_FALSE(qen::read_file(path("four.txt").c_str(), bytes, error, 3));
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(error, path("four.txt") + " is larger than 3 bytes");

    ASSERT_TRUE(fs::exists("/dev/zero"));
    EXPECT_FALSE(qen::read_file("/dev/zero", bytes, error, 100000));
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(error, "/dev/zero is larger than 100000 bytes");
    EXPECT_EQ(qen::max_text_size, 2147483647u);
}

// An open stream is read from where it stands. One that can tell its size is
// refused by it and left where it was, nothing taken; a device is cut off
// past the limit; a directory fails with its own reason, not a size.
TEST_F(Files, ReadStreamReadsTheRestWithinTheLimit) {
    std::string bytes;
    std::string error;
    std::FILE* stream = stream_with(all_bytes);
    ASSERT_EQ(std::fseek(stream, 200, SEEK_SET), 0);
    EXPECT_TRUE(qen::read_stream(stream, "<stream>", bytes, error));
    EXPECT_EQ(bytes, all_bytes.substr(200));
    EXPECT_EQ(error, "");

    std::rewind(stream);
    EXPECT_FALSE(qen::read_stream(stream, "<stream>", bytes, error, 255));
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(error, "<stream> is larger than 255 bytes");
    EXPECT_EQ(std::ftell(stream), 0);
    EXPECT_EQ(std::fgetc(stream), 0);
    std::fclose(stream);

    std::FILE* zeros = std::fopen("/dev/zero", "rb");
    ASSERT_NE(zeros, nullptr);
    EXPECT_FALSE(qen::read_stream(zeros, "/dev/zero", bytes, error, 100000));
    EXPECT_EQ(error, "/dev/zero is larger than 100000 bytes");
    std::fclose(zeros);

    fs::create_directory(path("folder"));
    std::FILE* folder = std::fopen(path("folder").c_str(), "rb");
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(qen::read_stream(folder, "folder", bytes, error));
    EXPECT_EQ(error, "read error on folder: Is a directory");
    std::fclose(folder);
}

TEST_F(Files, WriteFileThenReadFileKeepsEveryByte) {
    std::string error = "left over";
    ASSERT_TRUE(qen::write_file(path("data.bin").c_str(), all_bytes, error));
    EXPECT_EQ(error, "");
    std::string bytes;
    EXPECT_TRUE(qen::read_file(path("data.bin").c_str(), bytes, error));
    EXPECT_EQ(bytes, all_bytes);
    EXPECT_EQ(error, "");
}

// /dev/full takes the open and the buffered write and fails at the flush:
// only a check of every step catches it.
TEST_F(Files, WriteFileSaysWhyItFailed) {
    fs::create_directory(path("folder"));
    struct row {
        std::string path;
        std::string error;
    };
    const row rows[] = {
        {"/dev/full", "write error on /dev/full: No space left on device"},
        {path("no_such_folder/data.txt"),
         "cannot open " + path("no_such_folder/data.txt") + " for writing: No such file or directory"},
        {path("folder"), "cannot open " + path("folder") + " for writing: Is a directory"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        std::string error;
        EXPECT_FALSE(qen::write_file(r.path.c_str(), "x", error));
        EXPECT_EQ(error, r.error);
        const std::string printed = qen::testing::capture_stdout([&] { qen::save_file(r.path.c_str(), "x"); });
        EXPECT_EQ(printed, "");
    }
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
