// Threads with a stack of a chosen size: the matcher recurses once per level
// of nested sub definitions, so the parse threads get the stack that the
// deepest nesting allowed needs, whatever the system's default.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace qen_command {

// The stack a thread needs to parse with nesting up to max_depth: a level
// takes at most about 1.2 KB in sanitizer builds (a quarter of that in
// release builds), so 2 KB a level leaves a margin, on top of 4 MB for
// everything else; never less than 8 MB, the usual default.
std::size_t worker_stack_size(int max_depth);

class worker_threads {
public:
    worker_threads() = default;
    worker_threads(const worker_threads&) = delete;
    worker_threads& operator=(const worker_threads&) = delete;
    ~worker_threads() { join(); }

    // Starts a thread that runs `work`; false, with the system's error
    // number in `reason`, when the system refuses one.
    bool start(std::size_t stack_size, std::function<void()> work, int& reason);
    std::size_t count() const { return threads_.size(); }
    // Waits for every thread started.
    void join();

private:
    std::vector<pthread_t> threads_;
    std::vector<std::unique_ptr<std::function<void()>>> works_;
};

}  // namespace qen_command
