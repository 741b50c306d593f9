// Standard output through C stdio, checked at every write and at the final
// flush, where a buffered write to a full device first fails.
#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qen_command {

bool standard_output::write(std::string_view bytes) {
    if (error_ != 0) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::ferror(stdout) != 0)
        error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
}

bool standard_output::flush() {
    if (error_ != 0) return false;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
}

bool standard_output::check_stream() {
    if (error_ == 0 && std::ferror(stdout) != 0) error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
}

std::string standard_output::failure_text() const {
    return std::string("qen: error: cannot write standard output: ") + std::strerror(error_) + "\n";
}

void write_error_output(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace qen_command
