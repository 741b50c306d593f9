// The route of reports: from the place that makes one to the sink of the
// operation that runs, within the bound on the bytes they print. The reports
// themselves are made by the functions of qen_report_kinds.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qen/report.h"
#include "qen/text.h"

namespace qen::detail {

// Where the reports of the running operation go: its sink, the text they
// point into and the bound on their printed bytes. make, parse and
// book_from_tree open one on the thread that runs them (they nest); a report
// made with none open prints to standard output, as the default sink does.
class report_route {
public:
    report_route(report_sink& sink, std::string_view text);
    ~report_route();
    report_route(const report_route&) = delete;
    report_route& operator=(const report_route&) = delete;

    // The place a report without a position of its own points at.
    void set_place(const char* at) { place_ = at; }
    std::size_t reports() const { return delivered_; }
    bool left_out() const { return left_out_; }

    void deliver(qen::report& item, const char* at);
    // The position of `at` in the route's text (of the place set last when
    // null), counted on from the last position asked when it is not before it.
    text_position position_of(const char* at);
    // The bytes one more report may print before the bound is passed.
    std::size_t room() const { return left_out_ ? 0 : bound_ - printed_; }
    // Stops delivering: the note that further reports are left out goes to
    // the sink in place of the report that did not fit (once).
    void leave_out();

private:
    report_sink& sink_;
    std::string_view text_;
    std::size_t bound_;
    std::size_t printed_ = 0;
    std::size_t delivered_ = 0;
    bool left_out_ = false;
    const char* place_ = nullptr;
    text_position last_;  // positions are found from the last one when they come in order
    report_route* outer_;
};

// Sends a report to the innermost route, pointing at `at` in its text, or
// to standard output when no route is open.
void send_report(qen::report item, const char* at = nullptr);
// The place in the route's text that later reports without a position of
// their own point at (the scanner sets it at each entry it reads).
void set_report_place(const char* at);
// The position of `at` in the innermost route's text (unknown with no route
// open, or outside its text): make records where each definition and
// element stood this way, counting from the last position asked when the
// positions come in order.
text_position report_position(const char* at);
// Whether the innermost route has stopped delivering reports: a report that
// would copy much of the text can be left unmade.
bool reports_left_out();
// The bytes the innermost route lets one more report print; unbounded with
// no route open.
std::size_t route_room();
// The report being made did not fit its room: the innermost route delivers
// the note that further reports are left out in its place.
void leave_reports_out();

// printf into a string, whole (no cut).
std::string format(const char* format, ...) QEN_PRINTF_FORMAT(1, 2);

}  // namespace qen::detail
