// The buffered writer of the tree print, shared by the print of nodes and
// the print of packed records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "qen/text.h"

namespace qen::detail {

// The tree print through a buffer. Each operation gives exactly the bytes of
// the printer call named beside it: write_format writes the indentation (two
// spaces a level, none at level 0 or below), then the formatted text cut to
// printer::format_limit bytes and ended at its first zero byte; names hold no
// zero byte, so only a %c of 0 can end a text early. The bytes reach the
// printer in large raw writes, and the printer's own level is left as it is,
// as the indent and dedent calls in pairs would leave it.
class tree_writer {
public:
    explicit tree_writer(printer& out) : out_(out), level_(out.level()), buffer_(new char[buffer_size + block]) {}
    tree_writer(const tree_writer&) = delete;
    tree_writer& operator=(const tree_writer&) = delete;

    void indent() { ++level_; }  // printer::indent
    void dedent() { --level_; }  // printer::dedent

    // write_format("%s = '%c'", name, character), for a name of that length.
    // The tail goes straight into the buffer, byte by byte: copied from a
    // small array built just before, it would be read back before its bytes
    // had settled.
    void name_and_character(const char* name, std::size_t length, std::int32_t character) {
        const char byte = static_cast<char>(character);  // %c takes the low eight bits
        const char tail[] = {' ', '=', ' ', '\'', byte, '\''};
        const std::size_t tail_length = byte == 0 ? 4 : sizeof tail;
        if (length + tail_length > printer::format_limit) return formatted(name, length, tail, tail_length);
        write_indentation();
        put(name, length);
        make_room(sizeof tail);  // the two bytes past a shorter tail lie beyond used_
        char* to = buffer_.get() + used_;
        to[0] = ' ';
        to[1] = '=';
        to[2] = ' ';
        to[3] = '\'';
        to[4] = byte;
        to[5] = '\'';
        used_ += tail_length;
    }
    void name_and_character(const char* name, std::int32_t character) {
        name_and_character(name, std::strlen(name), character);
    }
    void opening(const char* name, std::size_t length) {
        formatted(name, length, "{\n", 2);
    }  // write_format("%s{\n", name)
    void opening(const char* name) { opening(name, std::strlen(name)); }
    void closing() { formatted("", 0, "}\n", 2); }  // write_format("}\n")
    void line_end() { put("\n", 1); }               // write_char('\n', true)

    // Hands what is buffered to the printer. Called once the print is
    // complete, never on the way out of an exception.
    void flush() {
        if (used_ != 0) out_.write_bytes(buffer_.get(), used_);
        used_ = 0;
        stopped_ = out_.write_failed();
    }
    // Whether the print should end: its stream failed, so the rest could not
    // arrive (a tree nested deeply prints indentation quadratic in its depth,
    // which would take hours to offer a closed pipe).
    bool stopped() const { return stopped_; }

private:
    // Flushes go to the printer in pieces of this size, large enough that the
    // stream passes them straight to the system in few calls.
    static constexpr std::size_t buffer_size = std::size_t{1} << 18;
    // Room behind the buffer: runs of spaces are stored in whole blocks of
    // this size, which may reach up to one block minus a byte past their end.
    static constexpr std::size_t block = 16;
    // Indentation is stored in steps of at most this many bytes.
    static constexpr std::size_t indentation_step = 256;

    void formatted(const char* name, std::size_t length, const char* tail, std::size_t tail_length) {
        write_indentation();
        const std::size_t name_length = std::min(length, printer::format_limit);
        put(name, name_length);
        put_tail(tail, std::min(tail_length, printer::format_limit - name_length));
    }

    // The few bytes after a name (at most six), copied one by one.
    void put_tail(const char* bytes, std::size_t count) {
        make_room(count);
        for (std::size_t i = 0; i < count; ++i) buffer_[used_ + i] = bytes[i];
        used_ += count;
    }

    // level_ times two spaces. The bytes stored beyond the run lie past used_,
    // where the next piece overwrites them or the flush leaves them out.
    void write_indentation() {
        static constexpr char spaces[block + 1] = "                ";
        for (std::size_t left = level_ > 0 ? 2 * static_cast<std::size_t>(level_) : 0; left != 0;) {
            const std::size_t count = std::min(left, indentation_step);
            make_room(count);
            for (std::size_t done = 0; done < count; done += block)
                std::memcpy(buffer_.get() + used_ + done, spaces, block);
            used_ += count;
            left -= count;
        }
    }

    void put(const char* bytes, std::size_t count) {
        if (count > buffer_size) {
            flush();
            return out_.write_bytes(bytes, count);
        }
        make_room(count);
        copy_short(buffer_.get() + used_, bytes, count);
        used_ += count;
    }

    // memcpy for the short pieces a tree print is made of: up to 16 bytes as
    // two fixed-size copies that overlap in the middle, which the compiler
    // turns into plain loads and stores instead of a call or a string move.
    static void copy_short(char* to, const char* from, std::size_t count) {
        if (count > 16) {
            std::memcpy(to, from, count);
        } else if (count >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + count - 8, from + count - 8, 8);
        } else if (count >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + count - 4, from + count - 4, 4);
        } else {
            for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
        }
    }

    void make_room(std::size_t count) {
        if (count > buffer_size - used_) flush();
    }

    printer& out_;
    int level_;
    std::size_t used_ = 0;
    bool stopped_ = false;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace qen::detail
