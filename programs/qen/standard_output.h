// Writing to standard output with the first write error kept, so that a full
// disk or a closed stream ends the command with its own status and reason.
#pragma once

#include <string>
#include <string_view>

namespace qen_command {

class standard_output {
public:
    // Writes the bytes; false once any write has failed.
    bool write(std::string_view bytes);
    // Hands what stdio holds to the system; false once any write has failed.
    bool flush();
    // Takes note of an error of stdout from writes made around this class
    // (a print straight to the stream); false once any write has failed.
    bool check_stream();
    bool failed() const { return error_ != 0; }
    // "qen: error: cannot write standard output: REASON" and a line end.
    std::string failure_text() const;

private:
    int error_ = 0;
};

// Writes the text to standard error at once (diagnostics are not kept back
// behind standard output's buffer); errors there have nowhere to be told.
void write_error_output(std::string_view text);

}  // namespace qen_command
