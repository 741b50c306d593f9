// Out of memory during a parse: every allocation of a small parse is made to
// fail in turn, and each time the parse must fail with the out-of-memory
// report and leave nothing allocated. The same counter also sums the bytes a
// parse asks for, to show that they grow with the text and not faster. A test
// binary of its own, because it replaces the global allocation functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "qen/book.h"

namespace {

// The allocation counter: while armed, the allocation numbered `fail_at`
// (from 0) throws; every allocation and release is counted meanwhile.
thread_local bool armed = false;
thread_local long countdown = 0;
thread_local long live_blocks = 0;
// While summing, every byte asked for is added up (nothing fails).
thread_local bool summing = false;
thread_local std::size_t bytes_asked = 0;

void* allocate(std::size_t size, std::size_t alignment) {
    if (summing) bytes_asked += size;
    if (armed && countdown-- == 0) throw std::bad_alloc();
    void* block = alignment > alignof(std::max_align_t)
                      ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                      : std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    if (armed) ++live_blocks;
    return block;
}

void release(void* block) noexcept {
    if (block == nullptr) return;
    if (armed) --live_blocks;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size, 0);
}
void* operator new[](std::size_t size) {
    return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}

namespace qen {
namespace {

// Counts what the parse allocates and gives back, its result and reports
// destroyed before the count is read; the report list's room is made before
// the counting starts.
struct counted_parse {
    long allocations_left = 0;
    bool failed_allocation = false;
};

counted_parse parse_failing_at(const book& grammar, const std::string& text, long fail_at) {
    counted_parse run;
    auto sink = std::make_unique<report_list>();
    sink->reports.reserve(64);
    parse_options options;
    options.sink = sink.get();
    live_blocks = 0;
    countdown = fail_at;
    armed = true;
    {
        const parse_result result = grammar.parse(text, options);
        run.failed_allocation = countdown < 0;
        sink->reports.clear();
    }
    sink.reset();
    armed = false;
    run.allocations_left = live_blocks + 2;  // the list and its room, made before and freed while counting
    return run;
}

TEST(allocation_failure, every_allocation_of_a_parse_may_fail_without_a_crash_or_a_leak) {
    book grammar;
    grammar.make(
        "doc = '{', ?members, '}'; members = member, *more; more = ',', member;"
        "member = key, ':', value; solid key = '\"', *CTYPE_alpha, '\"';"
        "value = CTYPE_digit | doc | missing;");
    const std::string text = "{\"a\": 1, \"b\": {\"c\": 2}, \"d\": x}";
    // A first parse makes the thread's node block, which then stays with it.
    parse_failing_at(grammar, text, -1);

    long fail_at = 0;
    for (;; ++fail_at) {
        const counted_parse run = parse_failing_at(grammar, text, fail_at);
        EXPECT_EQ(run.allocations_left, 0) << "allocation " << fail_at;
        if (!run.failed_allocation) break;
    }
    EXPECT_GT(fail_at, 5) << "the parse should allocate several times";
}

// A parse after a change to the book compiles the book again; an allocation
// failing anywhere in that (or in the parse) fails the parse and leaves the
// book as it was, so the next parse gives the whole tree.
TEST(allocation_failure, a_parse_that_cannot_compile_the_book_leaves_it_usable) {
    book grammar;
    grammar.make("doc = s; s = '(', *item, ')'; item = CTYPE_alpha | s;");
    const std::string text = "(ab(cd)e)";
    std::string expected;
    printer to_expected(0, nullptr, &expected);
    const std::unique_ptr<node> tree = grammar.parse(text);
    ASSERT_NE(tree, nullptr);
    tree->print_tree(to_expected);
    report_list sink;
    sink.reports.reserve(16);
    parse_options options;
    options.sink = &sink;

    long fail_at = 0;
    for (;; ++fail_at) {
        grammar.set_name("doc");  // a change: the next parse compiles the book again
        countdown = fail_at;
        armed = true;
        parse_result result = grammar.parse(text, options);
        armed = false;
        if (countdown >= 0) break;  // no allocation failed
        EXPECT_EQ(result.error.failure, parse_failure::out_of_memory) << "allocation " << fail_at;
        result = parse_result{};
        sink.reports.clear();

        const parse_result again = grammar.parse(text, options);
        ASSERT_TRUE(again.ok()) << "allocation " << fail_at;
        std::string printed;
        printer to_printed(0, nullptr, &printed);
        again.tree->print_tree(to_printed);
        EXPECT_EQ(printed, expected) << "allocation " << fail_at;
    }
    EXPECT_GT(fail_at, 5) << "compiling the book should allocate several times";
}

TEST(allocation_failure, the_failure_is_reported_as_data_and_to_the_sink) {
    book grammar;
    grammar.make("s = '(', *item, ')'; item = CTYPE_alpha | s;");
    report_list sink;
    sink.reports.reserve(16);
    parse_options options;
    options.sink = &sink;
    countdown = 3;
    armed = true;
    const parse_result result = grammar.parse("(ab(cd)e)", options);
    armed = false;
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error.failure, parse_failure::out_of_memory);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(printed_form(sink.reports[0]), "[report in qen_book] 173 parse\nmemory ran out; the parse gives up.\n");
}

// The bytes one parse of the text asks for, reports kept in a list included.
std::size_t bytes_of_parse(const book& grammar, const std::string& text) {
    report_list sink;
    parse_options options;
    options.sink = &sink;
    bytes_asked = 0;
    summing = true;
    const parse_result result = grammar.parse(text, options);
    summing = false;
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(sink.reports.empty());
    EXPECT_EQ(sink.reports.back().message.rfind("further reports are left out", 0), 0u);
    return bytes_asked;
}

// A missing name tried at every byte reports the rest of the text each time.
// Once the report bound is reached those reports are dropped, and they must
// then not be made at all: made and dropped, each copy of the rest would
// make the parse quadratic in the text.
TEST(allocation_failure, a_report_dropped_at_the_bound_is_never_made) {
    book grammar;
    grammar.make("m = missing | 'a';");
    report_list warm_up;
    parse_options options;
    options.sink = &warm_up;
    grammar.parse("a", options);  // the program is compiled before the counting
    const std::size_t short_text = bytes_of_parse(grammar, std::string(20000, 'a'));
    const std::size_t long_text = bytes_of_parse(grammar, std::string(80000, 'a'));
    EXPECT_LE(long_text, 5 * short_text) << "20,000 bytes: " << short_text << ", 80,000 bytes: " << long_text;
}

}  // namespace
}  // namespace qen
