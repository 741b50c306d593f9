// The hand-over between workers and the writer: one mutex guards the counters
// and the outcome slots; workers wait for room, the writer for the next slot.
// Each wakes only the threads that can go on: a written outcome makes room
// for one more file, so it wakes one worker, not every worker waiting (with
// hundreds of workers on a few cores, waking all of them for each file made
// a run many times slower), and only the outcome the writer waits for wakes
// the writer. stop() wakes every worker, since all of them must end.
#include "ordered_work.h"

namespace qen_command {

bool ordered_work::take(std::size_t& index) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return stopped_ || taken_ >= outcomes_.size() || taken_ < written_ + window_; });
    if (stopped_ || taken_ >= outcomes_.size()) return false;
    index = taken_++;
    return true;
}

void ordered_work::finish(std::size_t index, file_outcome outcome) {
    bool next_to_write = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outcomes_[index] = std::move(outcome);
        next_to_write = index == written_;
    }
    if (next_to_write) finished_.notify_one();
}

bool ordered_work::next_outcome(std::chrono::milliseconds timeout, file_outcome& outcome) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!finished_.wait_for(lock, timeout, [this] { return outcomes_[written_].has_value(); })) return false;
    outcome = std::move(*outcomes_[written_]);
    outcomes_[written_].reset();
    ++written_;
    lock.unlock();
    room_.notify_one();
    return true;
}

void ordered_work::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    room_.notify_all();
}

}  // namespace qen_command
