// Rendering diagnostics: the position comes from the library's own
// line and column count, so the numbers agree with its parse errors.
#include "diagnostic.h"

#include <algorithm>

#include "qen/report.h"
#include "source_excerpt.h"

namespace qen_command {

const char* severity_name(severity level) {
    switch (level) {
        case severity::error:
            return "error";
        case severity::warning:
            return "warning";
        case severity::note:
            return "note";
    }
    return "error";
}

std::string render(std::string_view file, std::string_view text, const diagnostic& item) {
    std::string out(file);
    if (item.offset != diagnostic::no_place) {
        const qen::text_position where = qen::position_in(text, item.offset);
        out += ":" + std::to_string(where.line) + ":" + std::to_string(where.column);
    }
    out += std::string(": ") + severity_name(item.level) + ": " + item.message + "\n";
    if (item.offset != diagnostic::no_place) out += source_excerpt(text, item.offset);
    return out;
}

std::string render_all(std::string_view file, std::string_view text, const std::vector<diagnostic>& items) {
    std::string out;
    for (const diagnostic& item : items) out += render(file, text, item);
    return out;
}

namespace {

severity level_of(qen::severity level) {
    switch (level) {
        case qen::severity::warning:
            return severity::warning;
        case qen::severity::note:
            return severity::note;
        default:
            return severity::error;
    }
}

void append(std::vector<diagnostic>& out, const qen::diagnostic& item) {
    out.push_back({level_of(item.level), item.offset, item.message});
    for (const qen::diagnostic& note : item.notes) append(out, note);
}

}  // namespace

std::vector<diagnostic> flattened(const std::vector<qen::diagnostic>& findings) {
    std::vector<diagnostic> out;
    for (const qen::diagnostic& item : findings) append(out, item);
    return out;
}

bool has_error(const std::vector<diagnostic>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const diagnostic& item) { return item.level == severity::error; });
}

}  // namespace qen_command
