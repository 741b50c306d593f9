// Rendering diagnostics: the position comes from the library's own
// line and column count, so the numbers agree with its parse errors.
#include "diagnostic.h"

#include <algorithm>
#include <utility>

#include "qen/report.h"
#include "source_excerpt.h"

namespace qen_command {

// Line and column are left unset; render finds them from the offset.
diagnostic diagnostic_at(severity level, std::size_t offset, std::string message) {
    diagnostic item;
    item.level = level;
    item.offset = offset;
    item.message = std::move(message);
    return item;
}

std::string render(std::string_view file, std::string_view text, const diagnostic& item) {
    std::string out(file);
    // Without a place there is neither a position nor an excerpt, only the file name, the level
    // and the message.
    if (item.offset != diagnostic::no_place) {
        // The position is counted by the library from the same text, so it matches its parse
        // errors.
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

// Each diagnostic is copied without its notes, then its notes follow depth first, so nested notes
// come right after their parent and each is rendered only once.
void append(std::vector<diagnostic>& out, const qen::diagnostic& item) {
    diagnostic flat = item;
    flat.notes.clear();
    out.push_back(std::move(flat));
    for (const qen::diagnostic& note : item.notes) append(out, note);
}

}  // namespace

std::vector<diagnostic> flattened(const std::vector<qen::diagnostic>& findings) {
    std::vector<diagnostic> out;
    for (const qen::diagnostic& item : findings) append(out, item);
    return out;
}

// An empty list has no error.
bool has_error(const std::vector<diagnostic>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const diagnostic& item) { return item.level == severity::error; });
}

}  // namespace qen_command
