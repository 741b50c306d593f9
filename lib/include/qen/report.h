// Reports as values: everything the library reports while it reads a
// definition text, parses a text or rebuilds a book reaches one sink, which
// the caller chooses; the default sink prints to standard output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qen/export.h"

namespace qen {

// A place in a text: the byte offset, the 1-based line and the 1-based
// column counted in UTF-8 characters (bytes that are no continuation byte).
struct text_position {
    static constexpr std::size_t unknown = static_cast<std::size_t>(-1);
    std::size_t offset = unknown;
    std::size_t line = 0;
    std::size_t column = 0;
    bool known() const { return offset != unknown; }
};

// The position of a byte offset in a text (an offset past its end counts as
// its end).
QEN_API text_position position_in(std::string_view text, std::size_t offset);

// One report. Reports made at a fixed place of the library carry that place
// (source file name without extension, its fixed line number and the
// operation); the parse failure report and the note that further reports
// were left out carry none.
struct report {
    const char* source = nullptr;     // e.g. "qen_book_compare", or null
    int line = 0;                     // the fixed line number of the place
    const char* operation = nullptr;  // e.g. "match_subdefinition"
    std::string message;              // the lines that come with it, each ending in a line end
    bool message_first = false;       // the message is printed before the place line
    text_position where;              // in the text being read or parsed, when it concerns a place there

    bool has_site() const { return source != nullptr; }
};

// The bytes the default sink prints for a report: the line
// "[report in SOURCE] LINE OPERATION" and the message, in their order.
QEN_API std::string printed_form(const report& item);

// Receives the reports of the operations it is given to. Called on the
// thread that runs the operation, one report at a time; a sink given to
// operations on several threads at once must guard itself.
class QEN_API report_sink {
public:
    virtual ~report_sink() = default;
    virtual void receive(const report& item) = 0;
};

// Prints each report's printed_form to standard output through C stdio. One
// instance serves every thread (each report is one write).
QEN_API report_sink& standard_output_sink();

// Keeps every report it receives, in order.
class QEN_API report_list : public report_sink {
public:
    void receive(const report& item) override { reports.push_back(item); }
    std::vector<report> reports;
};

// Reports of one make or one parse print at most this many bytes in all, or
// report_bytes_per_text_byte times the text's size when that is more: a
// grammar of thousands of faulty lines, each report repeating the rest of
// the text, would otherwise print quadratic output. The first report beyond
// the bound is replaced by one note that further reports are left out.
inline constexpr std::size_t min_report_bytes = std::size_t{1} << 20;
inline constexpr std::size_t report_bytes_per_text_byte = 16;

}  // namespace qen
