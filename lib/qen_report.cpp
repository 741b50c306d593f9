// The one way reports leave the library: each becomes a report value and
// goes to the sink of the innermost open route on this thread, within the
// route's bound on printed bytes, or straight to standard output.
#include "qen_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "qen_report_kinds.h"

namespace qen {

namespace {

bool is_continuation_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Steps a known position forward to `offset`, counting lines and characters.
text_position advance_position(std::string_view text, text_position from, std::size_t offset) {
    for (std::size_t at = from.offset; at < offset; ++at) {
        if (text[at] == '\n') {
            ++from.line;
            from.column = 1;
        } else if (!is_continuation_byte(text[at])) {
            ++from.column;
        }
    }
    from.offset = offset;
    return from;
}

class standard_output : public report_sink {
public:
    void receive(const report& item) override {
        const std::string bytes = printed_form(item);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }
};

}  // namespace

text_position position_in(std::string_view text, std::size_t offset) {
    return advance_position(text, text_position{0, 1, 1}, std::min(offset, text.size()));
}

std::string printed_form(const report& item) {
    std::string bytes;
    if (item.message_first) bytes = item.message;
    if (item.has_site()) bytes += detail::format("[report in %s] %d %s\n", item.source, item.line, item.operation);
    if (!item.message_first) bytes += item.message;
    return bytes;
}

report_sink& standard_output_sink() {
    static standard_output sink;
    return sink;
}

namespace detail {

namespace {

thread_local report_route* innermost_route = nullptr;

}  // namespace

report_route::report_route(report_sink& sink, std::string_view text)
    : sink_(sink),
      text_(text),
      bound_(std::max(min_report_bytes, report_bytes_per_text_byte * text.size())),
      last_{0, 1, 1},
      outer_(innermost_route) {
    innermost_route = this;
}

report_route::~report_route() {
    innermost_route = outer_;
}

text_position report_route::position_of(const char* at) {
    if (at == nullptr) at = place_;
    if (at == nullptr || at < text_.data() || at > text_.data() + text_.size()) return {};
    const auto offset = static_cast<std::size_t>(at - text_.data());
    last_ = advance_position(text_, offset >= last_.offset ? last_ : text_position{0, 1, 1}, offset);
    return last_;
}

// Within the bound a report goes through whole; the first one beyond it is
// replaced by a note, and every later one is dropped.
void report_route::deliver(qen::report& item, const char* at) {
    if (left_out_) return;
    const std::size_t size = printed_form(item).size();
    if (size > bound_ - printed_) return leave_out();
    printed_ += size;
    ++delivered_;
    item.where = position_of(at);
    sink_.receive(item);
}

void report_route::leave_out() {
    if (left_out_) return;
    left_out_ = true;
    sink_.receive(left_out_note(bound_));
}

void send_report(qen::report item, const char* at) {
    if (innermost_route != nullptr) return innermost_route->deliver(item, at);
    standard_output_sink().receive(item);
}

void set_report_place(const char* at) {
    if (innermost_route != nullptr) innermost_route->set_place(at);
}

text_position report_position(const char* at) {
    return innermost_route != nullptr && at != nullptr ? innermost_route->position_of(at) : text_position{};
}

bool reports_left_out() {
    return innermost_route != nullptr && innermost_route->left_out();
}

std::size_t route_room() {
    return innermost_route != nullptr ? innermost_route->room() : static_cast<std::size_t>(-1);
}

void leave_reports_out() {
    if (innermost_route != nullptr) innermost_route->leave_out();
}

std::string format(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

}  // namespace detail

}  // namespace qen
