// Tests of what the programs share: the guard around main (out of memory,
// standard output checked at the end), reading a named file with a complaint,
// and telling a stream's write errors with their reason.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "../programs/program_support.h"
#include "test_support.h"

namespace {

// What the action wrote to standard error.
template <typename Action>
std::string stderr_of(Action&& action) {
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

TEST(program_support, run_program_gives_the_bodys_status_when_output_was_written) {
    for (int body_status : {0, 3}) {
        int status = -1;
        std::string complaint;
        const std::string printed = qen::testing::capture_stdout([&] {
            complaint = stderr_of([&] {
                status = qen::programs::run_program("demo", [&] {
                    std::printf("done\n");
                    return body_status;
                });
            });
        });
        EXPECT_EQ(status, body_status);
        EXPECT_EQ(printed, "done\n");
        EXPECT_EQ(complaint, "");
    }
}

// What was printed before memory ran out is flushed, not lost, and the run
// fails with one line saying so.
TEST(program_support, out_of_memory_flushes_the_output_and_fails) {
    int status = 0;
    std::string complaint;
    const std::string printed = qen::testing::capture_stdout([&] {
        complaint = stderr_of([&] {
            status = qen::programs::run_program("demo", []() -> int {
                std::printf("printed before");
                throw std::bad_alloc();
            });
        });
    });
    EXPECT_EQ(status, qen::programs::failure_status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(printed, "printed before");
    EXPECT_EQ(complaint, "demo: out of memory\n");
}

TEST(program_support, read_or_complain_names_the_file_it_could_not_read) {
    const std::string missing = (std::filesystem::temp_directory_path() / "qen_no_such_file.txt").string();
    std::string bytes = "left over";
    std::string complaint = stderr_of([&] { bytes = qen::programs::read_or_complain("demo", missing.c_str()); });
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(complaint, "demo: cannot open " + missing + ": No such file or directory\n");

    const std::string source = std::string(QEN_SOURCE_DIR) + "/data/json.def.txt";
    complaint = stderr_of([&] { bytes = qen::programs::read_or_complain("demo", source.c_str()); });
    EXPECT_EQ(bytes, qen::testing::source_file("data/json.def.txt"));
    EXPECT_EQ(complaint, "");
}

// Buffered bytes fail at the flush itself; an unbuffered stream has already
// failed, and the reason is the errno its write left.
TEST(program_support, flushed_tells_write_errors_with_their_reason) {
    std::FILE* buffered = std::fopen("/dev/full", "w");
    ASSERT_NE(buffered, nullptr);
    std::fputs("x", buffered);
    int error_number = 0;
    EXPECT_FALSE(qen::programs::flushed(buffered, error_number));
    EXPECT_EQ(error_number, ENOSPC);
    std::fclose(buffered);

    std::FILE* unbuffered = std::fopen("/dev/full", "w");
    ASSERT_NE(unbuffered, nullptr);
    std::setvbuf(unbuffered, nullptr, _IONBF, 0);
    errno = 0;
    std::fputs("x", unbuffered);
    EXPECT_FALSE(qen::programs::flushed(unbuffered, error_number));
    EXPECT_EQ(error_number, ENOSPC);
    std::fclose(unbuffered);

    std::FILE* fine = std::tmpfile();
    ASSERT_NE(fine, nullptr);
    std::fputs("x", fine);
    EXPECT_TRUE(qen::programs::flushed(fine, error_number));
    EXPECT_EQ(error_number, 0);
    std::fclose(fine);
}

}  // namespace
