// The progress line's text: files, bytes when they are known, and the time
// left scaled from the time so far by the share still to do.
#include "progress_line.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qen_command {
namespace {

using std::chrono::seconds;

TEST(progress_text, tells_files_bytes_and_the_time_left) {
    const struct {
        std::size_t files_done, files;
        std::uint64_t bytes_done, bytes;
        seconds elapsed;
        const char* expected;
    } cases[] = {
        {3, 12, 2500000, 10000000, seconds(5), "3/12 files, 2.5 MB of 10.0 MB, about 15 s left"},
        {1, 4, 0, 0, seconds(10), "1/4 files, about 30 s left"},          // sizes unknown: by files
        {0, 40, 0, 8000000, seconds(2), "0/40 files, 0.0 MB of 8.0 MB"},  // nothing done yet: no estimate
        {1, 40, 1000000, 100000000, seconds(2), "1/40 files, 1.0 MB of 100.0 MB, about 3 min 18 s left"},
        {40, 40, 8000000, 8000000, seconds(9), "40/40 files, 8.0 MB of 8.0 MB"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(progress_text(row.files_done, row.files, row.bytes_done, row.bytes, row.elapsed), row.expected);
}

}  // namespace
}  // namespace qen_command
