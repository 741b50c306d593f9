// Whole-file and stream helpers, and the white-space skipper of text cursors.
// Files are always opened in binary mode so every byte comes back unchanged.
// read_file and write_file say why they failed; load_file and save_file keep
// the quiet interface on top of them. Nothing here prints or throws.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

#include "qen/text.h"
#include "qen_character_table.h"

namespace qen {

namespace {

// Bytes read with one fread: large enough that a big file takes few calls,
// small enough to sit on the stack.
constexpr std::size_t read_chunk_size = 65536;

// ": " and the system's text for an errno value, or nothing when the C library
// left no reason. generic_category gives the text without shared buffers.
std::string reason_of(int error_number) {
    if (error_number == 0) return {};
    return ": " + std::generic_category().message(error_number);
}

// Sets the error text. Building it may itself run out of memory; the short
// fallback fits the string's own storage, so it needs no allocation.
template <typename Build>
void set_error(std::string& error, Build&& build) noexcept {
    try {
        error = build();
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
}

// Frees the bytes' storage, not just their contents, so that a failure after
// a large read gives the memory back at once.
void discard(std::string& bytes) noexcept {
    std::string().swap(bytes);
}

// A regular file's size, when the file system can tell it before reading;
// devices, pipes and missing files give nothing. Making the path may throw
// std::bad_alloc.
bool known_size(const char* path, std::uintmax_t& size) {
    std::error_code failure;
    if (!std::filesystem::is_regular_file(path, failure)) return false;
    size = std::filesystem::file_size(path, failure);
    return !failure;
}

// The bytes left in a stream that can seek (a regular file): from here to
// its end. A pipe or a terminal cannot seek and gives nothing; /dev/zero
// seeks to an end of 0, which only leaves the limit to end it. A directory
// seeks to an end far beyond any limit, so one byte is read first: a
// directory fails there with its own reason, and an empty source has no
// size worth knowing.
bool known_rest(std::FILE* stream, std::uintmax_t& size) {
    const int first = std::fgetc(stream);
    if (first == EOF || std::ungetc(first, stream) == EOF) return false;
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(stream);
    const bool back = std::fseek(stream, here, SEEK_SET) == 0;
    if (!back || end < here) return false;
    size = static_cast<std::uintmax_t>(end - here);
    return true;
}

std::string too_large(const char* path, std::size_t limit) {
    return std::string(path) + " is larger than " + std::to_string(limit) + " bytes";
}

// Makes room for `more` bytes, doubling the storage as append would but
// never beyond the most read_up_to keeps, so a source of unknown size costs
// at most that much memory, not twice as much. May throw std::bad_alloc.
void make_room(std::string& bytes, std::size_t more, std::size_t most) {
    if (bytes.capacity() - bytes.size() >= more) return;
    bytes.reserve(std::min(most, std::max(bytes.capacity() * 2, bytes.size() + more)));
}

// Appends the stream's bytes to `bytes` until end of file, a read error or
// one byte past the limit, which tells a file of exactly `limit` bytes from a
// longer one. May throw std::bad_alloc.
void read_up_to(std::FILE* file, std::string& bytes, std::size_t limit) {
    char chunk[read_chunk_size];
    while (bytes.size() <= limit) {
        const std::size_t wanted = std::min(sizeof chunk, limit + 1 - bytes.size());
        const std::size_t got = std::fread(chunk, 1, wanted, file);
        make_room(bytes, got, limit + 1);
        bytes.append(chunk, got);
        if (got < wanted) return;
    }
}

// The body of read_file once the file is open, and of read_stream; the
// caller closes the file. `size_of` tells the size when it can be known
// before reading; `path` names the source in the error.
template <typename Size>
bool read_open_file(std::FILE* file, const char* path, std::string& bytes, std::string& error, std::size_t limit,
                    Size&& size_of) {
    try {
        std::uintmax_t size = 0;
        if (size_of(size)) {
            if (size > limit) {
                set_error(error, [&] { return too_large(path, limit); });
                return false;
            }
            bytes.reserve(static_cast<std::size_t>(size));
        }
        errno = 0;
        read_up_to(file, bytes, limit);
    } catch (const std::bad_alloc&) {
        discard(bytes);
        set_error(error, [&] { return "out of memory reading " + std::string(path); });
        return false;
    }
    const int read_errno = errno;
    if (std::ferror(file)) {
        discard(bytes);
        set_error(error, [&] { return "read error on " + std::string(path) + reason_of(read_errno); });
        return false;
    }
    if (bytes.size() > limit) {
        discard(bytes);
        set_error(error, [&] { return too_large(path, limit); });
        return false;
    }
    return true;
}

}  // namespace

bool read_file(const char* path, std::string& bytes, std::string& error, std::size_t limit) noexcept {
    bytes.clear();
    error.clear();
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        const int open_errno = errno;
        set_error(error, [&] { return "cannot open " + std::string(path) + reason_of(open_errno); });
        return false;
    }
    const bool read =
        read_open_file(file, path, bytes, error, limit, [&](std::uintmax_t& size) { return known_size(path, size); });
    std::fclose(file);
    return read;
}

bool read_stream(std::FILE* stream, const char* name, std::string& bytes, std::string& error,
                 std::size_t limit) noexcept {
    bytes.clear();
    error.clear();
    return read_open_file(stream, name, bytes, error, limit,
                          [&](std::uintmax_t& size) { return known_rest(stream, size); });
}

// Every step can fail on its own: fwrite on a short write, fflush when the
// buffered bytes reach the device, fclose for what the system still held.
bool write_file(const char* path, const std::string& bytes, std::string& error) noexcept {
    error.clear();
    errno = 0;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        const int open_errno = errno;
        set_error(error, [&] { return "cannot open " + std::string(path) + " for writing" + reason_of(open_errno); });
        return false;
    }
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    int write_errno = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        write_errno = errno;
    }
    if (!written) set_error(error, [&] { return "write error on " + std::string(path) + reason_of(write_errno); });
    return written;
}

std::string load_file(const char* path) noexcept {
    std::string bytes;
    std::string error;
    read_file(path, bytes, error);
    return bytes;
}

void save_file(const char* path, const std::string& bytes) noexcept {
    std::string error;
    write_file(path, bytes, error);
}

// fgetc gives EOF only at end of file or on a read error; every other value is a byte.
std::string read_all(std::FILE* stream) {
    std::string bytes;
    for (int byte = std::fgetc(stream); byte != EOF; byte = std::fgetc(stream))
        bytes.push_back(static_cast<char>(byte));
    return bytes;
}

// A read error on either stream answers false, so the comparison ends even
// when a stream never reaches end of file.
bool same_contents(std::FILE* first, std::FILE* second) {
    for (;;) {
        const int first_byte = std::fgetc(first);
        const int second_byte = std::fgetc(second);
        if (first_byte == EOF || second_byte == EOF)
            return first_byte == second_byte && !std::ferror(first) && !std::ferror(second);
        if (first_byte != second_byte) return false;
    }
}

// The table lookup stands for std::isspace in the "C" locale; the terminating
// zero and the bytes 0x80 to 0xFF are not white space, so the cursor stops there.
void skip_spaces(const char*& cursor) {
    while (detail::is_space_byte(static_cast<unsigned char>(*cursor))) ++cursor;
}

}  // namespace qen
