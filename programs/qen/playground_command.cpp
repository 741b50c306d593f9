// `qen playground DIR`: writes the page that is built into the program, so
// the page is there wherever qen is, without emscripten or the sources.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "playground_page.h"
#include "standard_output.h"

namespace qen_command {

namespace {

// Makes the folder unless it exists; the reason when neither holds.
bool make_folder(const std::string& path, std::string& reason) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
        reason = "not a folder";
        return false;
    }
    reason = std::strerror(errno);
    return false;
}

bool write_file(const std::string& path, const unsigned char* bytes, std::size_t size, std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    reason = std::strerror(written ? errno : write_errno);
    return false;
}

}  // namespace

int run_playground(const command_line& line) {
    std::string reason;
    if (!make_folder(line.directory, reason)) {
        write_error_output("qen: error: cannot make the folder " + line.directory + ": " + reason + "\n");
        return status_trouble;
    }
    const std::string path = line.directory + "/index.html";
    if (!write_file(path, playground_page, playground_page_size, reason)) {
        write_error_output("qen: error: cannot write " + path + ": " + reason + "\n");
        return status_trouble;
    }
    return status_ok;
}

}  // namespace qen_command
