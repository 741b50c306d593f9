// Files handed to worker threads in order and their outcomes handed back to
// the writer in the same order: a worker waits rather than run more than a
// window of files ahead of the writer, so finished output never piles up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "parse_file.h"

namespace qen_command {

class ordered_work {
public:
    ordered_work(std::size_t count, std::size_t window) : outcomes_(count), window_(window) {}

    // The next file for a worker; false when none is left or the run stopped.
    bool take(std::size_t& index);
    void finish(std::size_t index, file_outcome outcome);
    // Waits up to `timeout` for the outcome of the next file to write (files
    // are written in order); true with the outcome moved out.
    bool next_outcome(std::chrono::milliseconds timeout, file_outcome& outcome);
    // Ends the run: workers take no further file.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    std::condition_variable room_;
    std::vector<std::optional<file_outcome>> outcomes_;
    std::size_t window_;
    std::size_t taken_ = 0;
    std::size_t written_ = 0;
    bool stopped_ = false;
};

}  // namespace qen_command
