// The progress line: carriage return and "erase to end of line" redraw it in
// place; the time left is the time so far scaled by the share still to do.
#include "progress_line.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "standard_output.h"

namespace qen_command {

namespace {

std::string megabytes(std::uint64_t bytes) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return shown;
}

std::string duration_text(double seconds) {
    const long whole = std::lround(seconds);
    char shown[48];
    if (whole < 60) {
        std::snprintf(shown, sizeof shown, "%ld s", whole);
    } else {
        std::snprintf(shown, sizeof shown, "%ld min %02ld s", whole / 60, whole % 60);
    }
    return shown;
}

}  // namespace

std::string progress_text(std::size_t files_done, std::size_t files, std::uint64_t bytes_done, std::uint64_t bytes,
                          std::chrono::steady_clock::duration elapsed) {
    std::string text = std::to_string(files_done) + "/" + std::to_string(files) + " files";
    if (bytes > 0) text += ", " + megabytes(bytes_done) + " of " + megabytes(bytes);
    // The share done, by bytes when they are known, else by files.
    const double done = bytes > 0 ? static_cast<double>(bytes_done) / static_cast<double>(bytes)
                                  : static_cast<double>(files_done) / static_cast<double>(files);
    if (done > 0 && done < 1) {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        text += ", about " + duration_text(seconds * (1 - done) / done) + " left";
    }
    return text;
}

progress_line::progress_line(std::size_t files, std::uint64_t bytes)
    : enabled_(isatty(STDERR_FILENO) == 1 && (files >= progress_min_files || bytes >= progress_min_bytes)),
      files_(files),
      bytes_(bytes) {}

void progress_line::update(std::size_t files_done, std::uint64_t bytes_done) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < progress_show_after || now - last_draw_ < progress_redraw_every) return;
    last_draw_ = now;
    shown_ = true;
    write_error_output("\r\033[K" + progress_text(files_done, files_, bytes_done, bytes_, now - start_));
}

void progress_line::clear() {
    if (!shown_) return;
    shown_ = false;
    write_error_output("\r\033[K");
}

}  // namespace qen_command
