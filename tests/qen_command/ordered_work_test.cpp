// The hand-over between parse threads and the writer: outcomes come out in
// the order of the files however the threads finish, workers stay within
// the window, and a stopped run hands out no further file.
#include "ordered_work.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qen_command {
namespace {

TEST(ordered_work, gives_the_outcomes_in_the_order_of_the_files_whatever_order_they_finish_in) {
    constexpr std::size_t files = 200;
    ordered_work work(files, 8);
    std::vector<std::thread> workers;
    for (int thread = 0; thread < 4; ++thread) {
        workers.emplace_back([&work] {
            for (std::size_t index; work.take(index);) {
                // Later files often finish first.
                std::this_thread::sleep_for(std::chrono::microseconds((index * 7919) % 300));
                work.finish(index, {std::to_string(index), {}, static_cast<int>(index % 3), {}, {}, {}});
            }
        });
    }
    for (std::size_t index = 0; index < files; ++index) {
        file_outcome outcome;
        while (!work.next_outcome(std::chrono::milliseconds(100), outcome)) {
        }
        EXPECT_EQ(outcome.output, std::to_string(index));
        EXPECT_EQ(outcome.status, static_cast<int>(index % 3));
    }
    for (std::thread& worker : workers) worker.join();
}

TEST(ordered_work, keeps_workers_within_the_window_ahead_of_the_writer) {
    ordered_work work(10, 3);
    std::atomic<std::size_t> taken{0};
    std::thread worker([&] {
        for (std::size_t index; work.take(index);) {
            ++taken;
            work.finish(index, {});
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(taken.load(), 3u);
    file_outcome outcome;
    ASSERT_TRUE(work.next_outcome(std::chrono::milliseconds(1000), outcome));
    for (std::size_t index = 1; index < 10; ++index)
        ASSERT_TRUE(work.next_outcome(std::chrono::milliseconds(1000), outcome));
    worker.join();
    EXPECT_EQ(taken.load(), 10u);
}

// The times the threads of this process gave up the processor to wait.
long voluntary_switches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Many workers kept waiting for room by a small window: each written outcome
// makes room for one file and must wake one worker, not all of them (which
// made 64 threads sleep again for every file, and --jobs=256 many times
// slower than --jobs=2). Counted in the system's tally of waits, which a herd
// multiplies by the number of workers, not in time.
TEST(ordered_work, a_written_outcome_wakes_one_waiting_worker) {
    constexpr std::size_t files = 2000;
    constexpr int worker_count = 64;
    ordered_work work(files, worker_count);
    const long before = voluntary_switches();
    std::vector<std::thread> workers;
    for (int thread = 0; thread < worker_count; ++thread) {
        workers.emplace_back([&work] {
            for (std::size_t index; work.take(index);) work.finish(index, {});
        });
    }
    file_outcome outcome;
    for (std::size_t index = 0; index < files; ++index) {
        while (!work.next_outcome(std::chrono::milliseconds(100), outcome)) {
        }
    }
    work.stop();
    for (std::thread& worker : workers) worker.join();
    const long waits = voluntary_switches() - before;
    EXPECT_LT(waits, static_cast<long>(10 * files)) << waits << " waits for " << files << " files";
}

TEST(ordered_work, hands_out_nothing_after_a_stop) {
    ordered_work work(10, 1);
    std::size_t index = 99;
    ASSERT_TRUE(work.take(index));
    EXPECT_EQ(index, 0u);
    std::thread waiting([&] {
        std::size_t next;
        EXPECT_FALSE(work.take(next));  // waits for room, then sees the stop
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    work.stop();
    waiting.join();
    file_outcome outcome;
    EXPECT_FALSE(work.next_outcome(std::chrono::milliseconds(1), outcome));
}

}  // namespace
}  // namespace qen_command
