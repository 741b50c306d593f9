// `qen parse`: the grammar is read once and shared, read-only, by worker
// threads that parse the files; the main thread writes each file's
// diagnostics and tree in the order of the files, so the output is the same
// for any number of threads, and keeps the progress line.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

#include "commands.h"
#include "diagnostic.h"
#include "grammar_file.h"
#include "input_files.h"
#include "ordered_work.h"
#include "progress_line.h"
#include "report_messages.h"
#include "standard_output.h"
#include "tree_output.h"
#include "worker_threads.h"

namespace qen_command {

namespace {

// Files a worker may run ahead of the writer, per thread.
constexpr std::size_t window_per_thread = 4;

unsigned thread_count(const parse_settings& settings, std::size_t files) {
    unsigned jobs = settings.jobs != 0 ? settings.jobs : std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(jobs, files));
}

// The size of each file as far as the system tells it, for the progress line.
std::vector<std::uint64_t> file_sizes(const std::vector<std::string>& paths, const std::string& standard_input) {
    std::vector<std::uint64_t> sizes;
    for (const std::string& path : paths) {
        struct stat status {};
        if (path == "-") {
            sizes.push_back(standard_input.size());
        } else {
            sizes.push_back(stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0);
        }
    }
    return sizes;
}

std::uint64_t sum_of(const std::vector<std::uint64_t>& sizes) {
    std::uint64_t sum = 0;
    for (const std::uint64_t size : sizes) sum += size;
    return sum;
}

// The grammar as the parses need it: without faults of its text.
bool grammar_usable(const grammar_file& grammar) {
    const std::vector<diagnostic> faults = flattened(qen::grammar_text_faults(grammar.text));
    write_error_output(render_all(grammar.name, grammar.text, faults));
    return faults.empty();
}

class parse_run {
public:
    parse_run(const grammar_file& grammar, const command_line& line, std::string standard_input)
        : grammar_(grammar),
          line_(line),
          standard_input_(std::move(standard_input)),
          work_(line.files.size(), window_per_thread * thread_count(line.settings, line.files.size())) {}

    int run() {
        if (!start_workers()) return status_trouble;
        int status = status_trouble;
        try {
            status = write_in_order();
        } catch (...) {
            // Memory that ran out here: the workers must end before the run
            // is destroyed, or they would wait for room that never comes.
            work_.stop();
            workers_.join();
            throw;
        }
        work_.stop();
        workers_.join();
        progress_.clear();
        if (!output_.flush()) {
            write_error_output(output_.failure_text());
            return status_trouble;
        }
        return status;
    }

private:
    bool start_workers() {
        const unsigned wanted = thread_count(line_.settings, line_.files.size());
        int reason = 0;
        for (unsigned i = 0; i < wanted; ++i) {
            if (!workers_.start([this] { work(); }, reason)) break;
        }
        if (workers_.count() > 0) return true;
        write_error_output(std::string("qen: error: cannot start a thread: ") + std::strerror(reason) + "\n");
        return false;
    }

    file_outcome trouble(std::size_t index, const std::string& reason) const {
        file_outcome outcome;
        outcome.diagnostics = "qen: error: " + diagnostic_name(line_.files[index]) + ": " + reason + "\n";
        outcome.status = 2;
        return outcome;
    }

    void work() {
        for (std::size_t index; work_.take(index);) {
            file_outcome outcome;
            try {
                outcome = parse_file(grammar_.book, line_.settings, line_.files[index], standard_input_);
            } catch (const std::bad_alloc&) {
                outcome = trouble(index, "memory ran out");
            } catch (const std::exception& error) {
                outcome = trouble(index, error.what());
            }
            work_.finish(index, std::move(outcome));
        }
    }

    // Writes each file's diagnostics and output as soon as the files before
    // it are written; stops at the first write error, which run() tells.
    int write_in_order() {
        int status = status_ok;
        std::uint64_t bytes_done = 0;
        for (std::size_t index = 0; index < line_.files.size(); ++index) {
            file_outcome outcome;
            while (!work_.next_outcome(progress_redraw_every, outcome)) progress_.update(index, bytes_done);
            if (!outcome.diagnostics.empty() || !outcome.output.empty() || !outcome.tree.empty()) progress_.clear();
            write_error_output(outcome.diagnostics);
            if (!output_.write(outcome.output)) return status_trouble;
            if (!write_tree(line_.settings, outcome.tree, output_)) return status_trouble;
            outcome.tree = qen::tree();  // its records go before the next file's
            if (!output_.write(outcome.output_after)) return status_trouble;
            // A tree on the terminal is out before the progress line is drawn again.
            if (progress_.enabled() && !output_.flush()) return status_trouble;
            status = std::max(status, outcome.status);
            bytes_done += sizes_[index];
            progress_.update(index + 1, bytes_done);
        }
        return status;
    }

    const grammar_file& grammar_;
    const command_line& line_;
    const std::string standard_input_;
    std::vector<std::uint64_t> sizes_ = file_sizes(line_.files, standard_input_);
    ordered_work work_;
    worker_threads workers_;
    standard_output output_;
    progress_line progress_{line_.files.size(), sum_of(sizes_)};
};

}  // namespace

int run_parse(const command_line& line) {
    grammar_file grammar;
    if (!load_grammar(line.grammar, grammar)) return status_trouble;
    if (!grammar_usable(grammar)) return status_failed;
    std::string standard_input;
    if (std::find(line.files.begin(), line.files.end(), "-") != line.files.end()) {
        std::string failure;
        if (!read_input("-", standard_input, failure)) {
            write_error_output(failure);
            return status_trouble;
        }
    }
    return parse_run(grammar, line, std::move(standard_input)).run();
}

}  // namespace qen_command
