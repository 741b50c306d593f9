// Threads through POSIX threads, since std::thread cannot choose its stack
// size. The work of a thread lives until the thread has been joined.
#include "worker_threads.h"

#include <algorithm>

namespace qen_command {

namespace {

constexpr std::size_t stack_per_level = 2048;
constexpr std::size_t stack_base = std::size_t{4} << 20;
constexpr std::size_t default_stack = std::size_t{8} << 20;

void* run_work(void* work) {
    (*static_cast<std::function<void()>*>(work))();
    return nullptr;
}

}  // namespace

std::size_t worker_stack_size(int max_depth) {
    return std::max(default_stack, stack_base + stack_per_level * static_cast<std::size_t>(std::max(max_depth, 0)));
}

bool worker_threads::start(std::size_t stack_size, std::function<void()> work, int& reason) {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    reason = pthread_attr_setstacksize(&attributes, stack_size);
    pthread_t thread;
    if (reason == 0) reason = pthread_create(&thread, &attributes, run_work, owned.get());
    pthread_attr_destroy(&attributes);
    if (reason != 0) return false;
    threads_.push_back(thread);
    works_.push_back(std::move(owned));
    return true;
}

void worker_threads::join() {
    for (const pthread_t thread : threads_) pthread_join(thread, nullptr);
    threads_.clear();
    works_.clear();
}

}  // namespace qen_command
