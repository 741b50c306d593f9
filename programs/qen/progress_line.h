// A progress line on standard error for long parses: files done, bytes and
// the time left, redrawn in place; only on a terminal and only for long runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qen_command {

// A run counts as long from this many files or bytes on; the line appears
// only once the run has lasted show_after, so quick runs never flicker.
inline constexpr std::size_t progress_min_files = 20;
inline constexpr std::uint64_t progress_min_bytes = std::uint64_t{16} << 20;
inline constexpr std::chrono::milliseconds progress_show_after{1000};
inline constexpr std::chrono::milliseconds progress_redraw_every{200};

// "12/200 files, 3.1 MB of 40.2 MB, about 7 s left": bytes are told when
// they are known, the time left once some bytes (or files) are done.
std::string progress_text(std::size_t files_done, std::size_t files, std::uint64_t bytes_done, std::uint64_t bytes,
                          std::chrono::steady_clock::duration elapsed);

class progress_line {
public:
    // Enabled when standard error is a terminal and the run is long.
    progress_line(std::size_t files, std::uint64_t bytes);
    // Redraws the line when it is due.
    void update(std::size_t files_done, std::uint64_t bytes_done);
    // Erases the line, so that a diagnostic or the end of the run starts on a clean line.
    void clear();
    bool enabled() const { return enabled_; }

private:
    bool enabled_;
    bool shown_ = false;
    std::size_t files_;
    std::uint64_t bytes_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace qen_command
