// The parse threads, through POSIX threads so that a thread the system
// refuses is an error number to report, not an exception. The matcher and
// every walk over a tree keep their state on the heap, so the system's
// default stack does for any depth of nesting.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace qen_command {

class worker_threads {
public:
    worker_threads() = default;
    worker_threads(const worker_threads&) = delete;
    worker_threads& operator=(const worker_threads&) = delete;
    ~worker_threads() { join(); }

    // Starts a thread that runs `work`; false, with the system's error
    // number in `reason`, when the system refuses one.
    bool start(std::function<void()> work, int& reason);
    std::size_t count() const { return threads_.size(); }
    // Waits for every thread started.
    void join();

private:
    std::vector<pthread_t> threads_;
    std::vector<std::unique_ptr<std::function<void()>>> works_;
};

}  // namespace qen_command
