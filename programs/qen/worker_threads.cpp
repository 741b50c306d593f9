// Threads through POSIX threads. The work of a thread lives until the
// thread has been joined.
#include "worker_threads.h"

namespace qen_command {

namespace {

void* run_work(void* work) {
    (*static_cast<std::function<void()>*>(work))();
    return nullptr;
}

}  // namespace

bool worker_threads::start(std::function<void()> work, int& reason) {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    pthread_t thread;
    reason = pthread_create(&thread, nullptr, run_work, owned.get());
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
