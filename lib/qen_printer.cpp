// The printer: a text sink with two-space indentation that writes to a C stream,
// appends to a byte string, or both. Every write puts the same bytes into the
// stream first and the string second; formatting uses a fixed area on the stack.
#include <cstdarg>
#include <cstring>

#include "qen/text.h"

namespace qen {

namespace {

// One indentation step is two spaces.
constexpr char indent_step[] = "  ";
constexpr std::size_t indent_step_length = sizeof indent_step - 1;

// write_format formats into this many bytes on the stack so that it never
// allocates; the longest text that survives is one byte less (the zero byte).
constexpr std::size_t format_area_size = printer::format_limit + 1;

}  // namespace

printer::printer(int level, std::FILE* file, std::string* output_string)
    : level_(level), file_(file), output_string_(output_string) {}

void printer::set_file(std::FILE* file) {
    file_ = file;
}

void printer::set_output_string(std::string* output) {
    output_string_ = output;
}

void printer::close_file() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
}

void printer::indent() {
    ++level_;
}

void printer::dedent() {
    --level_;
}

// A negative level writes nothing, like level 0.
void printer::write_indent() {
    for (int step = 0; step < level_; ++step) put_bytes(indent_step, indent_step_length);
}

// A result cut at 255 bytes or ended by a %c of 0 writes only what stands
// before the first zero byte; an encoding error writes no text.
void printer::write_format(const char* format, ...) {
    write_indent();
    char area[format_area_size];
    std::va_list arguments;
    va_start(arguments, format);
    const int produced = std::vsnprintf(area, sizeof area, format, arguments);
    va_end(arguments);
    if (produced < 0) return;
    put_bytes(area, std::strlen(area));
}

// Bytes after a line feed inside the text get no indentation of their own.
void printer::write_text(const char* text) {
    write_indent();
    put_bytes(text, std::strlen(text));
}

// The visible form spells out the characters that would be hard to see.
void printer::write_char(int character, bool raw) {
    const char byte = static_cast<char>(character);
    if (raw) return put_bytes(&byte, 1);
    switch (character) {
        case 0:
            return put_bytes("(null)", 6);
        case '\t':
            return put_bytes("(tab)", 5);
        case '\n':
            return put_bytes("(newline)", 9);
        case ' ':
            return put_bytes("(space)", 7);
        default:
            return put_bytes(&byte, 1);
    }
}

void printer::write_bytes(const char* bytes, std::size_t count) {
    put_bytes(bytes, count);
}

void printer::set_limit(std::size_t bytes) {
    room_ = bytes;
}

bool printer::write_failed() const {
    return cut_ || (file_ != nullptr && output_string_ == nullptr && std::ferror(file_) != 0);
}

void printer::put_bytes(const char* bytes, std::size_t count) {
    if (cut_ || count > room_) {
        cut_ = true;
        return;
    }
    room_ -= count;
    if (file_ != nullptr) std::fwrite(bytes, 1, count, file_);
    if (output_string_ != nullptr) output_string_->append(bytes, count);
}

}  // namespace qen
