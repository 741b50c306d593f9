// Text support: the printer every printed form goes through, whole-file helpers,
// the white-space skipper, the built-in character names and classes, and
// UTF-8/UTF-16 conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "qen/export.h"

// Checks the arguments of a printf-style function against its format where
// the compiler can (GCC and Clang); elsewhere it stands for nothing.
#ifndef QEN_PRINTF_FORMAT
#if defined(__GNUC__)
#define QEN_PRINTF_FORMAT(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#else
#define QEN_PRINTF_FORMAT(format_index, first_argument)
#endif
#endif

namespace qen {

// A text sink with an indentation level (two spaces a level). It writes to a
// C stream, appends to a byte string, or both (stream first); it owns neither.
class QEN_API printer {
public:
    // Longest text one write_format writes: the formatting area holds one byte more, for the zero.
    static constexpr std::size_t format_limit = 255;

    explicit printer(int level = 0, std::FILE* file = nullptr, std::string* output_string = nullptr);

    void set_file(std::FILE* file);               // replaces the stream target
    void set_output_string(std::string* output);  // replaces the string target
    void close_file();                            // closes the stream target, if any
    void indent();                                // one level deeper
    void dedent();                                // one level shallower
    int level() const { return level_; }

    void write_indent();  // two spaces per level; nothing below level 1
    // Indentation, then the printf-formatted text cut to 255 bytes and ended at a zero byte.
    void write_format(const char* format, ...) QEN_PRINTF_FORMAT(2, 3);
    void write_text(const char* text);                       // indentation, then every byte raw
    void write_char(int character, bool raw);                // one character, never indented
    void write_bytes(const char* bytes, std::size_t count);  // as write_char(byte, true) of each byte, in one write
    // Lets at most `bytes` more bytes through: the first write that would pass
    // the limit and every write after it are dropped whole, and write_failed
    // answers true from then on. A print into a place of bounded size (a
    // report) thus ends at the bound instead of being made whole first.
    void set_limit(std::size_t bytes);
    // True once a write passed the limit, or once the stream reported a write
    // error and no string takes the bytes: nothing written from then on can
    // arrive anywhere.
    bool write_failed() const;

private:
    void put_bytes(const char* bytes, std::size_t count);

    int level_;
    std::FILE* file_;
    std::string* output_string_;
    std::size_t room_ = static_cast<std::size_t>(-1);
    bool cut_ = false;
};

// The largest text the library reads from a file: the most a signed 32-bit
// length can count, and the most a parse takes, since spans hold 31-bit
// offsets (and a tree takes several bytes of memory per byte of text). A
// longer file is refused: a regular file by its size, any other source (a
// device, a pipe) once one byte past the limit has come in.
inline constexpr std::size_t max_text_size = 2147483647;  // 2^31 - 1

// Reads the whole file into `bytes` and answers true. On failure answers false
// with `bytes` empty and `error` one line saying why: "cannot open PATH:
// REASON", "PATH is larger than LIMIT bytes", "out of memory reading PATH" or
// "read error on PATH: REASON". Keeps at most `limit` bytes; never throws.
QEN_API bool read_file(const char* path, std::string& bytes, std::string& error,
                       std::size_t limit = max_text_size) noexcept;
// As read_file, from a stream already open (such as standard input) from its
// current position; `name` stands for the path in the error ("<stdin> is
// larger than LIMIT bytes"). A stream that can tell its size (a regular file)
// is refused by it before any byte is read. The stream is left open.
QEN_API bool read_stream(std::FILE* stream, const char* name, std::string& bytes, std::string& error,
                         std::size_t limit = max_text_size) noexcept;
// Creates or empties the file and writes every byte; answers true once the
// bytes reached the system (write, flush and close all succeeded). On failure
// answers false with `error` saying why: "cannot open PATH for writing:
// REASON" or "write error on PATH: REASON". Never throws.
QEN_API bool write_file(const char* path, const std::string& bytes, std::string& error) noexcept;

QEN_API std::string load_file(const char* path) noexcept;                     // as read_file, but "" on any failure
QEN_API void save_file(const char* path, const std::string& bytes) noexcept;  // as write_file, silent on failure
QEN_API std::string read_all(std::FILE* stream);                  // from the current position to end or error
QEN_API bool same_contents(std::FILE* first, std::FILE* second);  // the rest of both streams is byte-equal
QEN_API void skip_spaces(const char*& cursor);                    // moves over C-locale isspace bytes

// Built-in character names ("ASCII_" + name) and classes ("CTYPE_" + word).
QEN_API const char* name_of_code(std::int32_t code);  // table name, or "unknown code"
QEN_API std::int32_t code_of_name(const char* name);  // code of an ASCII_ name, or 0
QEN_API int class_of_name(const char* name);          // class 1-9 of a CTYPE_ name, or 0
QEN_API bool is_class(int byte, int class_number);    // byte 0-255 is a member of the class

QEN_API int utf8_sequence_length(int byte);                       // 0-6, told by a lead byte
QEN_API int utf8_count(const char* text);                         // number of sequences before the zero byte
QEN_API std::u16string to_u16string(const std::string& utf8);     // units up to U+FFFF
QEN_API std::string from_u16string(const std::u16string& utf16);  // every unit encoded by itself
QEN_API int append_utf8(std::string& bytes, char16_t unit);       // appends 1-3 bytes, gives their count
QEN_API std::size_t u16_length(const char16_t* units);            // units before the zero unit
QEN_API std::int32_t unicode_of_name(const char* name);           // the hex number after "UNICODE_", or -1

}  // namespace qen
