// Benchmarks of the qen parser on generated JSON and on the definition text
// format, beside the parse on the reference operations (the matcher as it was
// before the matching machine) and two peer parsers on the same inputs. After
// the warm runs each parser parses the large input once more in a fresh
// process of its own, for the first-parse speed and the peak memory, and a
// summary prints the ratios against their targets.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "qen/book.h"
#include "qen/text.h"
#include "qen/tree.h"
#include "qen_reference_parse.h"
#ifdef QEN_BENCH_HAVE_PEER
#include "peer_pegtl.h"
#endif
#ifdef QEN_BENCH_HAVE_DOM_PEER
#include "peer_dom.h"
#endif

namespace {

using qen_bench::bench_inputs;

// ---------------------------------------------------------------- the books

const qen::book& json_book() {
    // Made once, on the first call, from the shipped JSON grammar; every later call returns the
    // same book, so the benchmarks and the fresh child process share it.
    static const std::unique_ptr<qen::book> made = [] {
        auto grammar = std::make_unique<qen::book>();
        grammar->make(bench_inputs().json_grammar);
        return grammar;
    }();
    return *made;
}

// As json_book, for the definition format, whose grammar text is then also parsed by the book made
// from it.
const qen::book& qenfmt_book() {
    static const std::unique_ptr<qen::book> made = [] {
        auto grammar = std::make_unique<qen::book>();
        grammar->make(bench_inputs().qenfmt_grammar);
        return grammar;
    }();
    return *made;
}

// Nodes of the tree, counted without recursion (a walk through the node API).
std::size_t count_nodes(const qen::node& root) {
    // The order of the walk does not matter for a count, so children are pushed and popped from
    // the back without regard to preorder.
    std::size_t count = 0;
    std::vector<const qen::node*> pending{&root};
    while (!pending.empty()) {
        const qen::node* current = pending.back();
        pending.pop_back();
        ++count;
        for (const qen::node& child : current->children()) pending.push_back(&child);
    }
    return count;
}

// --------------------------------------------------------------- warm runs

void set_rate(benchmark::State& state, std::size_t bytes) {
    // Bytes per iteration times iterations, so the reported rate is input bytes per second; e.g.
    // 20 iterations over a 15 MB text count 300 MB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// Parse with the tree built and destroyed in each iteration. One parse
// before the timed ones compiles the book's program and brings the memory
// the trees take into the process, so that the figures are the steady rate
// (the fresh-process figures below give the first parse).
void qen_parse(benchmark::State& state, const qen::book& grammar, const std::string& text) {
    // The warm-up parse also turns a text that does not parse into a skipped benchmark before
    // anything is timed; its tree is destroyed at once.
    if (grammar.parse(text) == nullptr) return state.SkipWithError("the text did not parse");
    for (auto _ : state) {
        std::unique_ptr<qen::node> tree = grammar.parse(text);
        if (tree == nullptr) return state.SkipWithError("the text did not parse");
        benchmark::DoNotOptimize(tree.get());
    }
    set_rate(state, text.size());
    // A further parse after the timed loop, so the count of nodes stays out of the timing; its
    // tree lives only to the end of this statement.
    state.counters["nodes"] = static_cast<double>(count_nodes(*grammar.parse(text)));
}

// The same parse on the reference operations: the recursive matcher with its
// per-parse identifier table and a node of 40 bytes per element.
void reference_parse(benchmark::State& state, const qen::book& grammar, const std::string& text) {
    // Default options for the warm-up and every timed parse alike.
    const qen::parse_options options;
    if (qen::detail::reference_parse(grammar, text, options).tree == nullptr)
        return state.SkipWithError("the text did not parse");
    for (auto _ : state) {
        qen::parse_result result = qen::detail::reference_parse(grammar, text, options);
        if (result.tree == nullptr) return state.SkipWithError("the text did not parse");
        benchmark::DoNotOptimize(result.tree.get());
    }
    // No nodes counter here: the reference result's tree is not walked.
    set_rate(state, text.size());
}

// Every node's name and span through node_ref, in a cursor walk in preorder.
std::size_t walk_tree(const qen::tree& parsed, bool with_positions) {
    // The sum has no meaning of its own; it only makes the reads of name and span results that
    // DoNotOptimize keeps.
    std::size_t sum = 0;
    qen::tree_cursor cursor(parsed.root());
    // A do-while, since the cursor starts on the root: the root is visited before the first move,
    // and a one-node tree is still visited once.
    do {
        const qen::node_ref& at = cursor.node();
        sum += at.name().size() + at.begin() + at.end();
        // Turns each node's begin offset into a position, so the with_positions walk adds the cost
        // of that lookup to the plain walk.
        if (with_positions) sum += parsed.position(at.begin()).line;
    } while (cursor.to_next());
    return sum;
}

// The parse and a full walk of its tree (the name and span of every node);
// with a shape, the parse writes that shape.
void qen_parse_and_walk(benchmark::State& state, const qen::book& grammar, const std::string& text,
                        qen::tree_shape shape) {
    qen::parse_options options;
    options.shape = shape;
    std::size_t nodes = 0;
    // Unlike qen_parse there is no warm-up parse, so the first iteration also pays for compiling
    // the book's program if no earlier benchmark did.
    for (auto _ : state) {
        const qen::parse_result result = grammar.parse(text, options);
        if (!result.ok()) return state.SkipWithError("the text did not parse");
        benchmark::DoNotOptimize(walk_tree(result.value, false));
        // Kept from the last iteration, for the counter after the loop.
        nodes = result.value.node_count();
    }
    set_rate(state, text.size());
    state.counters["nodes"] = static_cast<double>(nodes);
}

// The walk alone, with or without the position of every node.
void qen_walk(benchmark::State& state, const qen::book& grammar, const std::string& text, bool with_positions) {
    // Parsed once, untimed; only the walks are timed, but the rate is still given in bytes of the
    // parsed text.
    const qen::parse_result result = grammar.parse(text, qen::parse_options{});
    if (!result.ok()) return state.SkipWithError("the text did not parse");
    for (auto _ : state) benchmark::DoNotOptimize(walk_tree(result.value, with_positions));
    set_rate(state, text.size());
}

// Each iteration builds a book from the grammar text and destroys it at the end of the iteration;
// the rate counts grammar text bytes.
void qen_make(benchmark::State& state, const std::string& grammar_text) {
    for (auto _ : state) {
        qen::book grammar;
        grammar.make(grammar_text);
        benchmark::DoNotOptimize(&grammar);
    }
    set_rate(state, grammar_text.size());
}

// The tree print to a stream that discards it; the rate counts input bytes.
void qen_print_tree(benchmark::State& state, const qen::book& grammar, const std::string& text) {
    // One tree, printed again in each iteration; the parse is not timed.
    std::unique_ptr<qen::node> tree = grammar.parse(text);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (tree == nullptr || sink == nullptr) return state.SkipWithError("no tree or no /dev/null");
    // The output goes to /dev/null, so the time is the formatting and the writes, not any storage.
    for (auto _ : state) tree->print_tree(sink);
    std::fclose(sink);
    set_rate(state, text.size());
}

#if defined(QEN_BENCH_HAVE_PEER) || defined(QEN_BENCH_HAVE_DOM_PEER)
// Takes either peer's parse through a function pointer, as both peers share the signature
// bool(const std::string&, std::size_t*).
void peer_parse(benchmark::State& state, bool (*parse)(const std::string&, std::size_t*), const std::string& text) {
    if (!parse(text, nullptr)) return state.SkipWithError("the text did not parse");  // warms up, as for qen
    for (auto _ : state) {
        if (!parse(text, nullptr)) return state.SkipWithError("the text did not parse");
    }
    set_rate(state, text.size());
    // The count comes from one more parse after the timing, the only call that asks for it.
    std::size_t nodes = 0;
    parse(text, &nodes);
    state.counters["nodes"] = static_cast<double>(nodes);
}
#endif

// Registers a benchmark whose function takes its inputs by reference; the
// arguments of RegisterBenchmark itself would be copied.
template <typename Function>
benchmark::internal::Benchmark* add(const char* name, Function function) {
    // Milliseconds by default; the make benchmarks override this with microseconds.
    return benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
}

void register_benchmarks() {
    // These refer to inputs and books made once and kept for the process, which the lambdas below
    // use when the benchmarks run later.
    const qen_bench::inputs& in = bench_inputs();
    const qen::book& json = json_book();
    const qen::book& qenfmt = qenfmt_book();
    // print_warm_summary finds rates by these names, e.g. "parse/qen/large", so renaming a
    // benchmark removes it from the summary's ratios.
    add("parse/qen/documents", [&](benchmark::State& s) { qen_parse(s, json, in.documents); });
    add("parse/qen/large", [&](benchmark::State& s) { qen_parse(s, json, in.large); });
    add("parse/qen/qenfmt", [&](benchmark::State& s) { qen_parse(s, qenfmt, in.qenfmt_grammar); });
    add("parse/reference/documents", [&](benchmark::State& s) { reference_parse(s, json, in.documents); });
    add("parse/reference/large", [&](benchmark::State& s) { reference_parse(s, json, in.large); });
    add("parse/reference/qenfmt", [&](benchmark::State& s) { reference_parse(s, qenfmt, in.qenfmt_grammar); });
#ifdef QEN_BENCH_HAVE_PEER
    using qen_bench::peer::parse_every_rule;
    using qen_bench::peer::parse_values_only;
    // Some 6 s an iteration on the large input: once is enough for its ratio.
    add("parse/peer_every_rule/documents", [&](benchmark::State& s) {
        peer_parse(s, parse_every_rule, in.documents);
    })->Repetitions(1);
    add("parse/peer_every_rule/large", [&](benchmark::State& s) {
        peer_parse(s, parse_every_rule, in.large);
    })->Repetitions(1);
    add("parse/peer_values/documents", [&](benchmark::State& s) { peer_parse(s, parse_values_only, in.documents); });
    add("parse/peer_values/large", [&](benchmark::State& s) { peer_parse(s, parse_values_only, in.large); });
#endif
#ifdef QEN_BENCH_HAVE_DOM_PEER
    using qen_bench::dom_peer::parse_documents;
    add("parse/peer_dom/documents", [&](benchmark::State& s) { peer_parse(s, parse_documents, in.documents); });
    add("parse/peer_dom/large", [&](benchmark::State& s) { peer_parse(s, parse_documents, in.large); });
#endif
    // Making a book takes far less than parsing the inputs, so these report in microseconds.
    add("make/json", [&](benchmark::State& s) { qen_make(s, in.json_grammar); })->Unit(benchmark::kMicrosecond);
    add("make/qenfmt", [&](benchmark::State& s) { qen_make(s, in.qenfmt_grammar); })->Unit(benchmark::kMicrosecond);
    add("print_tree/documents", [&](benchmark::State& s) { qen_print_tree(s, json, in.documents); });
    add("print_tree/large", [&](benchmark::State& s) { qen_print_tree(s, json, in.large); });
    // The same parse and walk with the full tree shape and with the tokens shape, so the two node
    // counts and rates can be compared.
    add("parse_and_walk/qen/large",
        [&](benchmark::State& s) { qen_parse_and_walk(s, json, in.large, qen::tree_shape::full); });
    add("parse_and_walk/qen_tokens/large",
        [&](benchmark::State& s) { qen_parse_and_walk(s, json, in.large, qen::tree_shape::tokens); });
    add("walk/qen/large", [&](benchmark::State& s) { qen_walk(s, json, in.large, false); });
    add("walk_positions/qen/large", [&](benchmark::State& s) { qen_walk(s, json, in.large, true); });
}

// Keeps the best byte rate of each benchmark's runs (repetitions run
// interleaved, so the best of several sees the machine at its quietest) and
// its node count, for the summary.
class recording_reporter : public benchmark::ConsoleReporter {
public:
    // Every run is also printed by the console reporter; only successful single runs are recorded,
    // since aggregate rows would repeat or mix the figures.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
            // Keyed by function name, so all repetitions of one benchmark fold into one entry.
            const std::string name = run.run_name.function_name;
            // A missing name starts at zero, so the first rate enters as is and later ones replace
            // it only when higher.
            if (auto rate = run.counters.find("bytes_per_second"); rate != run.counters.end())
                rates[name] = std::max(rates[name], rate->second.value);
            // Each run overwrites the count; the last run's count is kept.
            if (auto nodes = run.counters.find("nodes"); nodes != run.counters.end()) node_counts[name] = nodes->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
    std::map<std::string, double> node_counts;
};

// ------------------------------------------------- a first parse, alone in a process

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The second field of /proc/self/statm is the resident page count; times the page size it gives
// bytes, e.g. 1000 pages of 4096 bytes give 4096000. Zero when the file cannot be read.
long resident_bytes() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

// ru_maxrss is in kilobytes on Linux, hence times 1024; it is the peak of the whole process, input
// generation included.
long peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

struct fresh_result {
    double parse_seconds = 0;  // parse, tree built and destroyed
    double print_seconds = 0;  // the tree print to /dev/null (qen only)
    long resident_before = 0;  // after the input was made, before the parse
    long peak_resident = 0;    // of the whole process
};

// The child's side: makes the large input, parses it once, prints one line.
int run_fresh(const std::string& parser) {
    // The input is made here, before any resident figure is taken, and the book below too, so
    // resident_before includes both.
    const std::string& text = bench_inputs().large;
    fresh_result result;
    if (parser == "qen") {
        const qen::book& grammar = json_book();
        // Taken after json_book, so the book's making counts in the resident figure before the
        // parse and not in the parse time.
        result.resident_before = resident_bytes();
        auto start = clock_type::now();
        std::unique_ptr<qen::node> tree = grammar.parse(text);
        result.parse_seconds = seconds_since(start);
        if (tree == nullptr) return 1;
        std::FILE* sink = std::fopen("/dev/null", "wb");
        start = clock_type::now();
        tree->print_tree(sink);
        std::fclose(sink);
        result.print_seconds = seconds_since(start);
        start = clock_type::now();
        // The tree's destruction is added to the parse time, as the warm benchmark builds and
        // destroys a tree in each iteration; the print time is kept apart.
        tree.reset();
        result.parse_seconds += seconds_since(start);
#ifdef QEN_BENCH_HAVE_PEER
    } else if (parser == "peer_every_rule" || parser == "peer_values") {
        // Both branches of the condition are plain functions, so parse is a function pointer.
        auto parse = parser == "peer_values" ? qen_bench::peer::parse_values_only : qen_bench::peer::parse_every_rule;
        result.resident_before = resident_bytes();
        auto start = clock_type::now();
        if (!parse(text, nullptr)) return 1;
        result.parse_seconds = seconds_since(start);
#endif
#ifdef QEN_BENCH_HAVE_DOM_PEER
    } else if (parser == "peer_dom") {
        result.resident_before = resident_bytes();
        auto start = clock_type::now();
        if (!qen_bench::dom_peer::parse_documents(text, nullptr)) return 1;
        result.parse_seconds = seconds_since(start);
#endif
    } else {
        // An unknown parser name, or one whose peer was not built, exits with 2, which run_child
        // reports as a failure.
        return 2;
    }
    result.peak_resident = peak_resident_bytes();
    // The one line run_child reads back; the four fields must stay in this order and format.
    std::printf("fresh %.6f %.6f %ld %ld\n", result.parse_seconds, result.print_seconds, result.resident_before,
                result.peak_resident);
    return 0;
}

std::string own_path() {
    char path[4096];
    // readlink writes no terminating NUL, so the string is made from the returned length; an empty
    // path comes back on failure.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return std::string(path, static_cast<std::size_t>(length));
}

bool run_child(const std::string& command, fresh_result& result) {
    // The command runs through the shell, and its standard output is read from the pipe.
    std::FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return false;
    int fields = std::fscanf(child, "fresh %lf %lf %ld %ld", &result.parse_seconds, &result.print_seconds,
                             &result.resident_before, &result.peak_resident);
    // Fails when the child exits nonzero or fewer than four fields were read.
    return pclose(child) == 0 && fields == 4;
}

// The median of several fresh processes, by parse time.
bool measure_fresh(const std::string& parser, int runs, fresh_result& median) {
    // The path is put in single quotes for the shell, so a path with spaces still runs, e.g. '/a
    // b/qen_bench' --fresh=qen.
    std::string command = "'";
    command.append(own_path()).append("' --fresh=").append(parser);
    std::vector<fresh_result> results;
    for (int i = 0; i < runs; ++i) {
        fresh_result one;
        // One failed child fails the whole measurement; no partial median is taken.
        if (!run_child(command, one)) return false;
        results.push_back(one);
    }
    std::sort(results.begin(), results.end(),
              [](const fresh_result& a, const fresh_result& b) { return a.parse_seconds < b.parse_seconds; });
    // Sorted by parse time; index size/2 is the middle for an odd count and the upper middle for
    // an even one, e.g. 3 runs give index 1, 4 give index 2. Its other fields stay those of the
    // same run.
    median = results[results.size() / 2];
    return true;
}

// ------------------------------------------------------ print_qen as a whole process

struct process_figures {
    double wall_seconds = 0;
    double user_seconds = 0;
    double system_seconds = 0;
    long peak_kib = 0;
};

// Runs print_qen on the input under /usr/bin/time -v, output to /dev/null.
bool measure_print_qen(const std::string& print_qen, const std::string& input, process_figures& figures) {
    char input_path[] = "/tmp/qen_bench_input_XXXXXX";
    // mkstemp replaces the six X's with a unique name and creates the file; it is closed here and
    // written again by name.
    int descriptor = mkstemp(input_path);
    if (descriptor < 0) return false;
    close(descriptor);
    qen::save_file(input_path, input);
    const std::string times_path = std::string(input_path) + ".time";
    // print_qen's output goes to /dev/null while the standard error, where /usr/bin/time -v writes
    // its report, goes to the .time file beside the input.
    const std::string command = "/usr/bin/time -v '" + print_qen + "' '" QEN_SOURCE_DIR "/data/json.def.txt' '" +
                                input_path + "' >/dev/null 2>'" + times_path + "'";
    const bool ran = std::system(command.c_str()) == 0;
    std::FILE* times = std::fopen(times_path.c_str(), "r");
    char line[512];
    int minutes = 0;
    double seconds = 0;
    // Every line is tried against all four patterns; a field is set only by the pattern that
    // matches. The leading blanks are skipped first, as the report indents its lines.
    while (times != nullptr && std::fgets(line, sizeof line, times) != nullptr) {
        const char* text = line + std::strspn(line, " \t");
        std::sscanf(text, "User time (seconds): %lf", &figures.user_seconds);
        std::sscanf(text, "System time (seconds): %lf", &figures.system_seconds);
        std::sscanf(text, "Maximum resident set size (kbytes): %ld", &figures.peak_kib);
        // Reads the m:ss form, e.g. "0:12.34" gives 12.34 s and "1:05.50" gives 65.5 s.
        if (std::sscanf(text, "Elapsed (wall clock) time (h:mm:ss or m:ss): %d:%lf", &minutes, &seconds) == 2)
            figures.wall_seconds = minutes * 60 + seconds;
    }
    if (times != nullptr) std::fclose(times);
    std::remove(times_path.c_str());
    std::remove(input_path);
    // Succeeds only when the command exited with 0 and a peak was read.
    return ran && figures.peak_kib > 0;
}

// ------------------------------------------------------------------ the summary

constexpr double megabyte = 1e6;

// The targets, each a ratio within one run: the must targets first, then
// the aim, then the targets of the matcher before the machine, kept.
constexpr double warm_over_reference_target = 3.0;
// A ratio of peer time over qen time in the fresh process, so at least 10 asks that qen's first
// parse be ten times as fast; the peak targets are bytes of peak memory per input byte.
constexpr double first_parse_over_every_rule_target = 10.0;
constexpr double print_qen_peak_per_large_byte_target = 15.0;
constexpr double print_qen_peak_per_dense_byte_target = 40.0;
constexpr double warm_over_dom_aim = 0.5;
constexpr double warm_over_every_rule_target = 3.0;
constexpr double warm_over_values_target = 0.5;

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// at_least picks the comparison: ratio >= target when true, ratio <= target otherwise.
void print_ratio(const char* what, double ratio, double target, bool at_least) {
    std::printf("  %-44s %8.2f  (target %s %.1f: %s)\n", what, ratio, at_least ? ">=" : "<=", target,
                verdict(at_least ? ratio >= target : ratio <= target));
}

// Rates in MB/s and memory per input byte, e.g. a peak of 300 MB on a 15 MB input gives 20.00; the
// added part subtracts the resident figure taken before the parse.
void print_fresh_line(const char* parser, const fresh_result& result, double input_bytes) {
    std::printf(
        "  %-16s first parse %8.2f MB/s, peak RSS %7.1f MB = %6.2f bytes/input byte (%.2f added by the parse)\n",
        parser, input_bytes / result.parse_seconds / megabyte, result.peak_resident / megabyte,
        result.peak_resident / input_bytes, (result.peak_resident - result.resident_before) / input_bytes);
}

double rate_of(const recording_reporter& runs, const std::string& name) {
    auto found = runs.rates.find(name);
    // Zero for a benchmark that did not run or ended in an error; the callers test for zero and
    // skip that ratio.
    return found == runs.rates.end() ? 0 : found->second;
}

struct options {
    int fresh_runs = 3;
    bool summary = true;
    std::string print_qen;
    std::string write_large;  // a file to write the large input to, instead of running
};

void print_warm_summary(const recording_reporter& runs) {
    const double qen_warm = rate_of(runs, "parse/qen/large");
    // Every ratio below divides qen's rate, so without it nothing is printed.
    if (qen_warm == 0) {
        std::printf("warm parse: parse/qen/large was not run\n");
        return;
    }
    const double reference_warm = rate_of(runs, "parse/reference/large");
    const double every_warm = rate_of(runs, "parse/peer_every_rule/large");
    const double values_warm = rate_of(runs, "parse/peer_values/large");
    const double dom_warm = rate_of(runs, "parse/peer_dom/large");
    std::printf(
        "warm parse (best of the repetitions), MB/s: qen %.2f, reference %.2f, peer every rule %.2f, peer values "
        "only %.2f, peer DOM %.2f\n",
        qen_warm / megabyte, reference_warm / megabyte, every_warm / megabyte, values_warm / megabyte,
        dom_warm / megabyte);
    for (const auto& [name, nodes] : runs.node_counts) std::printf("  nodes %-36s %12.0f\n", name.c_str(), nodes);
    // Each ratio is printed only when its peer's benchmark ran and gave a rate.
    if (reference_warm > 0)
        print_ratio("qen / reference, warm (must)", qen_warm / reference_warm, warm_over_reference_target, true);
    if (dom_warm > 0) print_ratio("qen / peer DOM, warm (aim)", qen_warm / dom_warm, warm_over_dom_aim, true);
    if (every_warm > 0)
        print_ratio("qen / peer every rule, warm", qen_warm / every_warm, warm_over_every_rule_target, true);
    if (values_warm > 0)
        print_ratio("qen / peer values only, warm", qen_warm / values_warm, warm_over_values_target, true);
    const double print_warm = rate_of(runs, "print_tree/large");
    // Both rates are in input bytes per second, so a ratio at most 1 means printing the tree is at
    // least as fast as parsing.
    if (print_warm > 0) print_ratio("qen print_tree / parse, warm", qen_warm / print_warm, 1.0, false);
}

// Each parser alone in a fresh process; the ratio needs both sides.
void print_fresh_summary(const options& chosen, double input_bytes) {
    std::printf("first parse in a fresh process (median of %d):\n", chosen.fresh_runs);
    fresh_result qen_fresh;
    // Each fresh measurement starts its own child processes of this program, fresh_runs of them
    // per parser.
    const bool have_qen = measure_fresh("qen", chosen.fresh_runs, qen_fresh);
    if (have_qen) print_fresh_line("qen", qen_fresh, input_bytes);
#ifdef QEN_BENCH_HAVE_DOM_PEER
    fresh_result dom_fresh;
    if (measure_fresh("peer_dom", chosen.fresh_runs, dom_fresh)) print_fresh_line("peer DOM", dom_fresh, input_bytes);
#endif
#ifdef QEN_BENCH_HAVE_PEER
    fresh_result every_fresh, values_fresh;
    const bool have_every = measure_fresh("peer_every_rule", chosen.fresh_runs, every_fresh);
    if (have_every) print_fresh_line("peer every rule", every_fresh, input_bytes);
    if (measure_fresh("peer_values", chosen.fresh_runs, values_fresh))
        print_fresh_line("peer values", values_fresh, input_bytes);
    // Peer seconds over qen seconds, e.g. 6 s against 0.5 s gives 12, which meets the target of
    // 10.
    if (have_qen && have_every)
        print_ratio("qen / peer every rule, first parse (must)", every_fresh.parse_seconds / qen_fresh.parse_seconds,
                    first_parse_over_every_rule_target, true);
#else
    std::printf("  (the peer was not found at configure time: no peer figures)\n");
#endif
    if (!have_qen) return;
    // Print time over parse time in the same child, at most 1 to be met.
    print_ratio("qen print_tree / parse, first run", qen_fresh.print_seconds / qen_fresh.parse_seconds, 1.0, false);
}

// print_qen as a whole process, on the large input and on a dense one-line array.
void print_process_summary(const std::string& print_qen) {
    // The text is held by reference, so the large input is not copied for the case table.
    struct input_case {
        const char* what;
        const std::string& text;
        double target;
    };
    // Built here, about 20 MB, and kept until the end of the function, as the cases refer to it.
    const std::string dense = qen_bench::dense_array();
    const input_case cases[] = {
        {"the large input", bench_inputs().large, print_qen_peak_per_large_byte_target},
        {"a dense array [1,1,...]", dense, print_qen_peak_per_dense_byte_target},
    };
    for (const input_case& c : cases) {
        const double input_bytes = static_cast<double>(c.text.size());
        process_figures figures;
        if (!measure_print_qen(print_qen, c.text, figures)) {
            std::printf("print_qen on %s under /usr/bin/time -v: could not be measured\n", c.what);
            continue;
        }
        std::printf("print_qen json.def.txt <%s, %.2f MB> >/dev/null, /usr/bin/time -v:\n", c.what,
                    input_bytes / megabyte);
        std::printf("  wall %.2f s (user %.2f s, system %.2f s), maximum resident set %ld kB\n", figures.wall_seconds,
                    figures.user_seconds, figures.system_seconds, figures.peak_kib);
        // The peak is read in kB, hence times 1024 for bytes, e.g. 150000 kB on a 15 MB input
        // gives 10.24.
        print_ratio("print_qen peak RSS, bytes per input byte (must)", figures.peak_kib * 1024.0 / input_bytes,
                    c.target, false);
    }
}

void print_summary(const recording_reporter& runs, const options& chosen) {
    const double input_bytes = static_cast<double>(bench_inputs().large.size());
    std::printf("\n== summary: large input %.2f MB (%d documents)\n", input_bytes / megabyte,
                qen_bench::large_document_count);
    print_warm_summary(runs);
    print_fresh_summary(chosen, input_bytes);
    if (!chosen.print_qen.empty()) print_process_summary(chosen.print_qen);
}

// Takes this program's own options out of the argument list.
options take_options(int& argc, char** argv, std::string& fresh) {
    options chosen;
    // Index 0 is kept; arguments not taken here move down in their order, and argc shrinks to what
    // is left for benchmark::Initialize.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The offsets below are the lengths of each prefix, e.g. 8 for "--fresh=".
        if (argument.rfind("--fresh=", 0) == 0) {
            fresh = argument.substr(8);
        } else if (argument.rfind("--fresh_runs=", 0) == 0) {
            // atoi gives 0 for text that is not a number, so at least one run is forced and the
            // median always has a result.
            chosen.fresh_runs = std::max(1, std::atoi(argument.c_str() + 13));
        } else if (argument.rfind("--write_large=", 0) == 0) {
            chosen.write_large = argument.substr(14);
        } else if (argument == "--no_summary") {
            chosen.summary = false;
        } else if (argument.rfind("--print_qen=", 0) == 0) {
            chosen.print_qen = argument.substr(12);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return chosen;
}

}  // namespace

int main(int argc, char** argv) {
    std::string fresh;
    const options chosen = take_options(argc, argv, fresh);
    // The child mode only parses once and prints its line; no benchmarks and no summary run.
    if (!fresh.empty()) return run_fresh(fresh);
    // Writes the large input to the named file and ends without any benchmark.
    if (!chosen.write_large.empty()) {
        qen::save_file(chosen.write_large.c_str(), bench_inputs().large);
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    // Any argument left that the benchmark library does not know ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_benchmarks();
#ifndef QEN_BENCH_HAVE_PEER
    std::printf("The peer parser's headers were not found at configure time: its benchmarks are skipped.\n");
#endif
    recording_reporter runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    // The benchmark table is flushed before the summary, which runs child processes and may take
    // long.
    std::fflush(stdout);
    if (chosen.summary) print_summary(runs, chosen);
    benchmark::Shutdown();
    return 0;
}
