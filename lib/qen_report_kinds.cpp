// Each kind of report: its fixed place and message form, and the function
// that makes it from its details. The printed form of every report is made
// here, so it stays byte for byte what it has always been.
#include "qen_report_kinds.h"

#include <array>
#include <utility>

#include "qen_report.h"

namespace qen::detail {

namespace {

using kind = report_kind;

// One row per kind, in the order of the enumeration (checked below). The
// line numbers are fixed: users find them in the guide to the definition
// format, so they never follow the code.
constexpr std::array<report_form, report_kind_count> forms{{
    {kind::definition_without_name, "qen_definition", 75, "reset", false, ""},
    {kind::string_too_long, "qen_definition", 112, "set_string", false, ""},
    {kind::identifier_too_long, "qen_definition", 112, "set_identifier", false, ""},
    {kind::separator_unusable, "qen_definition", 158, "set_separator", false, "%c  使えないセパレーターです\n"},
    {kind::separator_mixed, "qen_definition", 171, "set_separator", false,
     "%c = %c  違うセパレーターが混在しています\n"},
    {kind::character_unclosed, "qen_definition_scan", 47, "scan_character", true, "**%2d\n**%s\n"},
    {kind::string_unterminated, "qen_definition_scan", 83, "scan_string", false, ""},
    {kind::entry_without_element, "qen_definition_scan", 168, "scan", false, "**%c**\n"},
    {kind::text_ended_in_entry, "qen_definition_scan", 182, "scan", false, ""},
    {kind::reading_stuck, "qen_book", 62, "make", false, "**loop**%s\n"},
    {kind::element_damaged, "qen_definition", 86, "clear", false, "element of unknown kind %d cleared.\n"},
    {kind::version2_character_fault, "qen_definition_read2", 40, "read_character", false, "line %zu, column %zu: %s\n"},
    {kind::version2_syntax_fault, "qen_definition_read2", 60, "read_definition", false, "line %zu, column %zu: %s\n"},
    {kind::separator_without_character, "qen_book_read", 190, "read_entry", false, ""},
    {kind::string_element_empty, "qen_book_read", 246, "read_string_element", false, ""},
    {kind::unit_beyond_bmp, "qen_unicode", 87, "to_u16string", false, ""},
    {kind::null_element, "qen_book_compare", 125, "compare1", false, ""},
    {kind::unknown_element_kind, "qen_book_compare", 192, "compare1", false, ""},
    {kind::name_not_found, "qen_book_compare", 185, "compare1", false, "definition [%s] is not found.\n%s.\n"},
    {kind::left_recursion, "qen_book_compare", 214, "match_subdefinition", false,
     "definition [%s] is entered again before it consumed any text.\n"},
    {kind::nesting_too_deep, "qen_book_compare", 221, "match_subdefinition", false,
     "definition [%s] nests deeper than %d levels.\n"},
    {kind::work_budget_spent, "qen_book_compare", 228, "match_element", false,
     "the matcher's work exceeds the limit of %llu steps for this text; the parse gives up.\n"},
    {kind::node_budget_spent, "qen_book_compare", 235, "add_leaf", false,
     "the parse holds more than %lld nodes for this text; the parse gives up.\n"},
    {kind::mismatch, nullptr, 0, nullptr, false, nullptr},
    {kind::parse_loop, "qen_book", 159, "parse", false, nullptr},
    {kind::text_too_large, "qen_book", 166, "parse", false, "the text is longer than %zu bytes; the parse gives up.\n"},
    {kind::out_of_memory, "qen_book", 173, "parse", false, "memory ran out; the parse gives up.\n"},
    {kind::not_single, "qen_book", 180, "parse", false, "%s\n"},
    {kind::reports_left_out, nullptr, 0, nullptr, false,
     "further reports are left out: they would print more than %zu bytes.\n"},
}};

// Lets form_of index the table by the kind's value directly; it runs at compile time.
constexpr bool rows_in_order() {
    for (std::size_t index = 0; index < forms.size(); ++index) {
        if (static_cast<std::size_t>(forms[index].kind) != index) return false;
    }
    return true;
}
// A row left out of the initializer is value-initialized with kind 0, so at any index above 0 it
// fails this check; too many rows already fail to compile.
static_assert(rows_in_order(), "one row per report kind, in the order of qen::report_kind");

// A report of `what` whose message is its fixed form as it stands.
void send_plain(kind what, const char* at = nullptr) {
    // The fixed form is copied as text and not passed through format, so only kinds whose form
    // holds no conversion are sent this way; most of them have an empty message and print just the
    // place line.
    qen::report item = report_of(what);
    item.message = form_of(what).message;
    // The route finds the position of `at` only when it delivers the report, which spares the work
    // for a report that is dropped.
    send_report(std::move(item), at);
}

}  // namespace

// `what` must be one of the enumerators; the index is taken without a check.
const report_form& form_of(report_kind what) {
    return forms[static_cast<std::size_t>(what)];
}

// Only the place fields and message_first come from the form; the message, byte, limit, count and
// name keep the defaults of qen::report.
qen::report report_of(report_kind what) {
    const report_form& form = form_of(what);
    qen::report item;
    item.kind = what;
    item.source = form.source;
    item.line = form.line;
    item.operation = form.operation;
    item.message_first = form.message_first;
    return item;
}

void report_definition_without_name(const char* at) {
    send_plain(kind::definition_without_name, at);
}

// No `at` is passed, so the report points at the place set last by set_report_place; the message
// stays empty.
void report_text_too_long(bool is_string, std::size_t limit) {
    qen::report item = report_of(is_string ? kind::string_too_long : kind::identifier_too_long);
    item.limit = limit;
    send_report(std::move(item));
}

void report_separator_unusable(int byte) {
    qen::report item = report_of(kind::separator_unusable);
    // The byte field is stored as unsigned, so a negative char value such as -29 becomes 227,
    // while %c is given the original int.
    item.byte = static_cast<unsigned char>(byte);
    item.message = format(form_of(kind::separator_unusable).message, byte);
    send_report(std::move(item));
}

void report_separator_mixed(int first, int found) {
    qen::report item = report_of(kind::separator_mixed);
    item.first_separator = static_cast<unsigned char>(first);
    item.byte = static_cast<unsigned char>(found);
    // The arguments follow the form's "%c = %c": the first separator, then the one found.
    item.message = format(form_of(kind::separator_mixed).message, first, found);
    send_report(std::move(item));
}

void report_character_unclosed(const char* at) {
    // The message copies everything after `at` through %s, so a report that the route would drop
    // is not formatted at all.
    if (reports_left_out()) return;  // a copy of the text is not made to be dropped
    qen::report item = report_of(kind::character_unclosed);
    item.byte = static_cast<unsigned char>(*at);
    // %2d prints the byte signed: 'a' prints as "97", while a lead byte 0xE3 prints as "-29".
    item.message = format(form_of(kind::character_unclosed).message, static_cast<signed char>(*at), at);
    send_report(std::move(item), at);
}

void report_version2_fault(bool character, const std::string& what, const char* at) {
    const kind which = character ? kind::version2_character_fault : kind::version2_syntax_fault;
    qen::report item = report_of(which);
    item.name = what;
    // The position is found before sending because the message itself holds the line and column;
    // with no route open it stays unknown.
    const text_position where = report_position(at);
    item.message = format(form_of(which).message, where.line, where.column, what.c_str());
    send_report(std::move(item), at);
}

void report_string_unterminated(const char* at) {
    send_plain(kind::string_unterminated, at);
}

void report_entry_without_element(const char* at) {
    qen::report item = report_of(kind::entry_without_element);
    item.byte = static_cast<unsigned char>(*at);
    // The char is promoted to int for %c; the byte field gets the unsigned value.
    item.message = format(form_of(kind::entry_without_element).message, *at);
    send_report(std::move(item), at);
}

void report_text_ended_in_entry(const char* at) {
    send_plain(kind::text_ended_in_entry, at);
}

void report_reading_stuck(const char* at) {
    qen::report item = report_of(kind::reading_stuck);
    item.byte = static_cast<unsigned char>(*at);
    // The message prints the rest of the text from `at`, and it is formatted even when the route
    // has stopped delivering.
    item.message = format(form_of(kind::reading_stuck).message, at);
    send_report(std::move(item), at);
}

void report_element_damaged(int element_kind) {
    qen::report item = report_of(kind::element_damaged);
    // The kind is kept in limit for describe; a negative kind wraps to a large unsigned value.
    item.limit = static_cast<std::uint64_t>(element_kind);
    item.message = format(form_of(kind::element_damaged).message, element_kind);
    send_report(std::move(item));
}

void report_separator_without_character() {
    send_plain(kind::separator_without_character);
}

void report_string_element_empty() {
    send_plain(kind::string_element_empty);
}

void report_unit_beyond_bmp() {
    send_plain(kind::unit_beyond_bmp);
}

void report_null_element(const char* at) {
    send_plain(kind::null_element, at);
}

void report_unknown_element_kind(const char* at) {
    send_plain(kind::unknown_element_kind, at);
}

void report_name_not_found(const std::string& name, const char* at) {
    // As for an unclosed character, the rest of the text would be copied only to be dropped.
    if (reports_left_out()) return;  // a copy of the text is not made to be dropped
    qen::report item = report_of(kind::name_not_found);
    item.name = name;
    // The first %s takes the name, the second everything in the text from `at` onward.
    item.message = format(form_of(kind::name_not_found).message, name.c_str(), at);
    send_report(std::move(item), at);
}

void report_left_recursion(const std::string& name, const char* at) {
    qen::report item = report_of(kind::left_recursion);
    item.name = name;
    item.message = format(form_of(kind::left_recursion).message, name.c_str());
    send_report(std::move(item), at);
}

void report_nesting_too_deep(const std::string& name, int limit, const char* at) {
    qen::report item = report_of(kind::nesting_too_deep);
    item.name = name;
    item.limit = static_cast<std::uint64_t>(limit);
    item.message = format(form_of(kind::nesting_too_deep).message, name.c_str(), limit);
    send_report(std::move(item), at);
}

void report_work_budget_spent(std::uint64_t budget, const char* at) {
    qen::report item = report_of(kind::work_budget_spent);
    item.limit = budget;
    // The cast makes the argument match %llu whichever type std::uint64_t is on the platform.
    item.message = format(form_of(kind::work_budget_spent).message, static_cast<unsigned long long>(budget));
    send_report(std::move(item), at);
}

void report_node_budget_spent(std::int64_t budget, const char* at) {
    qen::report item = report_of(kind::node_budget_spent);
    item.limit = static_cast<std::uint64_t>(budget);
    // The cast makes the argument match %lld whichever type std::int64_t is on the platform.
    item.message = format(form_of(kind::node_budget_spent).message, static_cast<long long>(budget));
    send_report(std::move(item), at);
}

// The kind's form has no message, so the caller's text is used whole; the number of pieces goes to
// count for describe.
void report_mismatch(std::string message, std::size_t pieces, const char* at) {
    qen::report item = report_of(kind::mismatch);
    item.count = pieces;
    item.message = std::move(message);
    send_report(std::move(item), at);
}

// The message comes from the caller, since the kind's form has no message of its own.
void report_parse_loop(std::string message, const char* at) {
    qen::report item = report_of(kind::parse_loop);
    item.message = std::move(message);
    send_report(std::move(item), at);
}

void report_text_too_large(std::size_t limit) {
    qen::report item = report_of(kind::text_too_large);
    item.limit = limit;
    // The limit is a std::size_t, matching %zu in the form.
    item.message = format(form_of(kind::text_too_large).message, limit);
    send_report(std::move(item));
}

void report_out_of_memory() {
    send_plain(kind::out_of_memory);
}

void report_not_single(const std::string& failure, bool second_piece, const char* at) {
    qen::report item = report_of(kind::not_single);
    // The count only selects the sentence in describe: 2 means a second piece and 0 means none.
    item.count = second_piece ? 2 : 0;
    // The form adds only a line end after the caller's text.
    item.message = format(form_of(kind::not_single).message, failure.c_str());
    send_report(std::move(item), at);
}

// The note is returned, not sent: leave_out hands it straight to the sink, so it is not counted
// against the bound and its position is not set.
qen::report left_out_note(std::size_t bound) {
    qen::report item = report_of(kind::reports_left_out);
    item.limit = bound;
    item.message = format(form_of(kind::reports_left_out).message, bound);
    return item;
}

// The caller must fit its own message within the returned room, because the place line
// printed_form adds counts against the route's bound too.
std::size_t report_room(report_kind what) {
    const std::size_t room = route_room();
    const report_form& form = form_of(what);
    // A kind without a source prints no place line, so the message gets the route's whole room.
    if (form.source == nullptr) return room;
    // Built exactly as printed_form builds it: for qen_book, 159 and parse the line "[report in
    // qen_book] 159 parse\n" is 31 bytes, so a room of 1000 leaves 969.
    const std::size_t place_line = format("[report in %s] %d %s\n", form.source, form.line, form.operation).size();
    // A room no larger than the place line leaves 0 for the message, and the subtraction cannot
    // wrap; with no route open the room stays close to the largest std::size_t.
    return room > place_line ? room - place_line : 0;
}

}  // namespace qen::detail
