// Whole-file reading through C stdio: the library's read_all takes the
// bytes, and the stream's error flag tells a failed read from an empty file.
#include "input_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qen/text.h"

namespace qen_command {

std::string display_name(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

bool read_input(const std::string& path, std::string& content, std::string& reason) {
    const bool standard_input = path == "-";
    std::FILE* stream = standard_input ? stdin : std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    errno = 0;
    content = qen::read_all(stream);
    const bool failed = std::ferror(stream) != 0;
    const int error = errno;
    if (!standard_input) std::fclose(stream);
    if (failed) reason = std::strerror(error != 0 ? error : EIO);
    return !failed;
}

}  // namespace qen_command
